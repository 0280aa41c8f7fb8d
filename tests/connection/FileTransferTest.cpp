// The transfer class on its own, over 127.0.0.1: paced blocks, the one connection of the
// listener, the stop at the offered size and every kind of ending.

#include "connection/FileTransfer.h"

#include "support/CutShortTransfer.h"
#include "support/FileSizeLimit.h"
#include "support/FreePorts.h"
#include "support/Pump.h"
#include "support/TestBytes.h"

#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <memory>
#include <netinet/in.h>
#include <numeric>
#include <optional>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// A receiver of the test's own on plain sockets, with no buffer of Qt's between: it reads what
// it is told and closes in order (its FIN, never a reset) while bytes still wait unread.
class OrderlyReceiver
{
public:
    ~OrderlyReceiver()
    {
        for (int fd : {listener_, socket_})
            if (fd >= 0) ::close(fd);
    }
    // Listens on 127.0.0.1 with a receive buffer set before the connection, so that its window
    // is that small from the start.
    bool listen(int receiveBuffer)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (listener_ < 0) return false;
        if (::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer) != 0)
            return false;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        auto* any = reinterpret_cast<sockaddr*>(&address);
        if (::bind(listener_, any, sizeof address) != 0 || ::listen(listener_, 1) != 0) return false;
        socklen_t length = sizeof address;
        if (::getsockname(listener_, any, &length) != 0) return false;
        port_ = ntohs(address.sin_port);
        return true;
    }
    quint16 port() const { return port_; }
    bool accept()
    {
        if (socket_ < 0) socket_ = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        return socket_ >= 0;
    }
    // Reads what has arrived, up to upTo bytes in all; the bytes read so far.
    qint64 read(qint64 upTo)
    {
        char buffer[4096];
        while (got_ < upTo) {
            const ssize_t n =
                ::recv(socket_, buffer, size_t(std::min<qint64>(sizeof buffer, upTo - got_)), 0);
            if (n <= 0) break;
            got_ += n;
        }
        return got_;
    }
    qint64 got() const { return got_; }
    // Sends the FIN and keeps the socket: a close with bytes unread would reset the connection.
    void closeInOrder() { ::shutdown(socket_, SHUT_WR); }

private:
    int listener_ = -1;
    int socket_ = -1;
    quint16 port_ = 0;
    qint64 got_ = 0;
};

class FileTransferTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override { FileTransfer::setSocketBuffersForTest(0); }

    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    void record(FileTransfer& t)
    {
        QObject::connect(&t, &FileTransfer::ended, [this](const FileTransfer::Result& r) { results.push_back(r); });
        QObject::connect(&t, &FileTransfer::wrote, [this](qint64 n) { writes.push_back(n); });
    }
    // A receiving transfer listening on 127.0.0.1 at port.
    void listenOn(FileTransfer& receiver, const QString& target, qint64 size)
    {
        record(receiver);
        for (int attempt = 0; attempt < 20 && !receiver.isListening(); ++attempt) {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0)) continue;
            port = probe.serverPort();
            probe.close();
            receiver.listen(QHostAddress::LocalHost, port, target, size);
        }
        EXPECT_TRUE(receiver.isListening());
    }
    // A receiving transfer listening on 127.0.0.1 and a test socket connected to it.
    std::unique_ptr<QTcpSocket> connectTo(FileTransfer& receiver, const QString& target, qint64 size)
    {
        listenOn(receiver, target, size);
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(Pump::waitFor([&] { return receiver.everConnected(); })); // taken; it may have ended since
        return s;
    }

    // The client's own sender and receiver, with what each reported at its end.
    struct EndedPair
    {
        FileTransfer receiver;
        FileTransfer sender;
        std::vector<FileTransfer::Result> sent;
        std::vector<FileTransfer::Result> received;
        EndedPair()
        {
            QObject::connect(&sender, &FileTransfer::ended, [this](const FileTransfer::Result& r) { sent.push_back(r); });
            QObject::connect(&receiver, &FileTransfer::ended,
                             [this](const FileTransfer::Result& r) { received.push_back(r); });
        }
    };

    // A file that one side stops part of the way, over connections with pinned buffers.
    static constexpr qint64 BigSize = CutShortTransfer::FileSize;
    QString writeBig(const QString& name)
    {
        FileTransfer::setSocketBuffersForTest(CutShortTransfer::SocketBuffer);
        return write(name, CutShortTransfer::fileBytes());
    }

    // The sender sends the big file to a peer of the test's, whose end of the connection,
    // with its buffers pinned, is returned.
    std::unique_ptr<QTcpSocket> sendBigTo(QTcpServer& peer, FileTransfer& sender)
    {
        const QString path = writeBig(QStringLiteral("big.bin"));
        if (!peer.listen(QHostAddress::LocalHost, 0)) return nullptr;
        record(sender);
        QObject::connect(&sender, &FileTransfer::connected, [&sender, path] { sender.send(path, BigSize); });
        sender.connectTo(QHostAddress::LocalHost, peer.serverPort());
        if (!Pump::waitFor([&] { return peer.hasPendingConnections(); })) return nullptr;
        std::unique_ptr<QTcpSocket> in(peer.nextPendingConnection());
        CutShortTransfer::pinPeer(*in);
        return in;
    }

    QTemporaryDir dir;
    quint16 port = 0;
    std::vector<FileTransfer::Result> results;
    std::vector<qint64> writes;
};

} // namespace

