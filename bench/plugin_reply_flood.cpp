// plugin_reply_flood [datagrams] [--lines n]: the client's main window, logged in at a real
// ztchat-server on 127.0.0.1, while a second user ("Bob", a thread of its own) says numbered chat
// lines (200 unless told) through the server and another local program (a thread sending as fast
// as it can from a port of its own) floods the client's port with forged plug-in lines: "SERVER"
// datagrams named "MESSAGE1", 1,000,000 unless told. Bob's lines are spread over the flood; half
// way through it a line is typed (a call posted to the window, as a key press is) and timed until
// the server has passed it on to Bob.
//
// Four runs: the flood from 127.0.0.1 and from 127.0.0.2 with no plug-in running, then both again
// while the real verse runs, started as the input line starts it, and replies with a chapter of
// 150 verses from a local page site, whose page it is given a quarter of the way into the flood.
// Each run reports Bob's lines shown in the pane (goal: all), the forged lines shown (goal: none
// with no plug-in running; while one runs no more than a sender's budget), the typed line's time
// to the server (goal: under 1 s), verse's verses shown (goal: all, and its closing reset), the
// datagrams refused as read and the process's peak memory. The machine's load is printed before
// and after. Exits 1 when a goal is missed.

#include "BenchMain.h"
#include "automation/PluginHost.h"
#include "connection/DatagramFrame.h"
#include "connection/LoginRecords.h"
#include "connection/ServerLink.h"
#include "platform/AppPath.h"
#include "platform/Forms.h"
#include "platform/Prompts.h"
#include "platform/RichTextBox.h"
#include "platform/UdpSocket.h"
#include "settings/Globals.h"
#include "support/FreePorts.h"
#include "support/HttpFixture.h"
#include "support/TestServer.h"
#include "window/frmClient.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int Verses = 150;
const QByteArray kForged = "forged line";

sockaddr_in loopbackPort(quint16 port, const char* address = "127.0.0.1")
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &a.sin_addr);
    return a;
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QStringLiteral("?");
}

long peakMemoryMb()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// The second user: its own socket on 127.0.0.1, logged in through the client's own records.
class Bob
{
public:
    Bob()
    {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in me = loopbackPort(0);
        socklen_t length = sizeof me;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&me), sizeof me) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&me), &length) != 0)
            return;
        port_ = ntohs(me.sin_port);
    }
    ~Bob()
    {
        if (fd_ >= 0) ::close(fd_);
    }

    bool login(quint16 serverPort)
    {
        server_ = loopbackPort(serverPort);
        const QString record =
            LoginRecords::connectRecord(QStringLiteral("5.01"), QStringLiteral("127.0.0.1"), port_,
                                        QString::fromLatin1(DatagramFrame::nameCell(QByteArray("Public"))));
        send("CONNECT", record.toLatin1());
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 5000) {
            const auto f = receive(100);
            if (f && f->type == "SERVER" && f->name.trimmed() == "CONNECT") {
                send("INFO", LoginRecords::infoRecord(QStringLiteral("Bob Person"), QString(), QString(),
                                                      QString(), QStringLiteral("bobhost"))
                                 .toLatin1());
                return true;
            }
        }
        return false;
    }

    void send(const QByteArray& type, const QByteArray& data)
    {
        const QByteArray d = DatagramFrame::build(type, "Bob", data);
        ::sendto(fd_, d.constData(), size_t(d.size()), 0, reinterpret_cast<const sockaddr*>(&server_),
                 sizeof server_);
    }

    // The next datagram within waitMs; the server's "PING" is answered on the way.
    std::optional<DatagramFrame::Fields> receive(int waitMs)
    {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0) return std::nullopt;
        char buffer[65536];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) return std::nullopt;
        DatagramFrame::Fields f = DatagramFrame::parse(QByteArray(buffer, int(n)));
        if (f.type == "SERVER" && f.name.trimmed() == "PING") send("PING", " ");
        return f;
    }

private:
    int fd_ = -1;
    quint16 port_ = 0;
    sockaddr_in server_{};
};

struct RunResult
{
    int linesShown = 0;
    int forgedShown = 0;
    double typedMs = -1;
    int versesShown = 0;
    bool resetReceived = false;
    long sent = 0;
    double floodMs = 0;
    std::size_t refused = 0;
};

class Bench
{
public:
    Bench(frmClient& client, Bob& bob, HttpFixture& site, long flood, int lines)
        : client_(client), link_(client.serverLink()), bob_(bob), site_(site), flood_(flood), lines_(lines)
    {
    }

