// A plug-in launched for real: the client, connected to a scripted server on 127.0.0.1, starts the
// built verse from the input line; verse reads its input file, asks a fixture Bible site (whose
// address reaches it through the client's environment) and its lines land in the right tab; its
// closing "RESET" leaves the client talking to the server.

#include "connection/DatagramFrame.h"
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
#include <optional>

namespace {

const QByteArray kVerse = "For God so loved the world.";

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

} // namespace
