// Fuzz target for the chat line markup scanner and the colour text reader.
// First byte: bit 0 emoticons on, bit 1 whisper, bit 2 the rest is UTF-16 (else one
// byte a character). Checks the shape of the runs, not only the absence of crashes.

#include "window/MarkupScanner.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const bool useEmoticons = data[0] & 1;
    const bool whisper = data[0] & 2;
    const bool wide = data[0] & 4;
    ++data;
    --size;

    QString text;
    if (wide) {
        text.resize(qsizetype(size / 2));
        for (size_t i = 0; i + 1 < size; i += 2)
            text[qsizetype(i / 2)] = QChar(char16_t(data[i] | (data[i + 1] << 8)));
    } else {
        text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    }

    (void)MarkupScanner::colourPrefixValue(text);
    const ChatLineFields line = MarkupScanner::splitChatLine(text.left(16), text);
    check(line.text.size() == qMax<qsizetype>(0, text.size() - 8));

    const QList<MarkupRun> runs = MarkupScanner::scan(text, 4242, whisper, useEmoticons);

    // Printed text is a subsequence of the input; no empty runs; neighbours differ.
    qsizetype at = 0;
    qsizetype consumed = 0;
    const MarkupRun* previous = nullptr;
    for (const MarkupRun& run : runs) {
        if (run.isPicture()) {
            check(useEmoticons);
            check(run.text.size() == 2 || run.text.size() == 3);
            consumed += run.text.size();
            previous = nullptr;
            continue;
        }
        check(!run.text.isEmpty());
        if (previous) check(!(previous->style == run.style));
        for (QChar c : run.text) {
            while (at < text.size() && text[at] != c)
                ++at;
            check(at < text.size());
            ++at;
        }
        consumed += run.text.size();
        previous = &run;
    }
    check(consumed <= text.size());

    // Nothing to interpret: the line comes back whole, in one run.
    if (!useEmoticons && !text.contains(u'[')) {
        check(text.isEmpty() ? runs.isEmpty() : (runs.size() == 1 && runs[0].text == text));
    }
    return 0;
}