// The file goes cut into blocks of BlockSize, as many whole ones in one write as the queue has
// room for: a write per block would cost the sender most of its time on a fast link.
TEST_F(FileTransferTest, SendsTheOfferedSizeInWritesOfWholeBlocks)
{
    struct Case
    {
        qint64 size;
        qint64 mostWrites;
    };
    const Case cases[] = {{5000, 1}, {4096, 1}, {0, 0}, {1, 1}, {(1 << 20) + 5, 128}};
    for (const Case& c : cases) {
        results.clear();
        writes.clear();
        const QByteArray bytes = randomBytes(c.size);
        const QString path = write(QStringLiteral("out.bin"), bytes);
        QTcpServer peer;
        ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
        FileTransfer sender;
        record(sender);
        bool allSent = false;
        QObject::connect(&sender, &FileTransfer::allSent, [&] { allSent = true; });
        QObject::connect(&sender, &FileTransfer::connected, [&] { sender.send(path, c.size); });
        sender.connectTo(QHostAddress::LocalHost, peer.serverPort());
        ASSERT_TRUE(Pump::waitFor([&] { return peer.hasPendingConnections(); }));
        std::unique_ptr<QTcpSocket> in(peer.nextPendingConnection());
        QByteArray got;
        ASSERT_TRUE(Pump::waitFor([&] {
            got += in->readAll();
            return allSent && got.size() >= c.size;
        }));
        EXPECT_TRUE(results.empty()) << "the sender waits for the receiver's close";
        in->close();
        ASSERT_TRUE(Pump::waitFor([&] { return !results.empty(); }));
        EXPECT_EQ(got, bytes) << c.size;
        ASSERT_FALSE(writes.size() > size_t(c.mostWrites)) << c.size << ": " << writes.size() << " writes";
        EXPECT_EQ(std::accumulate(writes.begin(), writes.end(), qint64(0)), c.size);
        for (size_t i = 0; i + 1 < writes.size(); ++i)
            EXPECT_EQ(writes[i] % FileTransfer::BlockSize, 0) << c.size << ", write " << i;
        EXPECT_EQ(results[0].outcome, FileTransfer::Outcome::Complete) << c.size;
        EXPECT_EQ(results.size(), 1u);
    }
}

