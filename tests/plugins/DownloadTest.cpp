// The page download against the fixture site: body whatever the status, redirects, no cache,
// no proxy for this machine, long pages byte for byte, a site that is not there.
#include "PageDownload.h"
#include "support/FreePorts.h"
#include "support/HttpFixture.h"

#include <QtGlobal>
#include <gtest/gtest.h>

namespace {

// The target is joined to the base address as plain text, so it has to bring its own leading
// slash.
QUrl at(const HttpFixture& site, const char* target)
{
    return QUrl(site.baseUrl() + QString::fromLatin1(target));
}

// Download_Bytes hands back bytes alone, so a caller can't learn the status from it: the text of a
// 404 or 500 page arrives just as that of a 200 would.
TEST(Download, BodyWhateverTheStatus)
{
    HttpFixture site;
    ASSERT_TRUE(site.isListening());
    site.setPage("/missing", "<html>Sorry, the page you requested</html>", 404);
    site.setPage("/broken", "oops", 500);
    EXPECT_EQ(Download_Bytes(at(site, "/missing")), QByteArray("<html>Sorry, the page you requested</html>"));
    EXPECT_EQ(Download_Bytes(at(site, "/broken")), QByteArray("oops"));
}

TEST(Download, FollowsRedirectsAndAsksTheSiteEachTime)
{
    HttpFixture site;
    site.setRedirect("/old", site.baseUrl().toLatin1() + "/new");
    site.setPage("/new", "fresh");
    EXPECT_EQ(Download_Bytes(at(site, "/old")), QByteArray("fresh"));
    site.setPage("/new", "fresher");
    EXPECT_EQ(Download_Bytes(at(site, "/new")), QByteArray("fresher"));
    // The first download accounts for "/old" and "/new", the second for the last "/new". An answer
    // from a cache would leave two entries here and "fresh" above.
    ASSERT_EQ(site.targets(), (QList<QByteArray>{"/old", "/new", "/new"}));
    EXPECT_EQ(site.requests().last().header("Cache-Control"), QByteArray("no-cache"));
}

TEST(Download, LongPagesArriveWhole)
{
    HttpFixture site;
    QByteArray page;
    // 204800 bytes make 800 rounds of all 256 byte values, zero and line ends among them, so a
    // stop at a zero byte or a conversion to text would show.
    for (int i = 0; page.size() < 200 * 1024; ++i)
        page.append(char(i % 256));
    site.setPage("/long", page);
    EXPECT_EQ(Download_Bytes(at(site, "/long")), page);

    DownloadLimits limits;
    limits.maxBytes = 1000;
    // Reaching the limit is no failure: the first 1000 of the 204800 bytes are returned.
    EXPECT_EQ(Download_Bytes(at(site, "/long"), limits), page.left(1000));
}

TEST(Download, NoProxyForThisMachine)
{
    HttpFixture site;
    site.setPage("/p", "direct");
    // The port was just found free, so a request sent through this proxy would find no one
    // listening and "direct" would not come back.
    const QByteArray dead = "http://127.0.0.1:" + QByteArray::number(freeTcpPort());
    qputenv("http_proxy", dead);
    qputenv("HTTP_PROXY", dead);
    const QByteArray page = Download_Bytes(at(site, "/p"));
    // The environment belongs to the whole process, so the page is kept and both variables are
    // removed before it is checked.
    qunsetenv("http_proxy");
    qunsetenv("HTTP_PROXY");
    EXPECT_EQ(page, QByteArray("direct"));
}

TEST(Download, LoopbackHosts)
{
    for (const char* host :
         {"localhost", "LocalHost", "site.localhost", "127.0.0.1", "127.5.5.5", "::1", "[::1]"})
        EXPECT_TRUE(Is_Loopback_Host(QString::fromLatin1(host))) << host;
    // A host that merely begins like a loopback address or name is an outside one, and so is an
    // empty host.
    for (const char* host : {"example.org", "127.0.0.1.example.org", "localhost.example.org", "10.0.0.1", ""})
        EXPECT_FALSE(Is_Loopback_Host(QString::fromLatin1(host))) << host;
}

TEST(Download, NothingFromASiteThatIsNotThere)
{
    const quint16 closed = freeTcpPort();
    EXPECT_TRUE(Download_Bytes(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(closed))).isEmpty());
    // The scheme alone rules this out, whether or not the file exists.
    EXPECT_TRUE(Download_Bytes(QUrl(QStringLiteral("file:///etc/hostname"))).isEmpty());
}

} // namespace

namespace {

TEST(PageCharset, EachPageIsDecodedByTheCharsetItDeclares)
{
    const QByteArray utf8 = "<p>caf\xc3\xa9</p>";
    // Byte 0x80 is the euro sign in Windows-1252 but a control character in ISO-8859-1, so the
    // expected texts show that a page declaring ISO-8859-1 is decoded as Windows-1252 too.
    const QByteArray ansi = "<p>caf\xe9 \x80</p>";
    const QString cafe = QString::fromUtf8("<p>caf\xc3\xa9</p>");
    struct
    {
        QByteArray page, contentType;
        QString text;
    } cases[] = {
        {utf8, "text/html; charset=UTF-8", cafe},
        {utf8, "text/html;charset=\"utf-8\"", cafe},
        {"<meta charset=\"utf-8\">" + utf8, "text/html", QString::fromUtf8("<meta charset=\"utf-8\"><p>caf\xc3\xa9</p>")},
        {"<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">" + utf8, "",
         QString::fromUtf8("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\"><p>caf\xc3\xa9</p>")},
        // The header wins over the tag; no charset at all is Windows-1252.
        {"<meta charset=utf-8>" + ansi, "text/html; charset=windows-1252",
         QString::fromUtf8("<meta charset=utf-8><p>caf\xc3\xa9 \xe2\x82\xac</p>")},
        {ansi, "text/html", QString::fromUtf8("<p>caf\xc3\xa9 \xe2\x82\xac</p>")},
        {ansi, "text/html; charset=iso-8859-1", QString::fromUtf8("<p>caf\xc3\xa9 \xe2\x82\xac</p>")},
        {ansi, "text/html; charset=x-unknown", QString::fromUtf8("<p>caf\xc3\xa9 \xe2\x82\xac</p>")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decode_Page(c.page, c.contentType), c.text) << c.contentType.constData();
    EXPECT_EQ(Page_Charset("<meta name=x><meta charset='UTF-8'>", ""), QByteArray("utf-8"));
    // A tag behind 5000 blanks is not found: the search covers only the beginning of a page, and
    // the result is then empty.
    EXPECT_EQ(Page_Charset(QByteArray(5000, ' ') + "<meta charset=utf-8>", ""), QByteArray());
}

} // namespace
