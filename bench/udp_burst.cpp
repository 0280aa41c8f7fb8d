// udp_burst [count] [--batch ms]: a burst of chat datagrams over loopback, sent as fast as one
// socket can from another thread, first to a bare UdpSocket (the socket layer alone), then to the
// client's main window as the server it connected to. There each datagram takes the client's whole
// path: the socket's drain and queue, the sender check, the batched dispatch and the chat
// renderer, and the client's time runs until the shown pane has written the last line. --batch
// sets the time one turn of the event loop may spend dispatching, and the pane writing (default 8).
// Reports both rates and their ratio, and what was lost or out of order; exits 1 when any was
// lost or out of order, or the client reached less than 0.3 of the socket's rate.

#include "BenchMain.h"
#include "connection/DatagramFrame.h"
#include "connection/DatagramHandlers.h"
#include "connection/ServerLink.h"
#include "platform/AppPath.h"
#include "platform/Forms.h"
#include "platform/Prompts.h"
#include "platform/RichTextBox.h"
#include "platform/UdpSocket.h"
#include "settings/Globals.h"
#include "window/frmClient.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtGlobal>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// The datagrams that came, their order and when the last one came.
struct Tally
{
    // "... line N ..." in the data of a chat line, as received (bytes) or as the renderer gets it.
    void take(const QByteArray& data)
    {
        const qsizetype at = data.indexOf("line ") + 5;
        record(data.mid(at, data.indexOf(' ', at) - at).toInt());
    }
    void take(const QString& data)
    {
        const qsizetype at = data.indexOf(QLatin1String("line ")) + 5;
        record(data.mid(at, data.indexOf(QLatin1Char(' '), at) - at).toInt());
    }
    void record(int n)
    {
        if (n != expectedNext) ++outOfOrder;
        expectedNext = n + 1;
        ++dispatched;
        lastNs = clock.nsecsElapsed();
    }
    double rate() const { return lastNs > 0 ? dispatched / (double(lastNs) / 1e9) : 0; }

    int dispatched = 0;
    int outOfOrder = 0;
    int expectedNext = 0;
    qint64 lastNs = 0;
    QElapsedTimer clock;
    // While true the last lines are still on their way into the pane: the run ends, and
    // lastNs is taken, once they are written.
    std::function<bool()> writing;
};

// Counts the chat lines on their way to the main window and checks their order.
class CountingHandlers : public DatagramHandlers
{
public:
    explicit CountingHandlers(DatagramHandlers& next, Tally& tally) : tally_(tally), next_(next) {}

    void serverMessage(const QString& n, int16_t l, const QString& d) override
    {
        next_.serverMessage(n, l, d);
    }
    void userList(int16_t l, const QString& d, int t) override { next_.userList(l, d, t); }
    void chatLine(const QString& data, const QString& kind, int tab) override
    {
        tally_.take(data);
        next_.chatLine(data, kind, tab);
    }
    void stickyMessage(const QString& n, const QString& d, bool o) override { next_.stickyMessage(n, d, o); }
    void broadcast(const QString& d) override { next_.broadcast(d); }
    void userRights(const QString& d) override { next_.userRights(d); }
    void buildVersion(const QString& n, const QString& d) override { next_.buildVersion(n, d); }
    void fileOffer(const QString& n, const QString& d) override { next_.fileOffer(n, d); }

private:
    Tally& tally_;
    DatagramHandlers& next_;
};

// The server's socket: plain, so that the sender costs as little as possible and outruns the
// receiver. Bound below 32000, as the client's 16-bit server port needs.
int bindServerSocket(quint16& port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return -1;
    sockaddr_in me{};
    me.sin_family = AF_INET;
    me.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (port = 24000; port < 31000; ++port) {
        me.sin_port = htons(port);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&me), sizeof me) == 0) return fd;
    }
    ::close(fd);
    return -1;
}

int sendBurst(int fd, quint16 clientPort, int count)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(clientPort);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int sent = 0;
    for (int i = 0; i < count; ++i) {
        const QByteArray frame = DatagramFrame::build("CHAT", "Burst",
                                                      "00000000line " + QByteArray::number(i) +
                                                          " of the burst, a chat line of usual size");
        if (::sendto(fd, frame.constData(), size_t(frame.size()), 0, reinterpret_cast<sockaddr*>(&to),
                     sizeof to) == frame.size())
            ++sent;
    }
    return sent;
}

// Sends the burst from another thread to port while the event loop runs; returns what was sent.
// Once the sender is done, whatever has not come within two seconds is lost.
int runBurst(QApplication& app, int fd, quint16 port, int count, Tally& tally)
{
    std::atomic<int> sent{0};
    std::atomic<bool> senderDone{false};
    tally.clock.start();
    std::thread sender([&] {
        sent = sendBurst(fd, port, count);
        senderDone = true;
    });
    QTimer written; // a turn: the pane's writes go on after the last datagram's dispatch
    QObject::connect(&written, &QTimer::timeout, [&] {
        if (tally.dispatched != count || tally.writing()) return;
        tally.lastNs = tally.clock.nsecsElapsed();
        app.exit(0);
    });
    if (tally.writing) written.start(0);
    QTimer idle;
    int idleTicks = 0;
    int lastSeen = -1;
    QObject::connect(&idle, &QTimer::timeout, [&] {
        // exit, not quit: quit would close the main window, and its unload the socket.
        if (tally.dispatched == count && !tally.writing) app.exit(0);
        if (!senderDone) return;
        idleTicks = tally.dispatched == lastSeen ? idleTicks + 1 : 0;
        lastSeen = tally.dispatched;
        if (idleTicks >= 20) app.exit(0);
    });
    idle.start(100);
    app.exec();
    sender.join();
    return sent.load();
}

} // namespace

