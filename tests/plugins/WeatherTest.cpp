// Weather: the report page as a pure function, then the built program run for real against a
// fixture weather site.
#include "PluginRunner.h"
#include "ReplyDatagram.h"
#include "WeatherReport.h"
#include "platform/Ansi.h"
#include "support/FreePorts.h"
#include "support/HttpFixture.h"

#include <gtest/gtest.h>

namespace {

// A report page of the fixture site: the title element marked "sectionTitle" past position
// 10000, the items marked "bodyText" (label 13 characters after the marker, value 10 after the
// "<" that ends it), the report ending at the first "</TABLE>".
QByteArray reportPage(const QByteArray& place, int filler = 12000)
{
    // The default filler of 12000 puts the title past position 10000. In bodyText"><b> the marker
    // has 8 characters and the rest 5, which makes the 13 up to the label; </b>&nbsp; makes the 10
    // up to the value. The paragraph after </TABLE> also has the marker and must not show up in
    // the report.
    return "<html><body><!-- " + QByteArray(filler, 'w') + " --><TABLE><tr><td class=\"sectionTitle\"><b>" +
           place +
           "</b></td></tr>"
           "<tr><td class=\"bodyText\"><b>Temperature:</b>&nbsp;72&deg;F</td></tr>"
           "<tr><td class=\"bodyText\"><b>Humidity:</b>&nbsp;40%</td></tr>"
           "<tr><td class=\"bodyText\"><b>Wind:</b>&nbsp;NW 5 mph \xb0\x80</td></tr>"
           "</TABLE><p class=\"bodyText\"><b>Not part:</b>&nbsp;of it</p></body></html>";
}

// One call of the parser's callback: the text and whether it goes out as a reset instead of a
// line. The defaulted comparison lets whole lists be compared.
struct Sent
{
    QString text;
    bool isReset;
    bool operator==(const Sent&) const = default;
};

// GoogleTest finds this through the namespace of Sent. The text is encoded to bytes first so that
// characters outside ASCII show as \xNN.
void PrintTo(const Sent& s, std::ostream* os)
{
    *os << (s.isReset ? "reset " : "line ") << printableBytes(Ansi::encode(s.text));
}

// Collects the callback's calls in order, so the parser can be tested without a socket. The lambda
// holds a reference to the local list, which is valid only while parse() runs.
QList<Sent> parse(const QString& page)
{
    QList<Sent> out;
    Parse_Weather_Report(page, [&](const QString& t, bool r) { out.append({t, r}); });
    return out;
}

// Dots hold neither a marker nor a tag, so the text put behind filler(n) starts exactly at index
// n.
QString filler(int n)
{
    return QString(n, u'.');
}

// The slash becomes %2F and the question mark %3F, so "../x?y" stays a single path segment and
// starts no query.
TEST(WeatherReport, RequestKeepsTheZipCodeInItsPlace)
{
    EXPECT_EQ(Weather_Request(QStringLiteral("12345")), QByteArray("/weather/detail/12345"));
    EXPECT_EQ(Weather_Request(QStringLiteral("12 345")), QByteArray("/weather/detail/12%20345"));
    EXPECT_EQ(Weather_Request(QStringLiteral("../x?y")), QByteArray("/weather/detail/..%2Fx%3Fy"));
}

TEST(WeatherReport, ParseReport)
{
    // The page is decoded as the program's 8-bit text, in which byte \x80 is the euro sign,
    // U+20AC, and \xb0 the degree sign. The &deg; stays as it is, since entities are not
    // translated; &nbsp; vanishes because it lies within the skipped characters.
    const QString report = Ansi::decode(reportPage("Springfield, IL"));
    EXPECT_EQ(parse(report),
              (QList<Sent>{{"Weather report for Springfield, IL", false},
                           {"Temperature: 72&deg;F", false},
                           {"Humidity: 40%", false},
                           {QString::fromLatin1("Wind: NW 5 mph \xb0") + QChar(0x20AC), false}}));
    // Far beyond 16-bit positions.
    EXPECT_EQ(parse(Ansi::decode(reportPage("Far", 80000))).size(), 4);

    const QList<Sent> refused = {{"No such zip code found", false}, {"      ", true}};
    // The refusal wins although a complete report stands in front of it.
    EXPECT_EQ(parse(report + QStringLiteral("Sorry, the page you requested")), refused);

    const QList<Sent> none = {{"Sorry, no weather report found", false}, {"      ", true}};
    EXPECT_EQ(parse(QString()), none);
    // The title stands at the start, before the searched part, so the page counts as having no
    // report although it is long enough.
    EXPECT_EQ(parse(QStringLiteral("<td class=\"sectionTitle\">x</td></TABLE>") + filler(20000)), none);
    // Position 10000 is the first searched.
    EXPECT_EQ(parse(filler(9999) + QStringLiteral("sectionTitle\">T<</TABLE>")).size(), 1);
    // Positions count from 1 here: after 9999 dots the marker begins at the 10000th character and
    // is found, after 9998 it begins one too early.
    EXPECT_EQ(parse(filler(9998) + QStringLiteral("sectionTitle\">T<</TABLE>")), none);

    // A closing tag in lower case does not end the report: nothing at all.
    EXPECT_TRUE(parse(filler(10000) + QStringLiteral("sectionTitle\">T</td></table>")).isEmpty());

    // No title text (no ">" followed by text): the items start after the last ">", here none.
    EXPECT_EQ(parse(filler(10000) + QStringLiteral("sectionTitle bodyText-----Lbl<123456789V</TABLE>")),
              (QList<Sent>{{"Lbl V", false}}));
    // A title too long for any datagram is left out; the items are not.
    const QString longTitle(int(Max_Reply_Text), u'T');
    // The title alone has Max_Reply_Text characters, and "Weather report for " adds 19 more.
    EXPECT_EQ(parse(filler(10000) + QStringLiteral("sectionTitle\">") + longTitle +
                    QStringLiteral("</b>bodyText\"><b>Lbl</TABLE>")),
              (QList<Sent>{{"Lbl ", false}}));
    // A label without a value.
    EXPECT_EQ(parse(filler(10000) + QStringLiteral("sectionTitle\">T</b>bodyText\"><b>Lbl</TABLE>")),
              (QList<Sent>{{"Weather report for T", false}, {"Lbl ", false}}));
}

// A new site and a new scratch folder for each test, with the pages set up before the program is
// started.
class WeatherProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.isListening());
        ASSERT_TRUE(runner.ready());
        runner.setSite(site.baseUrl());
        site.setPage("/weather/detail/12345", reportPage("Springfield, IL", 70000));
        site.setPage("/weather/detail/12%20345", reportPage("Shelbyville, IL"));
        // The redirect names a full address on the same site, so the program has to make a second
        // request to get the report.
        site.setRedirect("/weather/detail/54321", site.baseUrl().toLatin1() + "/weather/detail/12345");
        // The page comes with status 404, yet its text has to be read, because the refusal is
        // recognized by its words.
        site.setPage("/weather/detail/00000", "<html>Sorry, the page you requested was not found</html>",
                     404);
        // This page is far shorter than 10000 characters, so its title is not found.
        site.setPage("/weather/detail/11111", "<html><td class=\"sectionTitle\">Early</td></TABLE></html>");
    }

    PluginRunResult run(const QByteArray& data, const QByteArray& tab = {})
    {
        runner.writeInput(data, tab);
        PluginRunResult r = runner.run();
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(allFromPort(r, 3356));
        return r;
    }

    HttpFixture site;
    PluginRunner runner{QStringLiteral("weather")};
};

