// Fuzz target: the link search over any text and caret. Besides surviving every input, a
// link it finds starts with "http://", holds no blank or line break, and covers the
// character just before the caret.

#include "FuzzInput.h"
#include "window/LinkFinder.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput fdp(data, size);
    const qsizetype caret = fdp.ConsumeIntegralInRange<qsizetype>(-2, 70000);
    const std::string bytes = fdp.ConsumeRemainingBytesAsString();
    QString text = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // Long panes reach the positions beyond 16 bits without huge inputs.
    if (text.startsWith(QLatin1Char('~'))) text.prepend(QString(40000, QLatin1Char('x')));

    const QString link = LinkFinder::linkAt(text, caret);
    if (link.isEmpty()) return 0;
    if (!link.startsWith(QLatin1String("http://"))) std::abort();
    for (QChar c : link)
        if (c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) std::abort();
    const qsizetype start = text.lastIndexOf(link, caret - 1);
    if (start < 0 || start + link.size() < caret) std::abort();
    return 0;
}
