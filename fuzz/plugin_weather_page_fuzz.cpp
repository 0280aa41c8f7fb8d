// Weather's report page, as it comes and placed past 64 KiB (the title is searched only from
// position 10000 on).
#include "ReplyDatagram.h"
#include "WeatherReport.h"
#include "platform/Ansi.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString page = Ansi::decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    // Every line fits a datagram and is made of pieces of its page and a few fixed words.
    for (const QString& p : {page, QString(70000, u'w') + page + page,
                             QString(70000, u'w') + QStringLiteral("sectionTitle\">") + page +
                                 QStringLiteral("</TABLE>")}) {
        const ReportSink sink = [&](const QString& text, bool) {
            if (text.size() > Max_Reply_Text || text.size() > p.size() + 64) std::abort();
        };
        Parse_Weather_Report(p, sink);
    }
    return 0;
}