// The lines carry the tab, the closing reset does not. The \xb0\x80 are the same bytes as on the
// page, so decoding and encoding must cancel out.
QList<QByteArray> report(const QByteArray& place, const QByteArray& tab)
{
    return {expectedMessage("Weather report for " + place, tab),
            expectedMessage("Temperature: 72&deg;F", tab), expectedMessage("Humidity: 40%", tab),
            expectedMessage("Wind: NW 5 mph \xb0\x80", tab), expectedReset("     ")};
}

TEST_F(WeatherProgram, HelpAndMissingZipGoOutBeforeTheTabIsRead)
{
    EXPECT_EQ(run("?", "2").bytes(),
              (QList<QByteArray>{expectedMessage("Weather Plugin v1.0.15 for Zolvane Trevik Chat"),
                                 expectedMessage("Syntax: \\Weather zipcode"), expectedReset("      ")}));
    // Blanks alone count as no zip code, just like empty data.
    for (const QByteArray& blank : {QByteArray(""), QByteArray("   ")})
        EXPECT_EQ(run(blank, "2").bytes(), (QList<QByteArray>{expectedMessage("You must supply a zip code"),
                                                              expectedReset("      ")}));
    EXPECT_TRUE(site.targets().isEmpty());
}

TEST_F(WeatherProgram, KeysInAnyCaseAndOrder)
{
    // With the tab read first, even the help carries it.
    runner.writeFile(QStringLiteral("weather.txt"),
                     "tab=5\r\npORT=" + QByteArray::number(runner.clientPort()) +
                         "\r\nclear=Y\r\ndAtA=?\r\n");
    // Runs directly to keep the hand-written file, so the finish and port checks of the fixture's
    // run() do not apply by themselves. The clear=Y line has no effect on the reply.
    const PluginRunResult r = runner.run();
    EXPECT_EQ(r.bytes(), (QList<QByteArray>{
                             expectedMessage("Weather Plugin v1.0.15 for Zolvane Trevik Chat", "5"),
                             expectedMessage("Syntax: \\Weather zipcode", "5"), expectedReset("      ")}));
    EXPECT_TRUE(allFromPort(r, 3356));
}