TEST_F(FileTransferTest, TheQueueStaysBelowItsBoundWhileTheReaderIsSlow)
{
    const qint64 size = 1 << 20;
    const QString path = write(QStringLiteral("big.bin"), randomBytes(size));
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
    FileTransfer::setSocketBuffersForTest(CutShortTransfer::SocketBuffer); // less than the file in flight
    FileTransfer sender;
    record(sender);
    QObject::connect(&sender, &FileTransfer::connected, [&] { sender.send(path, size); });
    sender.connectTo(QHostAddress::LocalHost, peer.serverPort());
    ASSERT_TRUE(Pump::waitFor([&] { return peer.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> in(peer.nextPendingConnection());
    CutShortTransfer::pinPeer(*in);
    Pump::events(20); // nothing read yet: the kernel's buffers fill, the queue must not
    EXPECT_LT(sender.count(), size);
    qint64 got = 0;
    ASSERT_TRUE(Pump::waitFor([&] {
        got += in->readAll().size();
        return got >= size;
    }, 10000));
    EXPECT_LE(sender.maxQueued(), FileTransfer::QueueLimit + FileTransfer::BlockSize - 1);
    EXPECT_GT(sender.maxQueued(), 0);
}

TEST_F(FileTransferTest, ASourceThatHasBecomeShorterFails)
{
    const QString path = write(QStringLiteral("short.bin"), randomBytes(3000));
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
    FileTransfer sender;
    record(sender);
    QObject::connect(&sender, &FileTransfer::connected, [&] { sender.send(path, 5000); });
    sender.connectTo(QHostAddress::LocalHost, peer.serverPort());
    ASSERT_TRUE(Pump::waitFor([&] { return !results.empty(); }));
    EXPECT_EQ(results[0].outcome, FileTransfer::Outcome::Failed);
    EXPECT_EQ(results[0].failure, FileTransfer::Failure::Source);
    EXPECT_EQ(results[0].done, 2048);
}

TEST_F(FileTransferTest, AConnectionRefusedIsAnErrorStateNotAnEnding)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    FileTransfer sender;
    record(sender);
    sender.connectTo(QHostAddress::LocalHost, closedPort);
    ASSERT_TRUE(Pump::waitFor([&] { return sender.state() == FileTransfer::Error; }));
    EXPECT_FALSE(sender.everConnected());
    EXPECT_TRUE(results.empty());
}

TEST_F(FileTransferTest, ReceiverStopsAtTheOfferedSizeAndTakesOneConnection)
{
    const QString target = dir.filePath(QStringLiteral("in.bin"));
    FileTransfer receiver;
    auto s = connectTo(receiver, target, 5000);
    EXPECT_FALSE(receiver.isListening());
    QTcpSocket second;
    second.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(Pump::waitFor([&] { return second.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(second.error(), QAbstractSocket::ConnectionRefusedError);

    const QByteArray bytes = randomBytes(6000);
    s->write(bytes.left(1));
    ASSERT_TRUE(Pump::waitFor([&] { return receiver.count() == 1; }));
    s->write(bytes.mid(1));
    ASSERT_TRUE(Pump::waitFor([&] { return !results.empty(); }));
    Pump::events(10);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].outcome, FileTransfer::Outcome::Complete);
    EXPECT_EQ(readWholeFile(target), bytes.left(5000));
}

// A file past 40 MB comes byte-exact from the client's own sender, whose paced blocks arrive a
// few at a time, and from a peer that writes it whole with more behind it, so that one arrival
// holds many of the receiver's pieces and the last one runs past the offered size.
TEST_F(FileTransferTest, AFilePast40MegabytesArrivesByteExact)
{
    constexpr qint64 Size = (42 << 20) + 777; // 44 MB, its last piece and block partial
    const QByteArray bytes = randomBytes(Size + 3 * FileTransfer::ReadPiece + 123);
    const QByteArrayView want = QByteArrayView(bytes).first(Size);
    const QString source = write(QStringLiteral("big.bin"), bytes); // the sender offers its start
    const QString target = dir.filePath(QStringLiteral("in.bin"));
    for (const bool paced : {true, false}) {
        SCOPED_TRACE(paced ? "the client's sender" : "a peer writing the file whole");
        results.clear();
        QFile::remove(target);
        FileTransfer receiver;
        qint64 shown = 0;
        qint64 largestArrival = 0;
        QObject::connect(&receiver, &FileTransfer::progress, [&](qint64 n) {
            largestArrival = std::max(largestArrival, n - shown);
            shown = n;
        });
        FileTransfer sender;
        std::vector<FileTransfer::Result> sent;
        std::unique_ptr<QTcpSocket> peer;
        if (paced) {
            listenOn(receiver, target, Size);
            QObject::connect(&receiver, &FileTransfer::ended, [&] { receiver.close(); }); // the sender ends
            QObject::connect(&sender, &FileTransfer::ended,
                             [&](const FileTransfer::Result& r) { sent.push_back(r); });
            QObject::connect(&sender, &FileTransfer::connected, [&] { sender.send(source, Size); });
            sender.connectTo(QHostAddress::LocalHost, port);
        } else {
            peer = connectTo(receiver, target, Size);
            peer->write(bytes);
        }
        // At full speed: a wait that sleeps between turns would take the file at a few MB/s. The
        // deadline only ends a hang, far beyond the 12 s the test has taken in a full parallel run.
        QEventLoop loop;
        const auto ended = [&] { return !results.empty() && (!paced || !sent.empty()); };
        for (FileTransfer* side : {&receiver, &sender})
            QObject::connect(side, &FileTransfer::ended, &loop, [&] {
                if (ended()) loop.quit();
            });
        ASSERT_TRUE(Pump::nested(loop, 60000));
        Pump::events(5);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].outcome, FileTransfer::Outcome::Complete);
        EXPECT_EQ(results[0].done, Size);
        EXPECT_EQ(shown, Size);
        if (paced) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].outcome, FileTransfer::Outcome::Complete);
            EXPECT_EQ(sent[0].done, Size);
        } else {
            EXPECT_GT(largestArrival, FileTransfer::ReadPiece) << "no arrival held more than one piece";
        }
        const QByteArray got = readWholeFile(target);
        EXPECT_EQ(got.size(), Size);
        EXPECT_EQ(firstDifference(got, want), -1);
    }
}

