// file_transfer [megabytes ...]: random bytes sent by one transfer to a receiving one over
// 127.0.0.1 on a free port, both on this thread's event loop, once for each size given (16, 64,
// 256 and 512 MB unless given); then the largest size once more between a plain pair of sockets
// on the same loopback: a sender that hands its socket the same stream (blocks of 2048 bytes,
// never more than 64 KiB queued) and a receiver that reads what arrived and writes it to a file.
// Each size offers the first bytes of one source file. Checks that every received file is
// byte-exact and that the sender never queued more than 64 KiB + 2047 bytes; reports each rate,
// the receiver's largest arrival, and two ratios: the largest file's rate to the smallest's (goal
// >= 0.8: a byte costs the same in any file) and the largest file's to the plain pair's (goal
// >= 0.5). Exits 1 on any failure or a goal not met.

#include "connection/FileTransfer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double GoalBySize = 0.8;
constexpr double GoalByPlain = 0.5;

bool writeRandomFile(const QString& path, qint64 size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    QRandomGenerator random = QRandomGenerator::securelySeeded();
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (qint64 left = size; left > 0;) {
        const qint64 n = std::min<qint64>(left, piece.size());
        random.fillRange(reinterpret_cast<quint32*>(piece.data()), piece.size() / 4);
        if (f.write(piece.constData(), n) != n) return false;
        left -= n;
    }
    return true;
}

// The target holds exactly the source's first size bytes.
bool samePrefix(const QString& source, const QString& target, qint64 size)
{
    QFile a(source);
    QFile b(target);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || b.size() != size) return false;
    for (qint64 left = size; left > 0;) {
        const qint64 n = std::min<qint64>(left, 1 << 20);
        const QByteArray x = a.read(n);
        if (x.size() != n || x != b.read(n)) return false;
        left -= n;
    }
    return true;
}

quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

const char* outcomeName(FileTransfer::Outcome o)
{
    switch (o) {
    case FileTransfer::Outcome::Complete:
        return "complete";
    case FileTransfer::Outcome::Cancelled:
        return "cancelled";
    case FileTransfer::Outcome::CutShort:
        return "cut short";
    case FileTransfer::Outcome::Failed:
        return "failed";
    }
    return "?";
}

struct Run
{
    qint64 size = 0;
    bool ok = false;
    double seconds = 0;
    qint64 maxQueued = 0;
    qint64 largestArrival = 0;
    double rate() const { return seconds > 0 ? size / 1e6 / seconds : 0.0; }
};

// Runs loop until it is quit, or fails the run when it takes longer than any sound transfer may.
void runWithDeadline(QEventLoop& loop, qint64 size, bool& ok)
{
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        std::fprintf(stderr, "timed out\n");
        ok = false;
        loop.quit();
    });
    deadline.start(int(std::max<qint64>(120000, size / 1000))); // 1 MB/s at the least
    loop.exec();
}

// The client's transfer, sending side and receiving side, from the sender's connection until the
// receiver holds the whole file.
Run transfer(const QString& source, const QString& target, qint64 size)
{
    Run run{size};
    FileTransfer receiver;
    FileTransfer sender;
    quint16 port = 0;
    for (int attempt = 0; attempt < 20 && !receiver.isListening(); ++attempt) {
        port = freePort();
        if (port) receiver.listen(QHostAddress::LocalHost, port, target, size);
    }
    if (!receiver.isListening()) {
        std::fprintf(stderr, "cannot listen: %s\n", qPrintable(receiver.error()));
        return run;
    }

    QEventLoop loop;
    int endings = 0;
    bool ok = true;
    QElapsedTimer clock;
    qint64 receivedAt = 0;
    qint64 lastCount = 0;
    auto ended = [&](const char* side, const FileTransfer::Result& r) {
        if (r.outcome != FileTransfer::Outcome::Complete) {
            std::fprintf(stderr, "%s: %s after %lld of %lld bytes %s\n", side, outcomeName(r.outcome),
                         static_cast<long long>(r.done), static_cast<long long>(r.size),
                         qPrintable(r.reason));
            ok = false;
        }
        if (++endings == 2 || !ok) loop.quit();
    };
    QObject::connect(&receiver, &FileTransfer::progress, [&](qint64 count) {
        run.largestArrival = std::max(run.largestArrival, count - lastCount);
        lastCount = count;
    });
    QObject::connect(&receiver, &FileTransfer::ended, [&](const FileTransfer::Result& r) {
        receivedAt = clock.nsecsElapsed();
        receiver.close(); // the sender takes the close as the end
        ended("receiver", r);
    });
    QObject::connect(&sender, &FileTransfer::ended,
                     [&](const FileTransfer::Result& r) { ended("sender", r); });
    QObject::connect(&sender, &FileTransfer::connected, [&] {
        clock.start();
        if (!sender.send(source, size)) {
            ok = false;
            loop.quit();
        }
    });
    sender.connectTo(QHostAddress::LocalHost, port);
    runWithDeadline(loop, size, ok);

    const qint64 bound = FileTransfer::QueueLimit + FileTransfer::BlockSize - 1;
    run.seconds = receivedAt / 1e9;
    run.maxQueued = sender.maxQueued();
    run.ok = ok && samePrefix(source, target, size) && run.maxQueued <= bound;
    return run;
}

