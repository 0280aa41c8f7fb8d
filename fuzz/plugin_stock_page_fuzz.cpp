// Stock's quote page: the first line is the symbol, the rest the page, also placed past 64 KiB.
#include "PluginText.h"
#include "StockQuote.h"
#include "platform/Ansi.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype cut = bytes.indexOf('\n');
    const QString symbol = PluginText::upper(Ansi::decode(cut < 0 ? bytes : bytes.left(cut)));
    const QString page = Ansi::decode(cut < 0 ? QByteArray() : bytes.mid(cut + 1));
    // The line is made of pieces of its page, the symbol and a few fixed words.
    for (const QString& p : {page, QString(70000, u'z') + page + page,
                             QString(70000, u'z') + u'>' + symbol + u'<' + page}) {
        const QString line = Parse_Quote(p, symbol);
        if (line.isEmpty() || line.size() > p.size() + 2 * symbol.size() + 64) std::abort();
    }
    return 0;
}