    RunResult run(const char* from, bool withPlugin)
    {
        client_.txtMessages[1]->setText(QString());
        G.DebugLog.clear();
        if (withPlugin && !startPluginHeld()) std::fprintf(stderr, "verse did not ask for its page\n");

        const std::size_t refusedBefore = link_.udpClient.refusedCount();
        std::atomic<long> sent{0};
        std::atomic<qint64> floodEndNs{0};
        std::atomic<bool> floodDone{false};
        std::atomic<bool> bobDone{false};
        std::atomic<qint64> typedAtNs{-1};
        std::atomic<qint64> typedArrivedNs{-1};
        QElapsedTimer clock;
        clock.start();
        const int tag = ++runs_;
        const QByteArray typed = "00000000typed " + QByteArray::number(tag);
        const sockaddr_in to = loopbackPort(quint16(link_.udpClient.localPort()));

        std::thread flooder([&] {
            const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            const sockaddr_in me = loopbackPort(0, from);
            ::bind(fd, reinterpret_cast<const sockaddr*>(&me), sizeof me);
            const QByteArray d = DatagramFrame::build("SERVER", "MESSAGE1", kForged);
            constexpr int Batch = 64;
            iovec part{const_cast<char*>(d.constData()), size_t(d.size())};
            mmsghdr messages[Batch];
            for (mmsghdr& m : messages) {
                m = {};
                m.msg_hdr.msg_iov = &part;
                m.msg_hdr.msg_iovlen = 1;
                m.msg_hdr.msg_name = const_cast<sockaddr_in*>(&to);
                m.msg_hdr.msg_namelen = sizeof to;
            }
            while (sent < flood_) {
                const int n = ::sendmmsg(fd, messages, unsigned(std::min<long>(Batch, flood_ - sent)), 0);
                if (n <= 0) continue;
                const long before = sent.fetch_add(n);
                if (before < flood_ / 2 && before + n >= flood_ / 2) {
                    typedAtNs = clock.nsecsElapsed();
                    QMetaObject::invokeMethod(
                        &client_,
                        [this, typed] { link_.Send_UDP_Message(QStringLiteral("CHAT"), G.NickName, typed); },
                        Qt::QueuedConnection);
                }
            }
            ::close(fd);
            floodEndNs = clock.nsecsElapsed();
            floodDone = true;
        });
        std::thread speaker([&] {
            // Line i once the flood is i/(lines+1) of the way, reading what comes meanwhile.
            for (int i = 0; i < lines_; ++i) {
                const long due = flood_ / (lines_ + 1) * (i + 1);
                while (sent < due && !floodDone)
                    readFor(typed, typedArrivedNs, clock, 0);
                bob_.send("CHAT", "00000000line " + QByteArray::number(i) + ".");
            }
            const qint64 until = clock.nsecsElapsed() + 5'000'000'000;
            while (typedArrivedNs < 0 && clock.nsecsElapsed() < until)
                readFor(typed, typedArrivedNs, clock, 20);
            bobDone = true;
        });

        // The window's own event loop; a look every 10 ms gives verse its page a quarter of the way
        // in and ends the run a second after everything has been shown, or 10 s after the flood.
        bool released = !withPlugin;
        QElapsedTimer settle;
        QEventLoop loop;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (!released && sent >= flood_ / 4) {
                site_.holdAnswers(false);
                released = true;
            }
            if (!floodDone || !bobDone) return;
            if (!settle.isValid()) settle.start();
            const bool complete = linesShown() == lines_ && (!withPlugin || versesShown() == Verses);
            if ((complete && settle.elapsed() > 1000) || settle.elapsed() > 10000) loop.quit();
        });
        look.start(10);
        loop.exec();
        flooder.join();
        speaker.join();
        site_.holdAnswers(false);

        RunResult r;
        r.linesShown = linesShown();
        r.forgedShown = int(pane().count(QString::fromLatin1(kForged)));
        r.typedMs = typedAtNs >= 0 && typedArrivedNs >= 0 ? double(typedArrivedNs - typedAtNs) / 1e6 : -1;
        r.versesShown = versesShown();
        r.resetReceived = G.DebugLog.contains(QLatin1String("RECEIVE >SERVER      RESET"));
        r.sent = sent;
        r.floodMs = double(floodEndNs) / 1e6;
        r.refused = link_.udpClient.refusedCount() - refusedBefore;
        return r;
    }

