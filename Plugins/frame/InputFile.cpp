/*
 * Walks the decoded text once, closing an item at a comma, a line break or the end, and keeps the
 * items that split into key and value.
 */
#include "InputFile.h"

#include "PluginText.h"
#include "platform/Ansi.h"

QList<InputItem> Parse_Input_File(const QByteArray& bytes)
{
    QList<InputItem> items;
    const QString text = Ansi::decode(bytes);
    qsizetype start = 0;
    const qsizetype n = text.size();
    auto takeItem = [&](qsizetype end) {
        const QString item = text.mid(start, end - start);
        // Moved on before the early returns, so a skipped item does not run into the next.
        start = end + 1;
        if (PluginText::trimBlanks(item).isEmpty()) return;
        const qsizetype eq = item.lastIndexOf(u'=');
        if (eq < 0) return;
        items.append({item.left(eq), PluginText::trimTrailingBlanks(item.mid(eq + 1))});
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u',' || c == u'\n') {
            takeItem(i);
        } else if (c == u'\r') {
            takeItem(i);
            // CR LF counts as one break.
            if (i + 1 < n && text[i + 1] == u'\n') start = ++i + 1;
        }
    }
    if (start < n) takeItem(n);
    return items;
}
