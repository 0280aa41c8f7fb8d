// Verse's chapter page search: the first line is the reference, the rest the page, also placed
// past 64 KiB.
#include "VerseLookup.h"
#include "platform/Ansi.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype cut = bytes.indexOf('\n');
    const QString reference = Ansi::decode(cut < 0 ? bytes : bytes.left(cut));
    const QString page = Ansi::decode(cut < 0 ? QByteArray() : bytes.mid(cut + 1));
    // A verse found is a piece of its page with no tag in it.
    for (const QString& p : {page, QString(70000, u'x') + page + page, QString(70000, u'x') + reference + page}) {
        const std::optional<QString> verse = Find_Verse_Text(p, reference);
        if (verse && (!p.contains(*verse) || verse->contains(u'<'))) std::abort();
    }
    return 0;
}