// The same stream between two plain sockets: the floor of what this loopback and file system
// allow for it.
Run plainPair(const QString& source, const QString& target, qint64 size)
{
    Run run{size};
    QTcpServer listener;
    if (!listener.listen(QHostAddress::LocalHost, 0)) return run;
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return run;

    QEventLoop loop;
    bool ok = true;
    QElapsedTimer clock;
    qint64 sent = 0;
    qint64 received = 0;
    QTcpSocket sender;
    QTcpSocket* receiver = nullptr;
    auto pump = [&] {
        while (sent < size && sender.bytesToWrite() < FileTransfer::QueueLimit) {
            const QByteArray block = in.read(std::min(FileTransfer::BlockSize, size - sent));
            if (block.isEmpty() || sender.write(block) != block.size()) {
                ok = false;
                loop.quit();
                return;
            }
            sent += block.size();
            run.maxQueued = std::max(run.maxQueued, sender.bytesToWrite());
        }
    };
    auto take = [&] {
        const QByteArray bytes = receiver->readAll();
        if (out.write(bytes) != bytes.size()) {
            ok = false;
            loop.quit();
            return;
        }
        received += bytes.size();
        run.largestArrival = std::max<qint64>(run.largestArrival, bytes.size());
        if (received < size) return;
        out.close();
        run.seconds = clock.nsecsElapsed() / 1e9;
        loop.quit();
    };
    QObject::connect(&listener, &QTcpServer::newConnection, [&] {
        receiver = listener.nextPendingConnection();
        QObject::connect(receiver, &QTcpSocket::readyRead, take);
    });
    QObject::connect(&sender, &QTcpSocket::connected, [&] {
        clock.start();
        pump();
    });
    QObject::connect(&sender, &QTcpSocket::bytesWritten, pump);
    sender.connectToHost(QHostAddress::LocalHost, listener.serverPort());
    runWithDeadline(loop, size, ok);
    if (out.isOpen()) out.close();
    run.ok = ok && received == size && samePrefix(source, target, size);
    return run;
}

void report(const char* name, const Run& run)
{
    std::printf("%-13s %4lld MB in %7.3f s, %7.1f MB/s, byte-exact %s, largest arrival %7lld bytes, sender's "
                "largest queue %lld bytes (bound %lld)\n",
                name, static_cast<long long>(run.size / 1000000), run.seconds, run.rate(),
                run.ok ? "yes" : "NO", static_cast<long long>(run.largestArrival),
                static_cast<long long>(run.maxQueued),
                static_cast<long long>(FileTransfer::QueueLimit + FileTransfer::BlockSize - 1));
}

bool ratio(const char* name, double value, double goal)
{
    const bool met = value >= goal;
    std::printf("%s: %.2f (goal >= %.1f) %s\n", name, value, goal, met ? "met" : "NOT MET");
    return met;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<qint64> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(QByteArray(argv[i]).toLongLong() * 1000 * 1000);
    if (sizes.empty()) sizes = {16'000'000, 64'000'000, 256'000'000, 512'000'000};
    if (std::any_of(sizes.begin(), sizes.end(), [](qint64 s) { return s <= 0; })) return 1;
    std::sort(sizes.begin(), sizes.end());

    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    const QString source = dir.filePath(QStringLiteral("source.bin"));
    const QString target = dir.filePath(QStringLiteral("target.bin"));
    if (!writeRandomFile(source, sizes.back())) return 1;

    bool ok = true;
    std::vector<Run> runs;
    for (const qint64 size : sizes) {
        runs.push_back(transfer(source, target, size));
        QFile::remove(target); // the next run starts without the last one's pages to write back
        report("file_transfer", runs.back());
        ok = ok && runs.back().ok;
    }
    const Run plain = plainPair(source, target, sizes.back());
    QFile::remove(target);
    report("plain pair", plain);
    ok = ok && plain.ok;
    if (!ok) return 1;

    const double bySize = runs.front().rate() > 0 ? runs.back().rate() / runs.front().rate() : 0.0;
    const double byPlain = plain.rate() > 0 ? runs.back().rate() / plain.rate() : 0.0;
    const bool met = ratio("largest / smallest file", bySize, GoalBySize) &
                     ratio("largest file / plain pair", byPlain, GoalByPlain);
    return met ? 0 : 1;
}
