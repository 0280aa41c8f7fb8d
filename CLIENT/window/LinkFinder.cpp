#include "window/LinkFinder.h"

#include <QStringView>

namespace {

const QStringView kScheme = u"http://";

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

} // namespace

namespace LinkFinder {

QString linkAt(const QString& text, qsizetype caret)
{
    if (caret <= 0 || caret > text.size()) return {};

    // Backwards from the character just before the caret to the link's start. A blank
    // or a line break on the way means the caret is on some other word.
    qsizetype start = -1;
    for (qsizetype i = caret - 1; i >= 0; --i) {
        const QChar c = text[i];
        if (c == QLatin1Char(' ') || isLineBreak(c)) return {};
        if (QStringView(text).sliced(i).startsWith(kScheme)) {
            start = i;
            break;
        }
    }
    if (start < 0) return {};

    // Forwards to the blank or line break that ends it, or to the end of the text.
    qsizetype end = caret - 1;
    while (end < text.size() && text[end] != QLatin1Char(' ') && !isLineBreak(text[end]))
        ++end;
    return text.mid(start, end - start);
}

} // namespace LinkFinder
