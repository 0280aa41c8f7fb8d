// udp_burst [count]: a burst of chat datagrams over loopback, sent as fast as one socket can from
// another thread, to the client's main window as the server it connected to. Each datagram takes
// the client's whole path: the socket's drain and queue, the sender check, the dispatch and the
// chat renderer. Reports how many were dispatched and the rate; exits 1 when any was lost.

#include "connection/DatagramFrame.h"
#include "connection/DatagramHandlers.h"
#include "connection/ServerLink.h"
#include "platform/AppPath.h"
#include "platform/Forms.h"
#include "platform/Prompts.h"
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
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// No box may stop the run: every prompt takes its default answer at once.
class SilentPrompts : public Prompts
{
public:
    int msgBox(const QString& text, int, const QString& title) override
    {
        std::fprintf(stderr, "box: %s: %s\n", qPrintable(title), qPrintable(text));
        return Mb::OK;
    }
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    QString openFile(const FileDialogRequest&) override { return {}; }
    QString saveFile(const FileDialogRequest&) override { return {}; }
    bool chooseColor(QColor&) override { return false; }
    void showModal(QWidget* window) override { window->hide(); }
};

// Counts the chat lines on their way to the main window and checks their order.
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
        const int at = int(data.indexOf(QLatin1String("line "))) + 5;
        const int n = data.mid(at, data.indexOf(QLatin1Char(' '), at) - at).toInt();
        if (n != expectedNext) ++outOfOrder;
        expectedNext = n + 1;
        ++dispatched;
        lastNs = clock.nsecsElapsed();
        next_.chatLine(data, kind, tab);
    }
    void stickyMessage(const QString& n, const QString& d, bool o) override { next_.stickyMessage(n, d, o); }
    void broadcast(const QString& d) override { next_.broadcast(d); }
    void userRights(const QString& d) override { next_.userRights(d); }
    void buildVersion(const QString& n, const QString& d) override { next_.buildVersion(n, d); }
    void fileOffer(const QString& n, const QString& d) override { next_.fileOffer(n, d); }

    int dispatched = 0;
    int outOfOrder = 0;
    int expectedNext = 0;
    qint64 lastNs = 0;
    QElapsedTimer clock;

private:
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

// The offscreen platform says for every chat line that it cannot raise a window.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support"))) return;
    if (type != QtDebugMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    qInstallMessageHandler(quietMessages);
    QApplication app(argc, argv);
    const int count = argc > 1 ? qMax(1, atoi(argv[1])) : 10000;

    // A program folder of its own, with a Client.INI that shows no splash and saves nothing.
    QTemporaryDir folder;
    Set_App_Path_For_Test(folder.path());
    {
        QFile ini(folder.filePath(QStringLiteral("Client.INI")));
        if (!ini.open(QIODevice::WriteOnly) || ini.write("SplashScreen=False\r\nAutosave=False\r\n") < 0)
            return 2;
    }
    SilentPrompts prompts;
    Set_Prompts(&prompts);

    quint16 serverPort = 0;
    const int fd = bindServerSocket(serverPort);
    if (fd < 0) {
        std::fprintf(stderr, "no free port for the server's socket\n");
        return 2;
    }

    frmClient& client = Forms::get<frmClient>();
    ServerLink& link = client.serverLink();
    CountingHandlers counter(link.mainWindowHandlers());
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

    std::atomic<int> sent{0};
    std::atomic<bool> senderDone{false};
    counter.clock.start();
    std::thread sender([&] {
        sent = sendBurst(fd, quint16(link.udpClient.localPort()), count);
        senderDone = true;
    });

    // Once the sender is done, whatever has not come within two seconds is lost.
    QTimer idle;
    int idleTicks = 0;
    int lastSeen = -1;
    QObject::connect(&idle, &QTimer::timeout, [&] {
        // exit, not quit: quit would close the main window, and its unload the socket.
        if (counter.dispatched == count) app.exit(0);
        if (!senderDone) return;
        idleTicks = counter.dispatched == lastSeen ? idleTicks + 1 : 0;
        lastSeen = counter.dispatched;
        if (idleTicks >= 20) app.exit(0);
    });
    idle.start(100);
    app.exec();
    sender.join();
    ::close(fd);

    const double seconds = double(counter.lastNs) / 1e9;
    std::printf("datagrams sent:        %d\n", sent.load());
    std::printf("datagrams dispatched:  %d\n", counter.dispatched);
    std::printf("lost:                  %d\n", count - counter.dispatched);
    std::printf("out of order:          %d\n", counter.outOfOrder);
    std::printf("dropped by the queue:  %zu\n", link.udpClient.droppedCount());
    std::printf("receive buffer:        %d bytes\n", link.udpClient.receiveBufferSize());
    std::printf("time to last dispatch: %.1f ms\n", seconds * 1e3);
    if (seconds > 0) std::printf("rate:                  %.0f datagrams/s\n", counter.dispatched / seconds);

    link.setHandlers(nullptr);
    Forms::destroyAllForTest();
    Set_Prompts(nullptr);
    return counter.dispatched == count ? 0 : 1;
}
