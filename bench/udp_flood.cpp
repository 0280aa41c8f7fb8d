// udp_flood [seconds] [--senders n] [--userland]: other local programs flood the client's port with
// junk from their own ports (default three senders, each a thread sending as fast as it can) while the
// server it connected to sends a "PING" and a chat line every 10 ms. Reports how many of the
// server's "PING"s were answered and chat lines dispatched, how much junk was read and refused,
// the latest a 10 ms timer of the window's fired (how long the event loop was kept from its other
// work) and how long a line typed mid-flood took to reach the server. Exits 1 when any of the
// server's datagrams was lost, the typed line took a second or more, or none came. --userland
// lets the flood past the kernel's filter, so that only the socket's reading keeps it out.

#include "BenchMain.h"
#include "connection/DatagramFrame.h"
#include "connection/DatagramHandlers.h"
#include "connection/ServerLink.h"
#include "platform/AppPath.h"
#include "platform/Forms.h"
#include "platform/Prompts.h"
#include "platform/UdpSocket.h"
#include "settings/Globals.h"
#include "window/frmClient.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Counts the chat lines on their way to the main window.
class CountingHandlers : public DatagramHandlers
{
public:
    explicit CountingHandlers(DatagramHandlers& next) : next_(next) {}
    void serverMessage(const QString& n, int16_t l, const QString& d) override
    {
        next_.serverMessage(n, l, d);
    }
    void userList(int16_t l, const QString& d, int t) override { next_.userList(l, d, t); }
    void chatLine(const QString& data, const QString& kind, int tab) override
    {
        ++lines;
        next_.chatLine(data, kind, tab);
    }
    void stickyMessage(const QString& n, const QString& d, bool o) override { next_.stickyMessage(n, d, o); }
    void broadcast(const QString& d) override { next_.broadcast(d); }
    void userRights(const QString& d) override { next_.userRights(d); }
    void buildVersion(const QString& n, const QString& d) override { next_.buildVersion(n, d); }
    void fileOffer(const QString& n, const QString& d) override { next_.fileOffer(n, d); }
    int lines = 0;

private:
    DatagramHandlers& next_;
};

