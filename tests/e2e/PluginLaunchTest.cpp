// A plug-in launched for real: the client, connected to a scripted server on 127.0.0.1, starts the
// built verse from the input line; verse reads its input file, asks a fixture Bible site (whose
// address reaches it through the client's environment) and its lines land in the right tab; its
// closing "RESET" leaves the client talking to the server.

#include "automation/PluginHost.h"
#include "connection/DatagramFrame.h"
#include "connection/ServerLink.h"
#include "platform/Desktop.h"
#include "platform/RichTextBox.h"
#include "settings/Globals.h"
#include "support/FreePorts.h"
#include "support/HttpFixture.h"
#include "window/MainWindowTestSupport.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLabel>
#include <QNetworkDatagram>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <arpa/inet.h>
#include <array>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QByteArray kVerse = "For God so loved the world.";

// Another program on this machine, sending from a port of its own on a loopback address.
class LocalSender
{
public:
    explicit LocalSender(const char* address = "127.0.0.1", quint16 port = 0)
    {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in me{};
        me.sin_family = AF_INET;
        me.sin_port = htons(port);
        ::inet_pton(AF_INET, address, &me.sin_addr);
        bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&me), sizeof me) == 0;
    }
    ~LocalSender()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    LocalSender(const LocalSender&) = delete;
    LocalSender& operator=(const LocalSender&) = delete;
    bool bound() const { return bound_; }
    bool send(quint16 to, const QByteArray& datagram)
    {
        sockaddr_in there{};
        there.sin_family = AF_INET;
        there.sin_port = htons(to);
        there.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::sendto(fd_, datagram.constData(), size_t(datagram.size()), 0,
                        reinterpret_cast<const sockaddr*>(&there), sizeof there) == datagram.size();
    }

private:
    int fd_ = -1;
    bool bound_ = false;
};

// The chat server as the client sees it: a UDP socket on 127.0.0.1 at a port the client's
// 16-bit port setting can hold.
class ScriptedServer
{
public:
    ScriptedServer()
    {
        socket_.bind(QHostAddress::LocalHost, freeUdpPort(), QAbstractSocket::DontShareAddress);
    }
    bool bound() const { return socket_.state() == QAbstractSocket::BoundState; }
    quint16 port() const { return socket_.localPort(); }

