// The client's UDP socket against real sockets on 127.0.0.1.

#include "platform/UdpSocket.h"

#include "platform/Clock.h"
#include "platform/NameLookup.h"
#include "support/Pump.h"
#include "support/TestResolver.h"
#include "support/UdpPeer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>
#include <array>
#include <optional>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct Arrival
{
    QByteArray bytes;
    quint16 senderPort = 0;
    int depth = 0; // handlers running when it was delivered, itself excluded
};

// Runs the event loop until `done` or the guard time is up (never waits when done already).
bool spinUntil(const std::function<bool()>& done, int guardMs = 5000)
{
    QDeadlineTimer deadline(guardMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

class UdpSocketTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.bound());
        ASSERT_TRUE(socket.bind(0)) << socket.lastErrorDescription().toStdString();
        peer.setTarget(quint16(socket.localPort()));
        QObject::connect(&socket, &UdpSocket::dataArrival,
                         [this](const QByteArray& b, const QHostAddress&, quint16 port) {
                             arrivals.push_back({b, port, depth});
                             if (onArrival) {
                                 ++depth;
                                 onArrival(b);
                                 --depth;
                             }
                         });
    }

    UdpPeer peer;
    UdpSocket socket;
    std::vector<Arrival> arrivals;
    std::function<void(const QByteArray&)> onArrival;
    int depth = 0;
    QEventLoop* waitLoop = nullptr;
};

TEST(UdpSocketBind, PortTakenOnLoopbackGives10048)
{
    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress));

    UdpSocket socket;
    EXPECT_FALSE(socket.bind(holder.localPort()));
    EXPECT_EQ(socket.lastError(), 10048);
    EXPECT_TRUE(socket.lastErrorDescription().startsWith("Address in use"));
    EXPECT_TRUE(socket.lastErrorDescription().contains(QString::number(holder.localPort())));
    EXPECT_FALSE(socket.isBound());
    EXPECT_EQ(socket.localPort(), 0);

    // The next port up is free again once the holder lets go.
    const quint16 port = holder.localPort();
    holder.close();
    EXPECT_TRUE(socket.bind(port)) << socket.lastErrorDescription().toStdString();
    EXPECT_EQ(socket.localPort(), port);
    EXPECT_GE(socket.receiveBufferSize(), UdpSocket::ReceiveBufferBytes);
}

TEST(UdpSocketBind, BoundSocketMustBeClosedFirst)
{
    UdpSocket socket;
    ASSERT_TRUE(socket.bind(0));
    const int port = socket.localPort();
    EXPECT_FALSE(socket.bind(0));
    EXPECT_EQ(socket.lastError(), UdpSocket::ErrInvalidOp);
    EXPECT_EQ(socket.localPort(), port);
}

TEST(UdpSocketSend, ClosedSocketFailsAndBindsNothing)
{
    UdpPeer peer;
    UdpSocket socket;
    socket.setRemoteHost("127.0.0.1");
    socket.setRemotePort(peer.port());
    EXPECT_FALSE(socket.sendData("never bound"));
    EXPECT_EQ(socket.lastError(), UdpSocket::ErrBadState);
    EXPECT_FALSE(socket.isBound());

    ASSERT_TRUE(socket.bind(0));
    socket.close();
    EXPECT_FALSE(socket.sendData("closed again"));
    EXPECT_EQ(socket.lastError(), UdpSocket::ErrBadState);
    EXPECT_FALSE(socket.isBound());
    EXPECT_FALSE(peer.receive(100));
}

TEST_F(UdpSocketTest, SendsGoToTheRemoteEndNotToTheLastSender)
{
    UdpPeer other;
    socket.setRemoteHost("localhost", QHostAddress(QHostAddress::LocalHost));
    socket.setRemotePort(peer.port());
    ASSERT_TRUE(socket.sendData("first"));
    const auto got = peer.receive();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->bytes, "first");
    EXPECT_EQ(got->senderPort, socket.localPort());

    // A datagram from someone else does not re-aim the socket.
    ASSERT_TRUE(other.sendTo(quint16(socket.localPort()), "from elsewhere"));
    ASSERT_TRUE(spinUntil([&] { return arrivals.size() == 1; }));
    EXPECT_EQ(arrivals[0].senderPort, other.port());
    ASSERT_TRUE(socket.sendData("second"));
    EXPECT_TRUE(peer.expect("second"));
    EXPECT_FALSE(other.receive(100));
}

