// Weather's report page, as it comes and placed past 64 KiB (the title is searched only from
// position 10000 on).
#include "WeatherReport.h"
#include "platform/Ansi.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString page = Ansi::decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    qsizetype sent = 0;
    const ReportSink sink = [&](const QString& text, bool) { sent += text.size(); };
    Parse_Weather_Report(page, sink);
    Parse_Weather_Report(QString(70000, u'w') + page + page, sink);
    Parse_Weather_Report(
        QString(70000, u'w') + QStringLiteral("sectionTitle\">") + page + QStringLiteral("</TABLE>"), sink);
    return 0;
}