TEST_F(FileTransferTest, ReceiverReportsACloseBeforeTheEndAsCutShort)
{
    const QString target = dir.filePath(QStringLiteral("in.bin"));
    FileTransfer receiver;
    auto s = connectTo(receiver, target, 5000);
    s->write(randomBytes(2000));
    ASSERT_TRUE(Pump::waitFor([&] { return receiver.count() == 2000; }));
    s->close();
    ASSERT_TRUE(Pump::waitFor([&] { return !results.empty(); }));
    EXPECT_EQ(results[0].outcome, FileTransfer::Outcome::CutShort);
    EXPECT_EQ(results[0].done, 2000);
    EXPECT_EQ(results[0].size, 5000);
    EXPECT_EQ(readWholeFile(target).size(), 2000); // the partial file stays
}

TEST_F(FileTransferTest, AnEmptyOfferCompletesWhenTheConnectionIsTaken)
{
    const QString target = write(QStringLiteral("old.bin"), "old contents");
    FileTransfer receiver;
    auto s = connectTo(receiver, target, 0);
    ASSERT_TRUE(Pump::waitFor([&] { return !results.empty(); }));
    EXPECT_EQ(results[0].outcome, FileTransfer::Outcome::Complete);
    EXPECT_EQ(readWholeFile(target), QByteArray());
}

TEST_F(FileTransferTest, ATargetThatCannotBeCreatedFails)
{
    FileTransfer receiver;
    auto s = connectTo(receiver, dir.filePath(QStringLiteral("no/such/folder/x")), 10);
    ASSERT_TRUE(Pump::waitFor([&] { return !results.empty(); }));
    EXPECT_EQ(results[0].outcome, FileTransfer::Outcome::Failed);
    EXPECT_EQ(results[0].failure, FileTransfer::Failure::Target);
    EXPECT_FALSE(results[0].reason.isEmpty());
}

// A target that takes no more bytes, as on a full disk, fails the transfer with the system's
// reason for the write that failed, a piece cut short included: the receiver resets the
// connection at once, before it reports, and the file keeps what was stored. The limit falls
// after some pieces, and inside the first.
TEST_F(FileTransferTest, ATargetThatTakesNoMoreBytesFailsWithTheReasonAndResets)
{
    const QString target = dir.filePath(QStringLiteral("in.bin"));
    const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
    const std::pair<qint64, rlim_t> cases[] = {{4 * FileTransfer::ReadPiece + 5, 2 * FileTransfer::ReadPiece + 100},
                                               {5000, 1024}};
    for (const auto& [size, limitBytes] : cases) {
        SCOPED_TRACE(size);
        results.clear();
        QFile::remove(target);
        FileTransfer receiver;
        auto s = connectTo(receiver, target, size);
        bool closed = false;
        bool reset = false;
        QObject::connect(&receiver, &FileTransfer::ended, [&] {
            closed = receiver.state() == FileTransfer::Closed;
            reset = CutShortTransfer::resetArrives(*s);
        });
        {
            const FileSizeLimit limit(limitBytes);
            ASSERT_TRUE(limit.held());
            s->write(randomBytes(size));
            ASSERT_TRUE(Pump::waitFor([&] { return !results.empty(); }));
        }
        Pump::events(5);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].outcome, FileTransfer::Outcome::Failed);
        EXPECT_EQ(results[0].failure, FileTransfer::Failure::Target);
        EXPECT_EQ(results[0].reason.toStdString(), tooLarge.toStdString());
        EXPECT_TRUE(closed) << "the receiver still holds the connection as it reports";
        EXPECT_TRUE(reset) << "the sender was not sent a reset";
        EXPECT_EQ(results[0].done, qint64(limitBytes));
        EXPECT_EQ(readWholeFile(target).size(), qint64(limitBytes));
    }
}