int main(int argc, char** argv)
{
    bench::beforeApplication();
    QApplication app(argc, argv);
    int count = 10000;
    int batchMs = 8;
    for (int a = 1; a < argc; ++a) {
        if (std::strcmp(argv[a], "--batch") == 0 && a + 1 < argc)
            batchMs = qMax(0, atoi(argv[++a]));
        else
            count = qMax(1, atoi(argv[a]));
    }
    const std::chrono::microseconds budget(qint64(batchMs) * 1000);

    QTemporaryDir folder;
    if (!bench::useQuietProgramFolder(folder)) return 2;
    bench::SilentPrompts prompts;
    Set_Prompts(&prompts);

    quint16 serverPort = 0;
    const int fd = bindServerSocket(serverPort);
    if (fd < 0) {
        std::fprintf(stderr, "no free port for the server's socket\n");
        return 2;
    }

    // The socket layer alone: the same burst into a bare socket whose handler only counts.
    Tally alone;
    int aloneSent = 0;
    std::size_t aloneDropped = 0;
    {
        UdpSocket bare;
        bare.setBatchBudget(budget);
        if (!bare.bind(0)) {
            std::fprintf(stderr, "the bare socket could not bind: %s\n", qPrintable(bare.lastErrorDescription()));
            return 2;
        }
        QObject::connect(&bare, &UdpSocket::dataArrival, [&](const QByteArray& datagram, const QHostAddress&, quint16) {
            alone.take(datagram);
        });
        aloneSent = runBurst(app, fd, quint16(bare.localPort()), count, alone);
        aloneDropped = bare.droppedCount();
    }

    frmClient& client = Forms::get<frmClient>();
    ServerLink& link = client.serverLink();
    Tally whole;
    // The shown tab's pane; the preview is closed, and a closed window is written when opened.
    RichTextBox* pane = client.txtMessages[client.selectedTab()];
    whole.writing = [pane] { return pane->hasPendingWrites(); };
    CountingHandlers counter(link.mainWindowHandlers(), whole);
    link.setHandlers(&counter);
    G.NickName = QStringLiteral("bench");
    G.LastServer = QStringLiteral("127.0.0.1");
    G.ServerPort = int16_t(serverPort);
    G.LocalPort = int16_t(serverPort + 1000);
    client.Attempt_Server_Connection(); // its "CONNECT" waits unread in the server's socket
    if (!link.udpClient.isBound()) {
        std::fprintf(stderr, "the client could not bind: %s\n",
                     qPrintable(link.udpClient.lastErrorDescription()));
        return 2;
    }
    link.udpClient.setBatchBudget(budget);
    pane->setWriteBudget(budget);
    // The burst finds the client idle, its window already drawn once, as a flood finds a client.
    for (int turn = 0; turn < 3; ++turn)
        app.processEvents();
    const int wholeSent = runBurst(app, fd, quint16(link.udpClient.localPort()), count, whole);
    ::close(fd);

    const auto report = [count](const char* what, const Tally& t, int sent, std::size_t dropped) {
        std::printf("%s: sent %d, dispatched %d, lost %d, out of order %d, dropped by the queue %zu, "
                    "%.1f ms, %.0f datagrams/s\n",
                    what, sent, t.dispatched, count - t.dispatched, t.outOfOrder, dropped, double(t.lastNs) / 1e6,
                    t.rate());
    };
    report("socket alone", alone, aloneSent, aloneDropped);
    report("whole client", whole, wholeSent, link.udpClient.droppedCount());
    std::printf("receive buffer: %d bytes\n", link.udpClient.receiveBufferSize());
    const double ratio = alone.rate() > 0 ? whole.rate() / alone.rate() : 0;
    const int lost = 2 * count - alone.dispatched - whole.dispatched;
    const int outOfOrder = alone.outOfOrder + whole.outOfOrder;
    const bool ok = lost == 0 && outOfOrder == 0 && ratio >= 0.3;
    std::printf("udp_burst: %d datagrams, batch %d ms: whole client %.0f/s, socket alone %.0f/s, ratio %.2f, "
                "lost %d, out of order %d: %s\n",
                count, batchMs, whole.rate(), alone.rate(), ratio, lost, outOfOrder,
                ok ? "goal met (ratio >= 0.30, none lost)" : "goal MISSED (ratio >= 0.30, none lost)");

    link.setHandlers(nullptr);
    Forms::destroyAllForTest();
    Set_Prompts(nullptr);
    return ok ? 0 : 1;
}