    void send(quint16 to, const QByteArray& type, const QByteArray& name, const QByteArray& data)
    {
        socket_.writeDatagram(DatagramFrame::build(type, name, data), QHostAddress::LocalHost, to);
    }
    // The next datagram of that type, running the event loop meanwhile; the others are dropped.
    std::optional<DatagramFrame::Fields> takeUntil(const QByteArray& type, int timeoutMs = 5000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            while (socket_.hasPendingDatagrams()) {
                const DatagramFrame::Fields f = DatagramFrame::parse(socket_.receiveDatagram().data());
                if (f.type == type) return f;
            }
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            QObject::connect(&socket_, &QUdpSocket::readyRead, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return std::nullopt;
    }
    void clear()
    {
        while (socket_.hasPendingDatagrams())
            socket_.receiveDatagram();
    }

private:
    QUdpSocket socket_;
};

class PluginLaunchTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(site.isListening());
        ASSERT_TRUE(server.bound());
        ASSERT_FALSE(copyProgramToScratch(QStringLiteral("verse")).isEmpty());
        site.setPage("/kjv/Jhn/Jhn003.html",
                     "<html><body>\r\n<p><b>Jhn 3:15</b> <span class=\"top\">Before.</span>"
                     "</p>\r\n<p><b>Jhn 3:16</b> <span class=\"top\">" +
                         kVerse + "</span></p>\r\n</body></html>\r\n");
        // The plug-in is started for real, with the client's environment.
        Desktop::setOpener(nullptr);
        hadSite = qEnvironmentVariableIsSet("ZTCHAT_VERSE_SITE");
        oldSite = qgetenv("ZTCHAT_VERSE_SITE");
        qputenv("ZTCHAT_VERSE_SITE", site.baseUrl().toLatin1());
    }
    void TearDown() override
    {
        // The plug-in runs on after the lines the test waited for, holding the port it sends from:
        // the next test to run that plug-in must find the port free.
        if (main) {
            site.holdAnswers(false);
            EXPECT_TRUE(Pump::waitFor([this] { return runs().running() == 0; }, 20000))
                << "a plug-in the client started still runs";
        }
        if (hadSite)
            qputenv("ZTCHAT_VERSE_SITE", oldSite);
        else
            qunsetenv("ZTCHAT_VERSE_SITE");
        MainWindowTest::TearDown();
    }

    // Loads the client, which connects at once, and accepts it as the server would.
    ::testing::AssertionResult connectClient()
    {
        writeIni({QStringLiteral("LastServer=127.0.0.1"), QStringLiteral("ServerPort=%1").arg(server.port()),
                  QStringLiteral("LocalPort=%1").arg(freeUdpPort(10)), QStringLiteral("AutoConnect=True"),
                  QStringLiteral("NickName=Tester"), QStringLiteral("StartChannel=Public")});
        load();
        if (!server.takeUntil("CONNECT"))
            return ::testing::AssertionFailure() << "no CONNECT from the client";
        clientPort = G.LocalPortInUse;
        server.send(clientPort, "SERVER", "CONNECT", "");
        server.send(clientPort, "SERVER", "CHANNEL", "Public");
        if (!Pump::waitFor([] { return G.IsConnected; }, 5000))
            return ::testing::AssertionFailure() << "the client did not take the CONNECT";
        Pump::waitFor([this] { return main->txtSend->isEnabled(); }, 3000);
        return ::testing::AssertionSuccess();
    }

    void typeLine(const QString& line)
    {
        main->txtSend->setFocus();
        QTest::keyClicks(main->txtSend, line);
        QTest::keyClick(main->txtSend, Qt::Key_Return);
    }

    bool paneShows(int tab, const QString& text, int timeoutMs = 20000)
    {
        return Pump::waitFor([&] { return main->txtMessages[tab]->Text().contains(text); }, timeoutMs);
    }

    QByteArray scratchBytes(const char* name) const
    {
        QFile f(scratchFile(QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    // The traffic log has seen the plug-in's closing "RESET" arrive.
    int resetsReceived() const { return int(G.DebugLog.count(QLatin1String("RECEIVE >SERVER      RESET"))); }

    // How often the pane of tab 1 holds the text.
    int shownInTab1(const QString& text) const { return int(main->txtMessages[1]->Text().count(text)); }
    // Typed, the plug-in starts and asks for its page, which the site holds back: it runs on.
    ::testing::AssertionResult startHeldAtItsPage(const QString& line)
    {
        site.clearRequests();
        site.holdAnswers(true);
        typeLine(line);
        if (!Pump::waitFor([this] { return !site.targets().isEmpty(); }, 20000))
            return ::testing::AssertionFailure() << "the plug-in never asked for its page";
        return ::testing::AssertionSuccess();
    }
    ServerLink& link() { return main->serverLink(); }
    PluginRuns& runs() { return main->pluginHost().runs(); }

    HttpFixture site;
    ScriptedServer server;
    quint16 clientPort = 0;
    bool hadSite = false;
    QByteArray oldSite;
};

TEST_F(PluginLaunchTest, VerseFromTheInputLineShowsInItsTab)
{
    ASSERT_TRUE(connectClient());
    G.UseLog = true;
    const QString line = QStringLiteral("John 3:16 - ") + QString::fromLatin1(kVerse);

    typeLine(QStringLiteral("\\verse john 3:16"));
    EXPECT_EQ(scratchBytes("verse.txt"), "Port=" + QByteArray::number(clientPort) + "\r\nData=john 3:16\r\n");
    ASSERT_TRUE(paneShows(1, line)) << main->txtMessages[1]->Text().toStdString();
    EXPECT_EQ(site.targets(), QList<QByteArray>{"/kjv/Jhn/Jhn003.html"});

    // With a tab option the lines go to that tab, not the selected one.
    main->txtMessages[1]->setText(QString());
    typeLine(QStringLiteral("\\verse TAB=2 john 3:16"));
    ASSERT_TRUE(paneShows(2, line)) << main->txtMessages[2]->Text().toStdString();
    EXPECT_FALSE(main->txtMessages[1]->Text().contains(line));

    // The plug-in's closing "RESET" aims the socket at the server again: what the user sends
    // next reaches it.
    ASSERT_TRUE(Pump::waitFor([this] { return resetsReceived() == 2; }, 20000)) << G.DebugLog.toStdString();
    server.clear();
    main->Send_UDP_Message(QStringLiteral("PONG"), G.NickName, QStringLiteral(" "));
    EXPECT_TRUE(server.takeUntil("PONG").has_value());
}

// Plug-in replies come from the loopback network only while a plug-in of ours runs and for a
// while after. Before: forged lines and a reset from a local program are dropped in the kernel,
// never read. While verse runs they would be taken, and its own lines are shown whole. Once it has
// ended, a late line still comes during the grace; after the grace's tick forged lines are dropped
// again.
TEST_F(PluginLaunchTest, RepliesAreTakenOnlyWhileOurPluginRunsAndForTheGraceAfter)
{
    ASSERT_TRUE(connectClient());
    G.UseLog = true;
    LocalSender forger;
    ASSERT_TRUE(forger.bound());
    const int boundPort = link().udpClient.localPort();
    const auto forgeThenMarker = [&](const QByteArray& marker) {
        for (const QByteArray& name : {QByteArray("MESSAGE1"), QByteArray("MESSAGE"), QByteArray("RESET")})
            EXPECT_TRUE(forger.send(clientPort, DatagramFrame::build("SERVER", name, "forged line")));
        server.send(clientPort, "SERVER", "MESSAGE1", marker);
        return paneShows(1, QString::fromLatin1(marker));
    };
    ASSERT_TRUE(forgeThenMarker("server notice one"));
    EXPECT_EQ(shownInTab1(QStringLiteral("forged line")), 0);
    EXPECT_EQ(resetsReceived(), 0);
    EXPECT_EQ(link().udpClient.refusedCount(), 0u) << "read, not dropped by the kernel";
    EXPECT_EQ(link().udpClient.localPort(), boundPort);

    ASSERT_TRUE(startHeldAtItsPage(QStringLiteral("\\verse john 3:16")));
    EXPECT_TRUE(link().pluginRepliesOpen());
    EXPECT_EQ(runs().running(), 1);
    EXPECT_FALSE(runs().tmrPluginGrace.Enabled());
    site.holdAnswers(false);
    const QString line = QStringLiteral("John 3:16 - ") + QString::fromLatin1(kVerse);
    ASSERT_TRUE(paneShows(1, line)) << main->txtMessages[1]->Text().toStdString();

    // Ended: the grace, and what comes in it is taken.
    ASSERT_TRUE(Pump::waitFor([this] { return runs().tmrPluginGrace.Enabled(); }, 20000));
    EXPECT_EQ(runs().tmrPluginGrace.Interval(), 5000);
    // Its closing RESET left before it ended, but the end may be heard before the datagram is read.
    EXPECT_TRUE(Pump::waitFor([this] { return resetsReceived() == 1; }, 5000)) << resetsReceived();
    // From verse's own port (the plug-in has let go of it), not from another program's.
    LocalSender late("127.0.0.1", 3299);
    ASSERT_TRUE(late.bound());
    EXPECT_TRUE(forger.send(clientPort, DatagramFrame::build("SERVER", "MESSAGE1", "a forged late line")));
    EXPECT_TRUE(late.send(clientPort, DatagramFrame::build("SERVER", "MESSAGE1", "a late line")));
    ASSERT_TRUE(paneShows(1, QStringLiteral("a late line")));
    EXPECT_EQ(shownInTab1(QStringLiteral("a forged late line")), 0);

    runs().tmrPluginGrace.tick();
    EXPECT_FALSE(link().pluginRepliesOpen());
    ASSERT_TRUE(forgeThenMarker("server notice two"));
    EXPECT_EQ(shownInTab1(QStringLiteral("forged line")), 0);
    EXPECT_EQ(resetsReceived(), 1);
    EXPECT_EQ(link().udpClient.localPort(), boundPort);
}

// Stock's help for each "?" is seven lines, sent at once with no page to wait for: sixty of them
// are far more than a local sender's budget, and all come from the port Stock sends from.
TEST_F(PluginLaunchTest, OurOwnPluginsReplyIsShownWholeHoweverLong)
{
    ASSERT_FALSE(copyProgramToScratch(QStringLiteral("stock")).isEmpty());
    ASSERT_TRUE(connectClient());
    G.UseLog = true;
    constexpr int Asks = 60;
    static_assert(Asks * 7 > int(UdpSocket::LoopbackBudget));
    QString line = QStringLiteral("\\stock");
    for (int i = 0; i < Asks; ++i)
        line += QStringLiteral(" ?");
    typeLine(line);
    ASSERT_TRUE(Pump::waitFor([this] { return resetsReceived() == 1; }, 20000)) << "no closing RESET";
    EXPECT_EQ(shownInTab1(QStringLiteral("You may enter as many stock symbols as you like for")), Asks);
}

// While verse runs, two local programs (on 127.0.0.1 and 127.0.0.2) flood the client with forged
// plug-in lines, far more than its receive buffer holds, while a user says 200 numbered lines
// through the server: every one of the server's lines is shown, of the forged ones no more than
// each sender's budget, and verse's reply of 150 verses whole.
TEST_F(PluginLaunchTest, AFloodShapedAsRepliesWhileOurPluginRunsLosesNoneOfTheServersLines)
{
    constexpr int Verses = 150;
    QByteArray chapter = "<html><body>\r\n";
    for (int v = 1; v <= Verses; ++v)
        chapter += "<p><b>Jhn 3:" + QByteArray::number(v) + "</b> <span class=\"top\">Verse number " +
                   QByteArray::number(v) + " of the chapter.</span></p>\r\n";
    site.setPage("/kjv/Jhn/Jhn003.html", chapter + "</body></html>\r\n");
    ASSERT_TRUE(connectClient());
    G.UseLog = true;
    ASSERT_TRUE(startHeldAtItsPage(QStringLiteral("\\verse john 3:1 3:%1").arg(Verses)));

    std::array<LocalSender, 2> forgers{LocalSender("127.0.0.1"), LocalSender("127.0.0.2")};
    for (const LocalSender& f : forgers)
        ASSERT_TRUE(f.bound());
    const QByteArray forged = DatagramFrame::build("SERVER", "MESSAGE1", "forged line");
    constexpr int Lines = 200;
    int said = 0;
    // Each turn of the flood: `each` forged lines from both, the user's lines spread among them.
    const auto flood = [&](std::size_t each, int lines) {
        const std::size_t between = each / std::size_t(lines);
        for (std::size_t i = 0, upTo = std::size_t(said + lines); i < each; ++i) {
            for (LocalSender& f : forgers)
                ASSERT_TRUE(f.send(clientPort, forged));
            if (i % between == 0 && std::size_t(said) < upTo)
                server.send(clientPort, "CHAT", "Bob", "00000000line " + QByteArray::number(said++) + ".");
        }
    };
    // Past every budget at once, then, once that has been read, a flood far larger than the buffer.
    flood(UdpSocket::LoopbackBudget + 100, Lines / 2);
    ASSERT_TRUE(paneShows(1, QStringLiteral("line %1.").arg(said - 1)));
    flood(std::size_t(link().udpClient.receiveBufferSize()) / 256, Lines - said);
    ASSERT_EQ(said, Lines);
    Pump::waitFor([&] { return shownInTab1(QStringLiteral("line %1.").arg(Lines - 1)) > 0; }, 10000);
    site.holdAnswers(false);
    ASSERT_TRUE(paneShows(1, QStringLiteral("John 3:%1 - ").arg(Verses)));
    ASSERT_TRUE(Pump::waitFor([this] { return resetsReceived() == 1; }, 20000));

    int shown = 0;
    for (int i = 0; i < Lines; ++i)
        shown += shownInTab1(QStringLiteral("line %1.").arg(i)) == 1 ? 1 : 0;
    EXPECT_EQ(shown, Lines);
    EXPECT_EQ(shownInTab1(QStringLiteral("forged line")), 0) << "only verse's own port is taken";
    for (int v = 1; v <= Verses; ++v)
        EXPECT_EQ(shownInTab1(QStringLiteral("John 3:%1 - Verse number %1 of the chapter.").arg(v)), 1) << v;
}

} // namespace