// The client's own sender and receiver, the receiver's target taking no more halfway: the
// sender is cut short, while it still sends a file larger than the buffers, and also where the
// whole file had left it, into the buffers, before the receiver stopped.
TEST_F(FileTransferTest, ASenderWhoseReceiverCannotStoreTheFileIsCutShort)
{
    const QString target = dir.filePath(QStringLiteral("in.bin"));
    for (const CutShortTransfer::StopCase& c : CutShortTransfer::StopCases) {
        SCOPED_TRACE(c.name);
        FileTransfer::setSocketBuffersForTest(CutShortTransfer::SocketBuffer);
        const QString path = write(QStringLiteral("out.bin"), randomBytes(c.size));
        QFile::remove(target);
        EndedPair pair;
        auto& [receiver, sender, sent, received] = pair;
        port = freeTcpPort();
        ASSERT_TRUE(receiver.listen(QHostAddress::LocalHost, port, target, c.size));
        bool allLeft = false; // the sender's bytes all out of its own queue as the receiver stops
        bool reset = false;
        QObject::connect(&receiver, &FileTransfer::ended, [&] {
            const auto* out = sender.findChild<QTcpSocket*>();
            if (!out) return;
            allLeft = sender.count() == c.size && out->bytesToWrite() == 0;
            reset = CutShortTransfer::resetArrives(*out);
        });
        QObject::connect(&sender, &FileTransfer::connected, [&] { sender.send(path, c.size); });
        {
            const FileSizeLimit limit(c.limit);
            ASSERT_TRUE(limit.held());
            sender.connectTo(QHostAddress::LocalHost, port);
            ASSERT_TRUE(Pump::waitFor([&] { return !sent.empty() && !received.empty(); }, 10000));
        }
        Pump::events(5);
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].failure, FileTransfer::Failure::Target);
        EXPECT_EQ(received[0].done, qint64(c.limit));
        EXPECT_TRUE(reset);
        EXPECT_EQ(allLeft, c.size < BigSize);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].outcome, FileTransfer::Outcome::CutShort);
        EXPECT_GE(sent[0].done, received[0].done);
        EXPECT_LE(sent[0].done, c.size);
        if (c.size == BigSize) {
            EXPECT_LT(sent[0].done, BigSize);
        }
        EXPECT_EQ(sent[0].size, c.size);
    }
}

TEST_F(FileTransferTest, AListenerThatCannotOpenTellsWhy)
{
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    FileTransfer receiver;
    EXPECT_FALSE(receiver.listen(QHostAddress::LocalHost, holder.serverPort(), dir.filePath("x"), 1));
    EXPECT_FALSE(receiver.error().isEmpty());
    EXPECT_EQ(FileTransfer::port(), 27101);
}

TEST_F(FileTransferTest, ASenderWhoseReceiverClosesMidwayIsCutShort)
{
    QTcpServer peer;
    FileTransfer sender;
    const auto in = sendBigTo(peer, sender);
    ASSERT_TRUE(in);
    qint64 got = 0;
    ASSERT_TRUE(Pump::waitFor([&] {
        got += in->readAll().size();
        return got >= CutShortTransfer::CutAfter;
    }));
    in->close(); // stops reading, part of the file still to come
    ASSERT_TRUE(Pump::waitFor([&] { return !results.empty(); }, 10000));
    Pump::events(5);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].outcome, FileTransfer::Outcome::CutShort);
    EXPECT_LT(results[0].done, BigSize);
    EXPECT_GE(results[0].done, got);
    EXPECT_EQ(results[0].size, BigSize);
}

// Every byte handed to the socket is not every byte sent: what still waits in the sender's own
// queue when the receiver resets never leaves, and the sender must say so.
TEST_F(FileTransferTest, ASenderWhoseReceiverClosesWithTheLastBlocksStillQueuedIsCutShort)
{
    QTcpServer peer;
    FileTransfer sender;
    const auto in = sendBigTo(peer, sender);
    ASSERT_TRUE(in);
    const auto reset = CutShortTransfer::resetAtAllSent(sender, *in);
    ASSERT_TRUE(Pump::waitFor(
        [&] {
            if (!reset->done) in->readAll(); // the receiver keeps up until the end
            return reset->done;
        },
        10000));
    ASSERT_TRUE(reset->seen);
    ASSERT_GT(reset->queued, 0);
    EXPECT_EQ(sender.count(), BigSize); // all handed over
    ASSERT_TRUE(Pump::waitFor([&] { return !results.empty(); }, 5000));
    Pump::events(5);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].outcome, FileTransfer::Outcome::CutShort);
    EXPECT_EQ(results[0].done, BigSize - reset->queued); // what the kernel took, no more
    EXPECT_EQ(results[0].size, BigSize);
}

