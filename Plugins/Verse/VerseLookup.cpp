/*
 * Builds the path of a chapter page, the book name shown to the user, and the text of one verse
 * cut from the page. The functions keep no state, so each result depends on the arguments alone.
 */
#include "VerseLookup.h"

#include "PluginText.h"

QByteArray Verse_Page_Path(const QString& bookCode, const QString& chapter)
{
    // Pads to three characters: "3" gives "0003" and then "003", "150" stays "150".
    const QString number = (QStringLiteral("000") + chapter).right(3);
    return PluginText::encodeUrlPart(bookCode) + '/' + PluginText::encodeUrlPart(bookCode) +
           PluginText::encodeUrlPart(number) + ".html";
}

QString Verse_Display_Name(const QString& bookArg)
{
    if (bookArg.isEmpty()) return {};
    QString name;
    qsizetype lowerFrom = 1;
    const QChar first = bookArg[0];
    if (first == u'1' || first == u'2' || first == u'3') {
        name = QString(first) + u' ';
        if (bookArg.size() > 1) name += PluginText::upperChar(bookArg[1]) + bookArg.mid(2);
        // The capital is now the third character: "1PETER" becomes "1 PETER", of which "1 P" is
        // kept and "ETER" lowered.
        lowerFrom = 3;
    } else {
        name = PluginText::upperChar(first) + bookArg.mid(1);
    }
    return name.left(lowerFrom) + PluginText::lower(name.mid(lowerFrom));
}

std::optional<QString> Find_Verse_Text(const QString& webPage, const QString& reference)
{
    const qsizetype p = webPage.indexOf(reference);
    if (p < 0) return std::nullopt;
    for (qsizetype q = webPage.indexOf(QLatin1String("top"), p); q >= 0;
         q = webPage.indexOf(QLatin1String("top"), q + 1)) {
        // Three characters for "top" and the two after it.
        const qsizetype lt = webPage.indexOf(u'<', q + 5);
        if (lt < 0) break; // no "<" further on: no later marker can give a text either
        if (lt > q + 5) return webPage.mid(q + 5, lt - (q + 5));
    }
    return QString();
}
