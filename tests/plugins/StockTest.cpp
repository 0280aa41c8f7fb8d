// Stock: the symbols and the quote page as pure functions, then the built program run for real
// against a fixture quote site.
#include "PluginFailure.h"
#include "PluginRunner.h"
#include "StockQuote.h"
#include "support/FreePorts.h"
#include "support/HttpFixture.h"

#include <gtest/gtest.h>

namespace {

// A quote page of the fixture site: the symbol as an element's whole text, the price in the
// first non-empty bold element after it, then change, difference and volume up to a link.
QByteArray quotePage(const QByteArray& symbol, const QByteArray& price, const QByteArray& rest,
                     int filler = 0)
{
    QByteArray page = "<html><body>";
    // The filler stands in front of the table, so a filler of 70000 moves the symbol, the price
    // and the rest beyond position 65535.
    if (filler > 0) page += "<!-- " + QByteArray(filler, 'z') + " -->";
    // The symbol comes twice: after "s=" in the address, which must not count as the marker, and
    // between ">" and "<" as the link text, which does. The empty bold pair in front of the price
    // checks that an empty element is passed over.
    return page + "<table><tr><td><a href=\"/q?s=" + symbol + "\">" + symbol + "</a></td><td><b></b><b>" +
           price + "</b></td><td>" + rest +
           "</td><td><a href=\"/chart\">Chart</a></td></tr></table></body></html>";
}

// Splitting happens at each single blank, so two blanks in a row give an empty symbol between them
// and an empty argument gives one empty symbol, not an empty list. The list is cleared between
// calls so that each expectation sees the symbols of one call.
TEST(StockQuote, SymbolsOfTheArguments)
{
    QStringList symbols;
    Add_Symbols(symbols, QStringLiteral("msft ibm"));
    EXPECT_EQ(symbols, (QStringList{"msft", "ibm"}));
    symbols.clear();
    Add_Symbols(symbols, QStringLiteral("msft  ibm"));
    EXPECT_EQ(symbols, (QStringList{"msft", "", "ibm"}));
    symbols.clear();
    Add_Symbols(symbols, QString());
    EXPECT_EQ(symbols, QStringList{QString()});

    // The limit is checked from both sides: 999 symbols are taken, the 1000th throws.
    symbols.clear();
    Add_Symbols(symbols, QStringList(999, QStringLiteral("a")).join(u' '));
    EXPECT_EQ(symbols.size(), 999);
    symbols.clear();
    EXPECT_THROW(Add_Symbols(symbols, QStringList(1000, QStringLiteral("a")).join(u' ')), PluginFailure);
}

// Without the encoding, the "&" in a&b=c d# would begin a new query parameter and the "#" would
// cut off the rest as a fragment. Encoded as %26 and %23 they stay part of the s value.
TEST(StockQuote, RequestKeepsTheSymbolInItsPlace)
{
    EXPECT_EQ(Quote_Request(QStringLiteral("msft")), QByteArray("/q?s=msft&d=v1&o=t"));
    EXPECT_EQ(Quote_Request(QString()), QByteArray("/q?s=&d=v1&o=t"));
    EXPECT_EQ(Quote_Request(QStringLiteral("a&b=c d#")), QByteArray("/q?s=a%26b%3Dc%20d%23&d=v1&o=t"));
}

// The first case finds MSFT on a page that has msft, and "a b c" comes out as A, B and C: the
// symbol is matched without regard to case and the fields are in upper case. Tags in the rest
// count as blanks, so the font element around +0.25 leaves three words for change, difference and
// volume.
TEST(StockQuote, ParseQuote)
{
    const struct
    {
        QString page;
        QString symbol;
        QString line;
    } cases[] = {
        {quotePage("msft", "27.50", "<font color=green>+0.25</font> +0.92% 61,234,500"), "MSFT",
         "MSFT Price: 27.50   Change: +0.25  % Diff: +0.92%  Volume: 61,234,500"},
        // Two words: the volume stays empty.
        {quotePage("IBM", "81.10", "-1.20 -1.46%"), "IBM",
         "IBM Price: 81.10   Change: -1.20  % Diff: -1.46%  Volume: "},
        // The refusal wins even where the marker stands too.
        {quotePage("XYZ", "1", "2 3 4") + "No such ticker symbol", "XYZ", "No such stock symbol: XYZ"},
        {"<html>nothing here</html>", "MSFT", "Stock plugin did not find quote for MSFT"},
        {"", "MSFT", "Stock plugin did not find quote for MSFT"},
        // No price: the rest starts right after the last bold tag.
        {"<td>AA</td><b></b> 1 2 3 <a>", "AA", "AA Price:    Change: 1  % Diff: 2  Volume: 3"},
        // Nothing bold after the marker, and no link: all fields empty.
        {"<td>AA</td> 1 2 3", "AA", "AA Price:    Change:   % Diff:   Volume: "},
        // A tag left open blanks out the rest of the remainder.
        {"<td>AA</td><b>9</b>1 <i 2 <s>", "AA", "AA Price: 9   Change: 1  % Diff:   Volume: "},
        // Far beyond 16-bit positions.
        {quotePage("MSFT", "27.50", "a b c", 70000), "MSFT",
         "MSFT Price: 27.50   Change: A  % Diff: B  Volume: C"},
    };
    // The message shows the first 200 characters, which keeps the page with 70000 filler
    // characters from flooding the output.
    for (const auto& c : cases)
        EXPECT_EQ(Parse_Quote(c.page, c.symbol), c.line) << c.page.left(200).toStdString();
}

// GoogleTest builds a new fixture object for each test, so no scratch folder, site page or
// recorded request passes from one test to the next. Within a test they are shared by its runs.
class StockProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.isListening());
        ASSERT_TRUE(runner.ready());
        runner.setSite(site.baseUrl());
        // Targets without a page, such as those for nosuch and for the empty symbol, get this 404,
        // whose text holds no quote.
        site.setFallback("Not Found", 404);
        // The key is the target as requested, with the symbol as the user typed it, while the page
        // itself shows the symbol in upper case.
        site.setPage("/q?s=msft&d=v1&o=t", quotePage("MSFT", "27.50", "+0.25 +0.92% 61,234,500", 70000));
        site.setPage("/q?s=ibm&d=v1&o=t", quotePage("IBM", "81.10", "-1.20 -1.46% 5,100,200"));
        site.setPage("/q?s=bogus&d=v1&o=t", "<html>No such ticker symbol. <td>BOGUS</td></html>");
    }

    // The exit code is expected to be 0 even for runs that report an error. The checks are EXPECT
    // and not ASSERT because ASSERT macros need a function that returns void.
    PluginRunResult run(const QByteArray& data, const QByteArray& tab = {})
    {
        runner.writeInput(data, tab);
        PluginRunResult r = runner.run();
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(allFromPort(r, 3355));
        return r;
    }

    HttpFixture site;
    PluginRunner runner{QStringLiteral("stock")};
};

