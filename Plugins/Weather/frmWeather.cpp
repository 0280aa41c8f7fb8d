/*
 * Looks up the report for one zip code. Form_Load reads the input file, which sets ZipCode through
 * Process_Data, then downloads the page and sends its lines, with a reset last. An empty value or
 * "?" is answered inside Process_Data, whose Reset_And_End throws EndOfRun, so the download is not
 * reached.
 */
#include "frmWeather.h"

#include "PluginBox.h"
#include "PluginText.h"
#include "WeatherReport.h"
#include "WeatherVersion.h"

namespace {
PluginIdentity weatherIdentity()
{
    PluginIdentity id;
    id.title = QStringLiteral("Weather");
    id.inputFileName = QStringLiteral("weather.txt");
    id.localPort = 3356;
    id.siteVariable = QStringLiteral("ZTCHAT_WEATHER_SITE");
    id.defaultSite = QStringLiteral("http://weather.example.net");
    id.resetAfterReadFailure = true;
    id.showBox = Show_Plugin_Box;
    return id;
}
} // namespace

frmWeather::frmWeather(const QString& programFolder) : frame(weatherIdentity(), programFolder) {}

void frmWeather::Form_Load()
{
    PluginFrame::Run([this] {
        frame.ClientTab.clear();
        frame.Read_Input_File([this](const QString& value) { Process_Data(value); });
        const QString page = frame.Download_Page(Weather_Request(ZipCode));
        // Lines go out one by one as the parser finds them.
        Parse_Weather_Report(
            page, [this](const QString& text, bool isReset) { frame.Send_Client_Message(text, isReset); });
        frame.Send_Client_Message(QStringLiteral("     "), true);
    });
}

void frmWeather::Process_Data(const QString& inputValue)
{
    // Kept as typed for the request; the trimmed copy serves the tests below.
    ZipCode = inputValue;
    const QString zip = PluginText::trimBlanks(ZipCode);
    if (zip.isEmpty()) {
        frame.Send_Client_Message(QStringLiteral("You must supply a zip code"), false);
        // Throws, so the code below sees a value that is not blank.
        frame.Reset_And_End(QStringLiteral("      "));
    }
    if (zip == u"?") {
        frame.Send_Client_Message(
            QStringLiteral("Weather Plugin v1.0.%1 for Zolvane Trevik Chat").arg(WeatherVersion::Build),
            false);
        frame.Send_Client_Message(QStringLiteral("Syntax: \\Weather zipcode"), false);
        frame.Reset_And_End(QStringLiteral("      "));
    }
}