// A refused zip code and a page without a report end with two resets: one of six blanks that comes
// from the parser, then the one of five blanks that ends a run. A report has just the second.
TEST_F(WeatherProgram, Reports)
{
    const struct
    {
        QByteArray data;
        QList<QByteArray> expected;
        QList<QByteArray> targets;
    } cases[] = {
        {"12345", report("Springfield, IL", "2"), {"/weather/detail/12345"}},
        // The blank the client leaves at the end does not go into the address.
        {"12345 ", report("Springfield, IL", "2"), {"/weather/detail/12345"}},
        {"12 345", report("Shelbyville, IL", "2"), {"/weather/detail/12%20345"}},
        {"54321", report("Springfield, IL", "2"), {"/weather/detail/54321", "/weather/detail/12345"}},
        {"00000",
         {expectedMessage("No such zip code found", "2"), expectedReset("      "), expectedReset("     ")},
         {"/weather/detail/00000"}},
        {"11111",
         {expectedMessage("Sorry, no weather report found", "2"), expectedReset("      "),
          expectedReset("     ")},
         {"/weather/detail/11111"}},
    };
    for (const auto& c : cases) {
        site.clearRequests();
        EXPECT_EQ(run(c.data, "2").bytes(), c.expected) << c.data.toStdString();
        // For the redirected zip code both addresses are expected, in the order they were asked
        // for.
        EXPECT_EQ(site.targets(), c.targets) << c.data.toStdString();
    }
}

TEST_F(WeatherProgram, SiteNotThere)
{
    runner.setSite(QStringLiteral("http://127.0.0.1:%1").arg(freeTcpPort()));
    // The reply is the one for an empty page, including both resets.
    EXPECT_EQ(run("12345").bytes(), (QList<QByteArray>{expectedMessage("Sorry, no weather report found"),
                                                       expectedReset("      "), expectedReset("     ")}));
}

TEST_F(WeatherProgram, BadPortShowsTheBoxTextAndSendsNothing)
{
    // 99999 does not fit 16 bits. The port fails before anything can be sent, so the error goes to
    // standard error and the site is not asked.
    runner.writeFile(QStringLiteral("weather.txt"), "Port=99999\r\nData=12345\r\n");
    const PluginRunResult r = runner.run();
    EXPECT_TRUE(r.finished);
    EXPECT_TRUE(r.datagrams.isEmpty());
    EXPECT_TRUE(r.standardError.contains("Weather: Overflow"));
    EXPECT_TRUE(site.targets().isEmpty());
}

} // namespace