// The words after the price on the fixture page fill the fields in order: +0.25, +0.92%,
// 61,234,500.
const QByteArray msftLine = "MSFT Price: 27.50   Change: +0.25  % Diff: +0.92%  Volume: 61,234,500";
const QByteArray ibmLine = "IBM Price: 81.10   Change: -1.20  % Diff: -1.46%  Volume: 5,100,200";

QList<QByteArray> helpLines(const QByteArray& tab)
{
    QList<QByteArray> out;
    for (const QByteArray& line :
         {QByteArray("Stock Plugin v1.0.20 for Zolvane Trevik Chat"),
          QByteArray("Syntax: \\Stock symb symb symb ..."), QByteArray("   symb  = Stock symbol to retrieve"),
          QByteArray("    "), QByteArray("You may enter as many stock symbols as you like for"),
          QByteArray("this plugin."), QByteArray("     ")})
        out << expectedMessage(line, tab);
    return out;
}

// A run sends one line for each symbol, in the order of the arguments, and then a single reset.
// The targets show that the site is asked once for each symbol, the empty one included.
TEST_F(StockProgram, QuotesAndHelp)
{
    const struct
    {
        QByteArray data;
        QList<QByteArray> lines; // sent with tab 3
        QList<QByteArray> targets;
    } cases[] = {
        {"msft ibm", {msftLine, ibmLine}, {"/q?s=msft&d=v1&o=t", "/q?s=ibm&d=v1&o=t"}},
        {"bogus", {"No such stock symbol: BOGUS"}, {"/q?s=bogus&d=v1&o=t"}},
        {"nosuch", {"Stock plugin did not find quote for NOSUCH"}, {"/q?s=nosuch&d=v1&o=t"}},
        // The blank the client leaves at the end is not one symbol more.
        {"msft ", {msftLine}, {"/q?s=msft&d=v1&o=t"}},
        {"msft  ibm",
         {msftLine, "Stock plugin did not find quote for ", ibmLine},
         {"/q?s=msft&d=v1&o=t", "/q?s=&d=v1&o=t", "/q?s=ibm&d=v1&o=t"}},
        {"a&b#c?d/e%",
         {"Stock plugin did not find quote for A&B#C?D/E%"},
         {"/q?s=a%26b%23c%3Fd%2Fe%25&d=v1&o=t"}},
    };
    for (const auto& c : cases) {
        // The site keeps its requests over several runs, so they are dropped before each case.
        site.clearRequests();
        QList<QByteArray> expected;
        for (const QByteArray& line : c.lines)
            expected << expectedMessage(line, "3");
        expected << expectedReset("     ");
        EXPECT_EQ(run(c.data, "3").bytes(), expected) << c.data.toStdString();
        EXPECT_EQ(site.targets(), c.targets) << c.data.toStdString();
    }

    site.clearRequests();
    // A lone "?" is answered with the help and is not looked up as a symbol.
    EXPECT_EQ(run("?", "3").bytes(), helpLines("3") << expectedReset("     "));
    EXPECT_TRUE(site.targets().isEmpty());
    // After the help the remaining symbols are still quoted, and one reset ends the whole run.
    EXPECT_EQ(run("? msft", "3").bytes(), helpLines("3")
                                              << expectedMessage(msftLine, "3") << expectedReset("     "));
}

