/*
 * Turns the plug-in's arguments into stock symbols, a symbol into the request for its page, and
 * that page into one line of chat. Parse_Quote searches an upper-case copy of the page, so tags
 * match in either case and the symbol must come in upper case too. It works forward from the
 * symbol to the price and then to the three words after it. A piece that is missing there leaves
 * its place in the line empty.
 */
#include "StockQuote.h"

#include "PluginFailure.h"
#include "PluginText.h"

void Add_Symbols(QStringList& symbols, const QString& inputValue)
{
    for (const QString& word : PluginText::splitWords(inputValue)) {
        if (symbols.size() == Max_Symbols) throw PluginFailure{FailureText::SubscriptOutOfRange};
        symbols.append(PluginText::trimBlanks(word));
    }
}

QByteArray Quote_Request(const QString& symbol)
{
    return "/q?s=" + PluginText::encodeUrlPart(symbol) + "&d=v1&o=t";
}

QString Parse_Quote(const QString& webPage, const QString& quoteSymbol)
{
    const QString page = PluginText::upper(webPage);
    const QString& S = quoteSymbol;
    if (page.contains(QLatin1String("NO SUCH TICKER SYMBOL")))
        return QStringLiteral("No such stock symbol: ") + S;

    // The symbol must fill the whole text between two tags: ">IBM<" matches, ">IBMX<" does not.
    const qsizetype m = page.indexOf(u'>' + S + u'<');
    if (m < 0) return QStringLiteral("Stock plugin did not find quote for ") + S;

    // The price: the first "<B>" element after the symbol with some text in it.
    QString price;
    // With no "<B>" after the symbol, the rest is read from the symbol itself.
    qsizetype restStart = m;
    for (qsizetype b = page.indexOf(QLatin1String("<B>"), m); b >= 0;
         b = page.indexOf(QLatin1String("<B>"), b + 1)) {
        restStart = b + 3;
        const qsizetype lt = page.indexOf(u'<', b + 3);
        if (lt < 0) break; // no "<" further on, so no later "<B>" either
        if (lt > b + 3) {
            price = page.mid(b + 3, lt - (b + 3));
            restStart = lt + 4;
            break;
        }
    }

    // The rest: up to the next tag beginning "<A" or "<S", its tags blanked out.
    QString rest;
    const qsizetype a = page.indexOf(QLatin1String("<A"), restStart);
    const qsizetype s = page.indexOf(QLatin1String("<S"), restStart);
    // The nearer of the two tags; -1 means absent, so qMin is used when both were found. With
    // neither, rest stays empty.
    const qsizetype end = a < 0 ? s : (s < 0 ? a : qMin(a, s));
    if (end >= 0) rest = page.mid(restStart, end - restStart);
    for (qsizetype i = rest.indexOf(u'<'); i >= 0; i = rest.indexOf(u'<', i)) {
        const qsizetype gt = rest.indexOf(u'>', i);
        // A tag that is never closed is blanked to the end of the text.
        const qsizetype last = gt < 0 ? rest.size() - 1 : gt;
        for (qsizetype k = i; k <= last; ++k)
            rest[k] = u' ';
        if (gt < 0) break;
    }

    QString fields[3];
    int word = 0;
    // A word is stored when the blank after it is reached, so the added blank lets the last word
    // count.
    const QString words = PluginText::trimBlanks(rest) + u' ';
    qsizetype start = -1;
    for (qsizetype i = 0; i < words.size() && word < 3; ++i) {
        if (words[i] != u' ') {
            if (start < 0) start = i;
        } else if (start >= 0) {
            fields[word++] = words.mid(start, i - start);
            start = -1;
        }
    }

    return S + QStringLiteral(" Price: ") + price + QStringLiteral("   Change: ") + fields[0] +
           QStringLiteral("  % Diff: ") + fields[1] + QStringLiteral("  Volume: ") + fields[2];
}