sockaddr_in loopbackPort(quint16 port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Below 32000: the client's server port is 16 bits.
int bindServerSocket(quint16& port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return -1;
    for (port = 24500; port < 31000; ++port) {
        const sockaddr_in me = loopbackPort(port);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&me), sizeof me) == 0) return fd;
    }
    ::close(fd);
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    bench::beforeApplication();
    QApplication app(argc, argv);
    int seconds = 2;
    int senders = 3;
    bool userland = false;
    for (int a = 1; a < argc; ++a) {
        if (std::strcmp(argv[a], "--userland") == 0)
            userland = true;
        else if (std::strcmp(argv[a], "--senders") == 0 && a + 1 < argc)
            senders = qMax(1, atoi(argv[++a]));
        else
            seconds = qMax(1, atoi(argv[a]));
    }

    QTemporaryDir folder;
    if (!bench::useQuietProgramFolder(folder)) return 2;
    bench::SilentPrompts prompts;
    Set_Prompts(&prompts);

    quint16 serverPort = 0;
    const int server = bindServerSocket(serverPort);
    if (server < 0) return 2;

    frmClient& client = Forms::get<frmClient>();
    ServerLink& link = client.serverLink();
    CountingHandlers counter(link.mainWindowHandlers());
    link.setHandlers(&counter);
    G.NickName = QStringLiteral("bench");
    G.LastServer = QStringLiteral("127.0.0.1");
    G.ServerPort = int16_t(serverPort);
    G.LocalPort = int16_t(serverPort + 1000);
    client.Attempt_Server_Connection();
    if (!link.udpClient.isBound()) return 2;
    // The kernel lets every loopback datagram by: the socket's own reading alone keeps the flood out.
    if (userland) link.udpClient.clearPrefilter();
    for (int turn = 0; turn < 3; ++turn)
        app.processEvents();
    const sockaddr_in to = loopbackPort(quint16(link.udpClient.localPort()));

    std::atomic<bool> stop{false};
    std::atomic<long> junkSent{0};
    std::vector<std::thread> flood;
    for (int s = 0; s < senders; ++s)
        flood.emplace_back([&] {
            const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
            const QByteArray junk = DatagramFrame::build("CHAT", "Mallory", "00000000junk from elsewhere");
            long sent = 0;
            while (!stop)
                if (::sendto(fd, junk.constData(), size_t(junk.size()), 0,
                             reinterpret_cast<const sockaddr*>(&to), sizeof to) == junk.size())
                    ++sent;
            junkSent += sent;
            ::close(fd);
        });

    // The server: a "PING" and a chat line every 10 ms; it counts the answers and notes when the
    // typed line comes.
    const int rounds = seconds * 100;
    std::atomic<int> pings{0};
    std::atomic<qint64> typedArrivedNs{-1};
    QElapsedTimer clock;
    clock.start();
    std::thread serverThread([&] {
        const QByteArray ping = DatagramFrame::build("SERVER", "PING", "");
        char buffer[65536];
        const auto readAnswers = [&](int waitMs) {
            pollfd p{server, POLLIN, 0};
            while (::poll(&p, 1, waitMs) > 0) {
                const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                const DatagramFrame::Fields f = DatagramFrame::parse(QByteArray(buffer, int(n)));
                if (f.type == "PING") ++pings;
                if (f.type == "CHAT" && f.data.contains("typed")) typedArrivedNs = clock.nsecsElapsed();
                waitMs = 0;
            }
        };
        for (int i = 0; i < rounds; ++i) {
            const QByteArray line =
                DatagramFrame::build("CHAT", "Bob", "00000000line " + QByteArray::number(i));
            ::sendto(server, ping.constData(), size_t(ping.size()), 0, reinterpret_cast<const sockaddr*>(&to),
                     sizeof to);
            ::sendto(server, line.constData(), size_t(line.size()), 0, reinterpret_cast<const sockaddr*>(&to),
                     sizeof to);
            // The next round at its time, whatever came meanwhile.
            const qint64 due = qint64(i + 1) * 10'000'000;
            for (qint64 now = clock.nsecsElapsed(); now < due; now = clock.nsecsElapsed())
                readAnswers(int(qMax<qint64>(1, (due - now) / 1'000'000)));
        }
        stop = true;
        const qint64 end = clock.nsecsElapsed() + 1'000'000'000;
        while (clock.nsecsElapsed() < end)
            readAnswers(50);
    });

    // The window's work: a 10 ms timer whose lateness is measured, and a line typed half-way.
    qint64 worstLateNs = 0;
    qint64 lastTickNs = clock.nsecsElapsed();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worstLateNs = qMax(worstLateNs, now - lastTickNs - 10'000'000);
        lastTickNs = now;
    });
    tick.start(10);
    qint64 typedNs = -1;
    QTimer::singleShot(seconds * 500, [&] {
        typedNs = clock.nsecsElapsed();
        link.Send_UDP_Message(QStringLiteral("CHAT"), G.NickName, QStringLiteral("00000000typed"));
    });
    QTimer done;
    QObject::connect(&done, &QTimer::timeout, [&] {
        if (stop && counter.lines >= rounds && pings >= rounds) app.exit(0);
        if (clock.nsecsElapsed() > qint64(seconds + 5) * 1'000'000'000) app.exit(0);
    });
    done.start(50);
    app.exec();
    stop = true;
    serverThread.join();
    for (std::thread& t : flood)
        t.join();
    ::close(server);

    const double typedMs = typedNs >= 0 && typedArrivedNs >= 0 ? double(typedArrivedNs - typedNs) / 1e6 : -1;
    const bool ok = pings == rounds && counter.lines == rounds && typedMs >= 0 && typedMs < 1000;
    std::printf(
        "udp_flood: %d s, %d senders: junk sent %ld, refused as read %zu, dropped by the queue %zu; "
        "server PINGs answered %d of %d, chat lines dispatched %d of %d; "
        "worst timer lateness %.1f ms; typed line out in %.1f ms: %s\n",
        seconds, senders, junkSent.load(), link.udpClient.refusedCount(), link.udpClient.droppedCount(),
        pings.load(), rounds, counter.lines, rounds, double(worstLateNs) / 1e6, typedMs,
        ok ? "goal met (none lost, typed line under 1 s)" : "goal MISSED (none lost, typed line under 1 s)");

    link.setHandlers(nullptr);
    Forms::destroyAllForTest();
    Set_Prompts(nullptr);
    return ok ? 0 : 1;
}
