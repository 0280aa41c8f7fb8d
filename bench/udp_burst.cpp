// udp_burst [count]: a burst of chat datagrams over loopback, sent as fast as one socket can from
// another thread, taken in by the client's UDP socket on the event loop. Reports how many arrived
// and the rate; exits 1 when any was lost.

#include "connection/DatagramFrame.h"
#include "platform/UdpSocket.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Plain sockets: the sender must cost as little as possible so that it outruns the receiver.
int sendBurst(quint16 port, int count)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return 0;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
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
    ::close(fd);
    return sent;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? qMax(1, atoi(argv[1])) : 10000;

    UdpSocket socket;
    if (!socket.bind(0)) {
        std::fprintf(stderr, "bind: %s\n", qPrintable(socket.lastErrorDescription()));
        return 2;
    }

    int arrived = 0;
    int outOfOrder = 0;
    int expectedNext = 0;
    QElapsedTimer clock;
    qint64 lastArrivalNs = 0;
    QObject::connect(&socket, &UdpSocket::dataArrival,
                     [&](const QByteArray& datagram, const QHostAddress&, quint16) {
                         const QByteArray data = DatagramFrame::parse(datagram).data;
                         const int n = data.mid(13, data.indexOf(' ', 13) - 13).toInt();
                         if (n != expectedNext) ++outOfOrder;
                         expectedNext = n + 1;
                         ++arrived;
                         lastArrivalNs = clock.nsecsElapsed();
                         if (arrived == count) app.quit();
                     });

    std::atomic<int> sent{0};
    std::atomic<bool> senderDone{false};
    clock.start();
    std::thread sender([&] {
        sent = sendBurst(quint16(socket.localPort()), count);
        senderDone = true;
    });

    // Once the sender is done, whatever has not come within two seconds is lost.
    QTimer idle;
    int idleTicks = 0;
    int lastSeen = -1;
    QObject::connect(&idle, &QTimer::timeout, [&] {
        if (!senderDone) return;
        idleTicks = arrived == lastSeen ? idleTicks + 1 : 0;
        lastSeen = arrived;
        if (idleTicks >= 20) app.quit();
    });
    idle.start(100);
    app.exec();
    sender.join();

    const double seconds = double(lastArrivalNs) / 1e9;
    std::printf("datagrams sent:       %d\n", sent.load());
    std::printf("datagrams arrived:    %d\n", arrived);
    std::printf("lost:                 %d\n", count - arrived);
    std::printf("out of order:         %d\n", outOfOrder);
    std::printf("dropped by the queue: %zu\n", socket.droppedCount());
    std::printf("receive buffer:       %d bytes\n", socket.receiveBufferSize());
    std::printf("time to last arrival: %.1f ms\n", seconds * 1e3);
    if (seconds > 0) std::printf("rate:                 %.0f datagrams/s\n", arrived / seconds);
    return arrived == count ? 0 : 1;
}