// The receiver takes the first part of the file and closes in order, its receive buffer full:
// no reset comes, every byte has left the sender's own queue, but the sender's system still
// holds the last of them, never acknowledged. That is no complete transfer.
TEST_F(FileTransferTest, ASenderWhoseReceiverClosesInOrderBeforeAcknowledgingAllIsCutShort)
{
    constexpr qint64 Size = (128 << 10) + 777;
    constexpr qint64 ReadFirst = 32 << 10;
    constexpr int ReceiveBuffer = 16 << 10;           // the kernel keeps up to twice this
    FileTransfer::setSocketBuffersForTest(128 << 10); // the sender's system can take the rest
    const QString path = write(QStringLiteral("out.bin"), randomBytes(Size));
    OrderlyReceiver in;
    ASSERT_TRUE(in.listen(ReceiveBuffer));
    FileTransfer sender;
    record(sender);
    QObject::connect(&sender, &FileTransfer::connected, [&] { sender.send(path, Size); });
    sender.connectTo(QHostAddress::LocalHost, in.port());
    ASSERT_TRUE(Pump::waitFor([&] { return in.accept(); }));
    ASSERT_TRUE(Pump::waitFor([&] { return in.read(ReadFirst) >= ReadFirst; }, 10000));

    // Reading no more: what the receiver's buffer cannot take stays in the sender's system.
    const auto* out = sender.findChild<QTcpSocket*>();
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(Pump::waitFor([&] { return sender.count() == Size && out->bytesToWrite() == 0; }, 10000));
    int unacknowledged = 0;
    ASSERT_EQ(::ioctl(int(out->socketDescriptor()), SIOCOUTQ, &unacknowledged), 0);
    ASSERT_GT(unacknowledged, 0);
    EXPECT_TRUE(results.empty());

    in.closeInOrder();
    ASSERT_TRUE(Pump::waitFor([&] { return !results.empty(); }, 5000));
    Pump::events(5);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].outcome, FileTransfer::Outcome::CutShort);
    EXPECT_GE(results[0].done, in.got());
    EXPECT_LT(results[0].done, Size); // what the receiver's system took, no more
    EXPECT_EQ(results[0].size, Size);
}

// Either side cancels during a running transfer: it reports Cancelled and nothing else, and the
// other side, another client's transfer, ends cut short.
TEST_F(FileTransferTest, ACancelDuringTheTransferCutsTheOtherSideShort)
{
    for (const bool senderCancels : {true, false}) {
        SCOPED_TRACE(senderCancels ? "the sender cancels" : "the receiver cancels");
        const QString path = writeBig(QStringLiteral("big.bin"));
        const QString target = dir.filePath(QStringLiteral("in.bin"));
        QFile::remove(target);
        EndedPair pair;
        auto& [receiver, sender, sent, received] = pair;
        port = freeTcpPort();
        ASSERT_TRUE(receiver.listen(QHostAddress::LocalHost, port, target, BigSize));

        FileTransfer& canceller = senderCancels ? sender : receiver;
        QObject::connect(&canceller, &FileTransfer::progress, [&](qint64 n) {
            if (n >= CutShortTransfer::CutAfter) canceller.cancel();
        });
        QObject::connect(&sender, &FileTransfer::connected, [&] { sender.send(path, BigSize); });
        sender.connectTo(QHostAddress::LocalHost, port);
        ASSERT_TRUE(Pump::waitFor([&] { return !sent.empty() && !received.empty(); }, 10000));
        Pump::events(5);
        ASSERT_EQ(sent.size(), 1u);
        ASSERT_EQ(received.size(), 1u);
        const FileTransfer::Result& mine = senderCancels ? sent[0] : received[0];
        const FileTransfer::Result& theirs = senderCancels ? received[0] : sent[0];
        EXPECT_EQ(mine.outcome, FileTransfer::Outcome::Cancelled);
        EXPECT_EQ(theirs.outcome, FileTransfer::Outcome::CutShort);
        EXPECT_LT(theirs.done, BigSize);
        EXPECT_EQ(canceller.state(), FileTransfer::Closed);
        EXPECT_EQ(readWholeFile(target).size(), received[0].done); // the partial file stays
    }
}