TEST_F(StockProgram, SiteNotThere)
{
    // Nothing is expected to listen on a free port, so the connection fails. The user sees the
    // same line as for a page without a quote.
    runner.setSite(QStringLiteral("http://127.0.0.1:%1").arg(freeTcpPort()));
    EXPECT_EQ(run("msft").bytes(),
              (QList<QByteArray>{expectedMessage("Stock plugin did not find quote for MSFT"),
                                 expectedReset("     ")}));
}

TEST_F(StockProgram, FailedItemsShowTheBoxTextAndEndWithoutReset)
{
    // The 1000 symbols break the limit before the first request goes out, so the message is the
    // whole reply.
    const PluginRunResult tooMany = run(QStringList(1000, QStringLiteral("x")).join(u' ').toLatin1());
    EXPECT_EQ(tooMany.bytes(),
              QList<QByteArray>{expectedMessage("Stock plugin encountered error Subscript out of range")});
    EXPECT_TRUE(tooMany.standardError.contains("Stock: Subscript out of range"));
    EXPECT_TRUE(site.targets().isEmpty());

    // The file is written by hand and run directly, because the fixture's run() would replace it
    // with a valid port. 40000 fits 16 bits without a sign but not with one, whose largest value
    // is 32767.
    runner.writeFile(QStringLiteral("stock.txt"), "Port=40000\r\nData=msft\r\n");
    const PluginRunResult badPort = runner.run();
    EXPECT_TRUE(badPort.finished);
    // Without a usable port there is nowhere to send the message, so it appears on standard error
    // alone.
    EXPECT_TRUE(badPort.datagrams.isEmpty());
    EXPECT_TRUE(badPort.standardError.contains("Stock: Overflow"));
    EXPECT_TRUE(site.targets().isEmpty());
}

} // namespace