TEST_F(UdpSocketTest, NamesAreResolvedFromTheEventLoopAddressesAtOnce)
{
    HeldResolver resolver;
    // Setting a name never blocks on the resolver: it has no address until one is given.
    socket.setRemoteHost("chat.test");
    EXPECT_TRUE(socket.remoteAddress().isNull());

    QObject context;
    std::optional<QHostAddress> numeric;
    UdpSocket::lookupIPv4(" 127.0.0.1 ", &context, [&](QHostAddress a) { numeric = a; });
    ASSERT_TRUE(numeric); // no event loop needed
    EXPECT_EQ(*numeric, QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(NameLookup::count(), 0);

    std::optional<QHostAddress> named, unknown, sixOnly, late;
    UdpSocket::lookupIPv4("chat.test", &context, [&](QHostAddress a) { named = a; });
    UdpSocket::lookupIPv4("no-such-host.test", &context, [&](QHostAddress a) { unknown = a; });
    UdpSocket::lookupIPv4("six.test", &context, [&](QHostAddress a) { sixOnly = a; });
    {
        QObject gone;
        UdpSocket::lookupIPv4("late.test", &gone, [&](QHostAddress a) { late = a; });
    }
    EXPECT_EQ(resolver.pending(), (QStringList{"chat.test", "no-such-host.test", "six.test", "late.test"}));
    // Nothing comes before the resolver answers, however long the loop runs.
    Pump::events(10);
    EXPECT_FALSE(named || unknown || sixOnly);

    // The socket is bound to IPv4: the first IPv4 address counts, an IPv6 one alone is none.
    ASSERT_TRUE(resolver.answer("chat.test", {QHostAddress("::1"), QHostAddress("127.0.0.1")}));
    ASSERT_TRUE(resolver.fail("no-such-host.test"));
    ASSERT_TRUE(resolver.answer("six.test", {QHostAddress("::1")}));
    // Its asker is gone: the answer reaches no one.
    ASSERT_TRUE(resolver.answer("late.test", {QHostAddress(QHostAddress::LocalHost)}));
    EXPECT_FALSE(named); // the answer comes later, from the event loop
    ASSERT_TRUE(spinUntil([&] { return named && unknown && sixOnly; }));
    EXPECT_EQ(*named, QHostAddress(QHostAddress::LocalHost));
    EXPECT_TRUE(unknown->isNull());
    EXPECT_TRUE(sixOnly->isNull());
    Pump::events(3);
    EXPECT_FALSE(late);
    EXPECT_EQ(NameLookup::count(), 4);
}

TEST_F(UdpSocketTest, RemoteEndThatCannotBeUsedFails)
{
    socket.setRemoteHost("");
    socket.setRemotePort(peer.port());
    EXPECT_FALSE(socket.sendData("x"));
    EXPECT_EQ(socket.lastError(), UdpSocket::ErrAddressNotAvailable);
    socket.setRemoteHost("0.0.0.0");
    EXPECT_FALSE(socket.sendData("x"));
    EXPECT_EQ(socket.lastError(), UdpSocket::ErrAddressNotAvailable);
    socket.setRemoteHost("127.0.0.1");
    socket.setRemotePort(0);
    EXPECT_FALSE(socket.sendData("x"));
    EXPECT_TRUE(socket.isBound());
}

TEST_F(UdpSocketTest, BurstSentBeforeAnyReadIsDeliveredWhole)
{
    constexpr int Count = 2000;
    for (int i = 0; i < Count; ++i)
        ASSERT_TRUE(peer.send(DatagramFrame::build("CHAT", "Burst", QByteArray::number(i))));
    ASSERT_TRUE(spinUntil([&] { return arrivals.size() >= size_t(Count); }))
        << "arrived " << arrivals.size() << " of " << Count;
    for (int i = 0; i < Count; ++i)
        ASSERT_EQ(DatagramFrame::parse(arrivals[i].bytes).data, QByteArray::number(i));
    EXPECT_EQ(socket.droppedCount(), 0u);
}

TEST_F(UdpSocketTest, HandlerWaitingInANestedLoopStillGetsTheNextDatagramsInOrder)
{
    // "A" waits in a nested loop; "B" was already queued, "C" arrives during the wait.
    onArrival = [this](const QByteArray& b) {
        if (b != "A") return;
        ASSERT_TRUE(peer.send("C"));
        EXPECT_TRUE(spinUntil([&] { return arrivals.size() == 3; }));
    };
    ASSERT_TRUE(peer.send("A"));
    ASSERT_TRUE(peer.send("B"));
    ASSERT_TRUE(spinUntil([&] { return arrivals.size() == 3 && depth == 0; }));
    ASSERT_EQ(arrivals.size(), 3u);
    EXPECT_EQ(arrivals[0].bytes, "A");
    EXPECT_EQ(arrivals[1].bytes, "B");
    EXPECT_EQ(arrivals[2].bytes, "C");
    EXPECT_EQ(arrivals[0].depth, 0);
    EXPECT_EQ(arrivals[1].depth, 1); // delivered inside A's wait
    EXPECT_EQ(arrivals[2].depth, 1);
}

// Chat lines, a "PING" and a handler that waits in a nested loop, all queued before the first
// delivery: the wait goes on delivering what follows, and every datagram is delivered once, in
// arrival order.
TEST_F(UdpSocketTest, MixedBurstKeepsItsOrderWhenAHandlerWaitsInTheMiddleOfABatch)
{
    const std::vector<QByteArray> burst = {
        DatagramFrame::build("CHAT", "a", "0"), DatagramFrame::build("PING", "", ""),
        DatagramFrame::build("WAIT", "", ""),   DatagramFrame::build("CHAT", "a", "1"),
        DatagramFrame::build("CHAT", "a", "2"), DatagramFrame::build("PING", "", ""),
        DatagramFrame::build("CHAT", "a", "3")};
    onArrival = [&](const QByteArray& b) {
        const DatagramFrame::Fields f = DatagramFrame::parse(b);
        if (f.type == "WAIT") {
            QEventLoop wait;
            waitLoop = &wait;
            Pump::nested(wait, 5000);
            waitLoop = nullptr;
        } else if (depth == 2 && waitLoop) { // the handler counts itself
            waitLoop->quit();
        }
    };
    for (const QByteArray& d : burst)
        ASSERT_TRUE(peer.send(d));
    ASSERT_TRUE(spinUntil([&] { return arrivals.size() >= burst.size() && depth == 0; }));
    ASSERT_EQ(arrivals.size(), burst.size());
    for (size_t i = 0; i < burst.size(); ++i)
        EXPECT_EQ(arrivals[i].bytes, burst[i]) << "datagram " << i;
    EXPECT_EQ(arrivals[2].depth, 0);
    EXPECT_EQ(arrivals[3].depth, 1); // inside the wait
    EXPECT_EQ(socket.queuedCount(), 0u);
}

// Sends count numbered datagrams at once under the budget; a zero-interval timer armed when the
// first is delivered records how many had been delivered when it fired (0: it never fired).
class UdpSocketBatchTest : public UdpSocketTest
{
protected:
    size_t deliveredWhenATimerFires(int count, std::chrono::microseconds budget)
    {
        socket.setBatchBudget(budget);
        QTimer due;
        due.setSingleShot(true);
        due.setInterval(0);
        size_t deliveredWhenDue = 0;
        QObject::connect(&due, &QTimer::timeout, [&] { deliveredWhenDue = arrivals.size(); });
        onArrival = [&](const QByteArray&) {
            if (arrivals.size() == 1) due.start();
        };
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(peer.send(QByteArray::number(i)));
        EXPECT_TRUE(spinUntil([&] { return arrivals.size() >= size_t(count) && deliveredWhenDue > 0; }));
        onArrival = nullptr;
        for (int i = 0; i < count && size_t(i) < arrivals.size(); ++i)
            EXPECT_EQ(arrivals[size_t(i)].bytes, QByteArray::number(i));
        return deliveredWhenDue;
    }
};

// Datagrams queued together are delivered in one turn of the event loop while the budget lasts:
// a timer that falls due meanwhile waits for the batch.
TEST_F(UdpSocketBatchTest, QueuedDatagramsAreDeliveredInOneTurnWithinTheBudget)
{
    EXPECT_EQ(deliveredWhenATimerFires(50, std::chrono::hours(1)), 50u);
}

// A flood longer than the budget yields between batches: a timer armed early in the flood fires
// before the flood has been delivered.
TEST_F(UdpSocketBatchTest, FloodDoesNotStarveATimer)
{
    constexpr int Count = 200;
    const size_t delivered = deliveredWhenATimerFires(Count, std::chrono::microseconds(0));
    EXPECT_GT(delivered, 0u);
    EXPECT_LT(delivered, size_t(Count));
}

TEST_F(UdpSocketTest, CloseDropsWhatWasNotYetDelivered)
{
    onArrival = [this](const QByteArray& b) {
        if (b == "1") socket.close();
    };
    for (const char* d : {"1", "2", "3"})
        ASSERT_TRUE(peer.send(d));
    ASSERT_TRUE(spinUntil([&] { return !arrivals.empty(); }));
    // Later turns of the loop deliver nothing more.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(arrivals.size(), 1u);
    EXPECT_EQ(socket.queuedCount(), 0u);
}

// The queue of datagrams taken in but not delivered stops at its bound: the ones that come
// while it is full are dropped and counted, and those it kept are delivered in order.
TEST_F(UdpSocketTest, AFullQueueDropsWhatComesAndCountsIt)
{
    constexpr std::size_t Extra = 150;
    constexpr std::size_t Total = UdpSocket::MaxQueued + Extra;
    socket.holdDispatchForTest(true);
    // Rounds small enough for the system's buffer, each taken in before the next is sent.
    const std::size_t round =
        std::clamp<std::size_t>(std::size_t(socket.receiveBufferSize()) / 4096, 16, 1024);
    auto takenIn = [&](std::size_t sent) {
        QDeadlineTimer deadline(5000);
        while (socket.queuedCount() + socket.droppedCount() < sent) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    };
    std::size_t sent = 0;
    while (sent < Total) {
        for (std::size_t end = std::min(Total, sent + round); sent < end; ++sent)
            ASSERT_TRUE(peer.send(QByteArray::number(qulonglong(sent))));
        ASSERT_TRUE(takenIn(sent)) << sent << " sent, " << socket.queuedCount() << " queued, "
                                   << socket.droppedCount() << " dropped";
        ASSERT_EQ(socket.queuedCount(), std::min(sent, UdpSocket::MaxQueued)) << sent << " sent";
    }
    EXPECT_EQ(socket.queuedCount(), UdpSocket::MaxQueued);
    EXPECT_EQ(socket.droppedCount(), Extra);
    EXPECT_TRUE(arrivals.empty());

    socket.holdDispatchForTest(false);
    ASSERT_TRUE(spinUntil([&] { return arrivals.size() >= UdpSocket::MaxQueued; }, 30000));
    ASSERT_EQ(arrivals.size(), UdpSocket::MaxQueued);
    for (std::size_t i = 0; i < arrivals.size(); ++i)
        if (arrivals[i].bytes != QByteArray::number(qulonglong(i))) {
            ADD_FAILURE() << "datagram " << i << " is " << arrivals[i].bytes.constData();
            break;
        }
    EXPECT_EQ(socket.queuedCount(), 0u);

    // With room again the next one is taken in and delivered; the count stays.
    ASSERT_TRUE(peer.send("after"));
    ASSERT_TRUE(spinUntil([&] { return arrivals.size() == UdpSocket::MaxQueued + 1; }));
    EXPECT_EQ(arrivals.back().bytes, QByteArray("after"));
    EXPECT_EQ(socket.droppedCount(), Extra);
}

// Three other local programs flood the socket, the peer's datagrams in between; only the peer's
// are taken. All of it is sent before the first read, so the reading finds the whole flood waiting.
class UdpSocketFloodTest : public UdpSocketTest
{
protected:
    static constexpr int Senders = 3;
    static constexpr int FromPeer = 100;
    static constexpr int JunkEach = 4; // per sender after each of the peer's datagrams
    static constexpr std::size_t Junk = std::size_t(Senders) * JunkEach * FromPeer;
    static constexpr std::size_t Total = Junk + FromPeer; // several turns at the read limit

    void SetUp() override
    {
        UdpSocketTest::SetUp();
        ASSERT_GT(Total, 3 * UdpSocket::ReadLimit);
        socket.setAcceptance([this](const QHostAddress& from, quint16 port, QByteArrayView bytes) {
            ++read;
            const bool taken = from == QHostAddress(QHostAddress::LocalHost) && port == peer.port();
            // The bytes are the datagram's own, whole, as it is read.
            EXPECT_EQ(bytes.startsWith("peer "), taken) << QByteArray(bytes.data(), bytes.size()).constData();
            return taken;
        });
    }

    void flood()
    {
        std::array<UdpPeer, Senders> others;
        for (int i = 0; i < FromPeer; ++i) {
            ASSERT_TRUE(peer.send("peer " + QByteArray::number(i)));
            for (UdpPeer& other : others)
                for (int j = 0; j < JunkEach; ++j)
                    ASSERT_TRUE(
                        other.sendTo(quint16(socket.localPort()), DatagramFrame::build("CHAT", "x", "junk")));
        }
    }

    ::testing::AssertionResult peersArrivedInOrder() const
    {
        if (arrivals.size() != std::size_t(FromPeer))
            return ::testing::AssertionFailure() << arrivals.size() << " of " << FromPeer << " arrived";
        for (int i = 0; i < FromPeer; ++i)
            if (arrivals[size_t(i)].bytes != "peer " + QByteArray::number(i) ||
                arrivals[size_t(i)].senderPort != peer.port())
                return ::testing::AssertionFailure()
                       << "arrival " << i << " is " << arrivals[size_t(i)].bytes.constData();
        return ::testing::AssertionSuccess();
    }

    std::size_t read = 0; // datagrams the acceptance was asked about
};

// What the acceptance refuses is dropped as it is read: the queue only ever holds the peer's.
TEST_F(UdpSocketFloodTest, RefusedDatagramsAreDroppedAsReadAndTheTakenAllArrive)
{
    socket.holdDispatchForTest(true);
    flood();
    ASSERT_TRUE(spinUntil([&] { return socket.queuedCount() + socket.refusedCount() >= Total; }))
        << socket.queuedCount() << " queued, " << socket.refusedCount() << " refused of " << Total;
    EXPECT_EQ(socket.queuedCount(), std::size_t(FromPeer));
    EXPECT_EQ(socket.refusedCount(), Junk);
    EXPECT_EQ(socket.droppedCount(), 0u);
    EXPECT_TRUE(arrivals.empty());

    socket.holdDispatchForTest(false);
    ASSERT_TRUE(spinUntil([&] { return arrivals.size() >= std::size_t(FromPeer); }));
    Pump::events(3);
    EXPECT_TRUE(peersArrivedInOrder());
    EXPECT_EQ(read, Total);
}

// A flood is read a bounded number of datagrams a turn: a call posted again and again, as input
// and painting would be, runs between the turns while the flood is still being read.
TEST_F(UdpSocketFloodTest, ReadingAFloodYieldsToPostedEventsBetweenTurns)
{
    std::vector<std::size_t> readWhenRun;
    QObject context;
    std::function<void()> again = [&] {
        readWhenRun.push_back(read);
        if (arrivals.size() < std::size_t(FromPeer) && readWhenRun.size() < 10000)
            QMetaObject::invokeMethod(&context, again, Qt::QueuedConnection);
    };
    flood();
    QMetaObject::invokeMethod(&context, again, Qt::QueuedConnection);
    ASSERT_TRUE(spinUntil([&] { return arrivals.size() >= std::size_t(FromPeer); }));
    Pump::events(3);
    EXPECT_TRUE(peersArrivedInOrder());
    EXPECT_EQ(socket.refusedCount(), Junk);

    const bool midFlood =
        std::any_of(readWhenRun.begin(), readWhenRun.end(), [](std::size_t n) { return n > 0 && n < Total; });
    EXPECT_TRUE(midFlood) << "the posted call never ran while the flood was being read";
    std::size_t mostInATurn = 0;
    for (std::size_t i = 1; i < readWhenRun.size(); ++i)
        mostInATurn = std::max(mostInATurn, readWhenRun[i] - readWhenRun[i - 1]);
    EXPECT_LE(mostInATurn, UdpSocket::ReadLimit);
}

// The kernel's filter drops a flood before it takes room in the receive buffer: a flood far larger
// than the buffer, sent before any read, leaves room for the peer's datagrams that follow, and
// only the peer's and those of the prefix from the loopback network are ever read; after a close
// and a bind it is in force again.
TEST_F(UdpSocketFloodTest, PrefilterKeepsAFloodLargerThanTheReceiveBufferOutOfIt)
{
    socket.setPrefilter(QHostAddress(QHostAddress::LocalHost), peer.port(), "SERVER");
    ASSERT_TRUE(socket.prefilterInForce());
    const std::size_t flood = std::size_t(socket.receiveBufferSize()) / 128; // several times what fits
    std::array<UdpPeer, Senders> others;
    const QByteArray junk = DatagramFrame::build("CHAT", "x", "junk");
    // Of the prefix, as a plug-in's reply begins; shorter than the prefix; the prefix cut short.
    const QByteArray prefixed[] = {"SERVER      CONNECT         0000", "SERV", "SERVE"};
    auto sendAll = [&] {
        for (std::size_t i = 0; i < flood; ++i)
            ASSERT_TRUE(others[i % Senders].sendTo(quint16(socket.localPort()), junk));
        for (const QByteArray& d : prefixed)
            ASSERT_TRUE(others[0].sendTo(quint16(socket.localPort()), d));
        for (int i = 0; i < FromPeer; ++i)
            ASSERT_TRUE(peer.send("peer " + QByteArray::number(i)));
    };
    std::vector<QByteArray> refusedSeen;
    socket.setAcceptance([&](const QHostAddress&, quint16 port, QByteArrayView bytes) {
        if (port == peer.port()) return true;
        refusedSeen.emplace_back(bytes.data(), bytes.size());
        return false;
    });
    sendAll();
    ASSERT_TRUE(spinUntil([&] { return arrivals.size() >= std::size_t(FromPeer); }))
        << arrivals.size() << " of " << FromPeer << " arrived";
    Pump::events(3);
    EXPECT_TRUE(peersArrivedInOrder());
    EXPECT_EQ(refusedSeen, std::vector<QByteArray>{prefixed[0]});

    socket.close();
    ASSERT_TRUE(socket.bind(0));
    EXPECT_TRUE(socket.prefilterInForce());
    peer.setTarget(quint16(socket.localPort()));
    arrivals.clear();
    refusedSeen.clear();
    sendAll();
    ASSERT_TRUE(spinUntil([&] { return arrivals.size() >= std::size_t(FromPeer); }));
    Pump::events(3);
    EXPECT_TRUE(peersArrivedInOrder());
    EXPECT_EQ(refusedSeen, std::vector<QByteArray>{prefixed[0]});
}

// A server elsewhere (an address no datagram here comes from), or none yet: the loopback network's
// datagrams are then judged by the prefix alone, whatever their port, and a plug-in's reply still
// reaches the socket. Nothing is ever sent to that address.
TEST_F(UdpSocketTest, PrefilterWithTheServerElsewhereLetsOnlyThePrefixInFromLoopback)
{
    const QHostAddress elsewhere(QStringLiteral("192.0.2.1"));
    for (const QHostAddress& server : {elsewhere, QHostAddress()}) {
        SCOPED_TRACE(server.isNull() ? "no server" : "a server elsewhere");
        arrivals.clear();
        socket.setPrefilter(server, peer.port(), "SERVER");
        ASSERT_TRUE(socket.prefilterInForce());
        const QByteArray reply = DatagramFrame::build("SERVER", "MESSAGE", "from a plug-in");
        const QByteArray sent[] = {"peer 0", reply, DatagramFrame::build("CHAT", "x", "junk"), "SERVE", reply};
        for (const QByteArray& d : sent)
            ASSERT_TRUE(peer.send(d)); // from the server's port, but not from its address
        ASSERT_TRUE(spinUntil([&] { return arrivals.size() >= 2; })) << arrivals.size() << " arrived";
        Pump::events(3);
        ASSERT_EQ(arrivals.size(), 2u);
        EXPECT_EQ(arrivals[0].bytes, reply);
        EXPECT_EQ(arrivals[1].bytes, reply);
    }
}

// The loopback network's gate. Shut, a flood of plug-in replies far larger than the receive buffer
// is dropped by the kernel, unread, and the peer is heard whole. Open, each sender has its budget
// a second: what one sends past it is refused as read and, from then on until the next opening,
// dropped by the kernel, so that a flood far larger than the buffer again leaves the peer whole;
// another sender keeps its own budget, and a new second or a new opening brings a fresh one.
TEST_F(UdpSocketFloodTest, LoopbackShutOrPastItsBudgetIsKeptOutByTheKernel)
{
    struct FixedClock
    {
        FixedClock() { Clock::setForTest(QDateTime(QDate(2024, 5, 6), QTime(14, 0))); }
        ~FixedClock() { Clock::setForTest(QDateTime()); }
    } clock;
    socket.setAcceptance({}); // the gate alone
    socket.setPrefilter(QHostAddress(QHostAddress::LocalHost), peer.port(), "SERVER");
    ASSERT_TRUE(socket.prefilterInForce());
    const quint16 to = quint16(socket.localPort());
    const std::size_t flood = std::size_t(socket.receiveBufferSize()) / 128; // several times what fits
    const QByteArray reply = DatagramFrame::build("SERVER", "MESSAGE1", "forged");
    std::array<UdpPeer, 2> others;
    const auto send = [&](UdpPeer& from, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_TRUE(from.sendTo(to, reply));
    };
    const auto peerLines = [&] {
        for (int i = 0; i < FromPeer; ++i)
            ASSERT_TRUE(peer.send("peer " + QByteArray::number(i)));
    };
    const auto takenFrom = [&](const UdpPeer& other) {
        return std::count_if(arrivals.begin(), arrivals.end(),
                             [&](const Arrival& a) { return a.senderPort == other.port(); });
    };
    // The peer's marker, sent after what went before it, has arrived.
    const auto untilMarker = [&] {
        return peer.send("marker") &&
               spinUntil([&] { return !arrivals.empty() && arrivals.back().bytes == "marker"; });
    };
    const auto heardWhole = [&] {
        if (!spinUntil([&] { return arrivals.size() >= std::size_t(FromPeer); }))
            return ::testing::AssertionFailure() << arrivals.size() << " of " << FromPeer << " arrived";
        Pump::events(3);
        return peersArrivedInOrder();
    };

    socket.setLoopbackOpen(false);
    send(others[0], flood / 2);
    send(others[1], flood / 2);
    peerLines();
    EXPECT_TRUE(heardWhole());
    EXPECT_EQ(socket.refusedCount(), 0u);

    // Open: all sent before the first read, so that the reading finds it waiting.
    arrivals.clear();
    socket.setLoopbackOpen(true);
    constexpr std::size_t Past = 100;
    send(others[0], UdpSocket::LoopbackBudget + Past);
    send(others[1], 10);
    ASSERT_TRUE(untilMarker());
    Pump::events(3);
    EXPECT_EQ(takenFrom(others[0]), std::ptrdiff_t(UdpSocket::LoopbackBudget));
    EXPECT_EQ(takenFrom(others[1]), 10);
    EXPECT_EQ(socket.refusedCount(), Past);

    arrivals.clear();
    send(others[0], flood);
    peerLines();
    EXPECT_TRUE(heardWhole());
    EXPECT_EQ(socket.refusedCount(), Past);

    // The other sender's next second: its budget anew.
    arrivals.clear();
    Clock::advanceForTest(UdpSocket::LoopbackIntervalMs);
    send(others[1], UdpSocket::LoopbackBudget);
    send(others[0], 10);
    ASSERT_TRUE(untilMarker());
    Pump::events(3);
    EXPECT_EQ(takenFrom(others[1]), std::ptrdiff_t(UdpSocket::LoopbackBudget));
    EXPECT_EQ(takenFrom(others[0]), 0);

    // A new opening lets the barred sender in again.
    arrivals.clear();
    socket.setLoopbackOpen(true);
    send(others[0], 10);
    ASSERT_TRUE(untilMarker());
    EXPECT_EQ(takenFrom(others[0]), 10);

    // The port one of the client's own plug-ins sends from has no budget while the gate is open;
    // the gate's shutting forgets it.
    for (const bool reopened : {false, true}) {
        SCOPED_TRACE(reopened ? "after the gate shut and opened again" : "allowed");
        arrivals.clear();
        socket.setLoopbackOpen(true);
        if (!reopened) socket.allowLoopbackPort(quint16(others[1].port()));
        send(others[1], UdpSocket::LoopbackBudget + Past);
        ASSERT_TRUE(untilMarker());
        Pump::events(3);
        EXPECT_EQ(takenFrom(others[1]), std::ptrdiff_t(UdpSocket::LoopbackBudget + (reopened ? 0 : Past)));
        socket.setLoopbackOpen(false);
    }

    // Only the own plug-ins' ports: the kernel drops every other loopback sender, unread.
    arrivals.clear();
    socket.setLoopbackOpen(true);
    socket.allowLoopbackPort(quint16(others[1].port()));
    socket.setLoopbackStrangers(false);
    const std::size_t refused = socket.refusedCount();
    send(others[0], flood);
    send(others[1], 10);
    peerLines();
    ASSERT_TRUE(spinUntil([&] { return takenFrom(others[1]) == 10 && arrivals.size() >= std::size_t(FromPeer) + 10; }));
    Pump::events(3);
    EXPECT_EQ(takenFrom(others[0]), 0);
    EXPECT_EQ(socket.refusedCount(), refused);
}

// A program started while the socket is bound (a plug-in) must not hold its port: the client binds
// it again on the next connect.
TEST(UdpSocketReopen, AProgramStartedMeanwhileDoesNotKeepThePort)
{
    UdpSocket first;
    ASSERT_TRUE(first.bind(0));
    const int port = first.localPort();
    QProcess child; // waits on its input until told to end
    child.start(QStringLiteral("cat"), {});
    ASSERT_TRUE(child.waitForStarted());
    first.close();

    UdpSocket second;
    EXPECT_TRUE(second.bind(port)) << second.lastErrorDescription().toStdString();
    child.closeWriteChannel();
    EXPECT_TRUE(child.waitForFinished());
}

TEST(UdpSocketReopen, ClosedSocketFreesItsPortAndTheNextTakesEveryDatagramWhole)
{
    UdpSocket first;
    ASSERT_TRUE(first.bind(0));
    const int port = first.localPort();
    first.close();

    UdpSocket second;
    ASSERT_TRUE(second.bind(port)) << second.lastErrorDescription().toStdString();
    std::vector<std::pair<QByteArray, QHostAddress>> got;
    QObject::connect(&second, &UdpSocket::dataArrival,
                     [&](const QByteArray& b, const QHostAddress& from, quint16) { got.emplace_back(b, from); });
    UdpPeer peer;
    const QByteArray large(60000, 'x');
    for (const QByteArray& d : {QByteArray("small"), large, QByteArray("last")})
        ASSERT_TRUE(peer.sendTo(quint16(port), d));
    ASSERT_TRUE(spinUntil([&] { return got.size() == 3; }));
    EXPECT_EQ(got[0].first, "small");
    EXPECT_EQ(got[1].first, large);
    EXPECT_EQ(got[2].first, "last");
    for (const auto& g : got)
        EXPECT_EQ(g.second, QHostAddress(QHostAddress::LocalHost));
}

} // namespace