private:
    void readFor(const QByteArray& typed, std::atomic<qint64>& arrived, const QElapsedTimer& clock,
                 int waitMs)
    {
        for (auto f = bob_.receive(waitMs); f; f = bob_.receive(0))
            if (f->type.startsWith("CHAT") && f->data.contains(typed.mid(8)) && arrived < 0)
                arrived = clock.nsecsElapsed();
    }

    // verse started from the input line's way in, waiting on its page, which the site holds back.
    bool startPluginHeld()
    {
        site_.clearRequests();
        site_.holdAnswers(true);
        client_.Launch_Plugin(QStringLiteral("verse john 3:1 3:%1").arg(Verses));
        QElapsedTimer waited;
        waited.start();
        while (site_.targets().isEmpty() && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return !site_.targets().isEmpty();
    }

    QString pane() const { return client_.txtMessages[1]->Text(); }
    int linesShown() const
    {
        const QString text = pane();
        int shown = 0;
        for (int i = 0; i < lines_; ++i)
            shown += text.contains(QStringLiteral("line %1.").arg(i)) ? 1 : 0;
        return shown;
    }
    int versesShown() const
    {
        const QString text = pane();
        int shown = 0;
        for (int v = 1; v <= Verses; ++v)
            shown +=
                text.contains(QStringLiteral("John 3:%1 - Verse number %1 of the chapter.").arg(v)) ? 1 : 0;
        return shown;
    }

    frmClient& client_;
    ServerLink& link_;
    Bob& bob_;
    HttpFixture& site_;
    long flood_;
    int lines_;
    int runs_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    bench::beforeApplication();
    QApplication app(argc, argv);
    long flood = 1'000'000;
    int lines = 200;
    for (int a = 1; a < argc; ++a) {
        if (std::strcmp(argv[a], "--lines") == 0 && a + 1 < argc)
            lines = std::max(1, std::atoi(argv[++a]));
        else
            flood = std::max(1000L, std::atol(argv[a]));
    }
    std::printf("plugin_reply_flood: load before: %s\n", qPrintable(loadAverage()));

    QTemporaryDir folder;
    if (!folder.isValid()) return 2;
    Set_App_Path_For_Test(folder.path());
    if (!QFile::copy(QStringLiteral(ZT_BIN_DIR "/verse"), folder.filePath(QStringLiteral("verse")))) {
        std::fprintf(stderr, "no verse in %s\n", ZT_BIN_DIR);
        return 2;
    }
    HttpFixture site;
    QByteArray chapter = "<html><body>\r\n";
    for (int v = 1; v <= Verses; ++v)
        chapter += "<p><b>Jhn 3:" + QByteArray::number(v) + "</b> <span class=\"top\">Verse number " +
                   QByteArray::number(v) + " of the chapter.</span></p>\r\n";
    site.setPage("/kjv/Jhn/Jhn003.html", chapter + "</body></html>\r\n");
    qputenv("ZTCHAT_VERSE_SITE", site.baseUrl().toLatin1());

    TestServer server({QStringLiteral("--ping-interval"), QStringLiteral("0")});
    if (!server.start()) {
        std::fprintf(stderr, "ztchat-server: %s\n", qPrintable(server.error()));
        return 2;
    }
    bench::SilentPrompts prompts;
    Set_Prompts(&prompts);
    QFile ini(folder.filePath(QStringLiteral("Client.INI")));
    if (!ini.open(QIODevice::WriteOnly)) return 2;
    ini.write(
        QStringLiteral("SplashScreen=False\r\nAutosave=False\r\nLastServer=127.0.0.1\r\nServerPort=%1\r\n"
                       "LocalPort=%2\r\nAutoConnect=True\r\nNickName=bench\r\nStartChannel=Public\r\n"
                       "UseLog=True\r\n")
            .arg(server.port())
            .arg(freeUdpPort(10))
            .toLatin1());
    ini.close();
    frmClient& client = Forms::get<frmClient>();
    client.show();
    QElapsedTimer waited;
    waited.start();
    while (!G.IsConnected && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    Bob bob;
    if (!G.IsConnected || !bob.login(server.port())) {
        std::fprintf(stderr, "the client or Bob did not log in\n");
        return 2;
    }
    G.UseLog = true;
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    Bench bench(client, bob, site, flood, lines);
    bool ok = true;
    const struct
    {
        const char* from;
        bool withPlugin;
    } runs[] = {{"127.0.0.1", false}, {"127.0.0.2", false}, {"127.0.0.1", true}, {"127.0.0.2", true}};
    for (const auto& run : runs) {
        const RunResult r = bench.run(run.from, run.withPlugin);
        const bool linesOk = r.linesShown == lines;
        const bool forgedOk =
            run.withPlugin ? r.forgedShown <= int(UdpSocket::LoopbackBudget) : r.forgedShown == 0;
        const bool typedOk = r.typedMs >= 0 && r.typedMs < 1000;
        const bool pluginOk = !run.withPlugin || (r.versesShown == Verses && r.resetReceived);
        const bool met = linesOk && forgedOk && typedOk && pluginOk;
        ok = ok && met;
        std::printf(
            "plugin_reply_flood: %ld forged MESSAGE1 from %s in %.0f ms, %s: server lines shown %d of "
            "%d, forged shown %d, typed line at the server in %.1f ms",
            r.sent, run.from, r.floodMs, run.withPlugin ? "verse running" : "no plug-in running",
            r.linesShown, lines, r.forgedShown, r.typedMs);
        if (run.withPlugin)
            std::printf(", verse's verses shown %d of %d%s", r.versesShown, Verses,
                        r.resetReceived ? " and its reset" : ", no reset");
        std::printf("; refused as read %zu; peak memory %ld MB: %s\n", r.refused, peakMemoryMb(),
                    met ? "goal met" : "goal MISSED");
        std::fflush(stdout);
    }
    std::printf("plugin_reply_flood: load after: %s\n", qPrintable(loadAverage()));
    Forms::destroyAllForTest();
    Set_Prompts(nullptr);
    return ok ? 0 : 1;
}
