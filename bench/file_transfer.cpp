// file_transfer [megabytes]: random bytes (100 MB unless given) sent by one transfer to a
// receiving one over 127.0.0.1 on a free port, both on this thread's event loop. Checks that the
// received file is byte-exact and that the sender never queued more than 64 KiB + 2047 bytes;
// reports the rate and the sender's largest queue. Exits 1 on any failure.

#include "connection/FileTransfer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

// The file in 1 MiB pieces of random bytes; returns its hash.
QByteArray writeRandomFile(const QString& path, qint64 size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (qint64 left = size; left > 0;) {
        const qint64 n = std::min<qint64>(left, piece.size());
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(piece.data()), piece.size() / 4);
        f.write(piece.constData(), n);
        hash.addData(QByteArrayView(piece.constData(), n));
        left -= n;
    }
    return hash.result();
}

QByteArray hashOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result();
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100;
    const qint64 size = megabytes * 1000 * 1000;
    QTemporaryDir dir;
    if (!dir.isValid() || size <= 0) return 1;
    const QString source = dir.filePath(QStringLiteral("source.bin"));
    const QString target = dir.filePath(QStringLiteral("target.bin"));
    const QByteArray want = writeRandomFile(source, size);
    if (want.isEmpty()) return 1;

    FileTransfer receiver;
    FileTransfer sender;
    quint16 port = 0;
    for (int attempt = 0; attempt < 20 && !receiver.isListening(); ++attempt) {
        port = freePort();
        if (port) receiver.listen(QHostAddress::LocalHost, port, target, size);
    }
    if (!receiver.isListening()) {
        std::fprintf(stderr, "cannot listen: %s\n", qPrintable(receiver.error()));
        return 1;
    }

    int endings = 0;
    bool ok = true;
    QElapsedTimer clock;
    qint64 receivedAt = 0;
    auto ended = [&](const char* side, const FileTransfer::Result& r) {
        if (r.outcome != FileTransfer::Outcome::Complete) {
            std::fprintf(stderr, "%s: %s after %lld of %lld bytes %s\n", side, outcomeName(r.outcome),
                         static_cast<long long>(r.done), static_cast<long long>(r.size), qPrintable(r.reason));
            ok = false;
        }
        if (++endings == 2 || !ok) app.quit();
    };
    QObject::connect(&receiver, &FileTransfer::ended, [&](const FileTransfer::Result& r) {
        receivedAt = clock.nsecsElapsed();
        receiver.close(); // the sender takes the close as the end
        ended("receiver", r);
    });
    QObject::connect(&sender, &FileTransfer::ended, [&](const FileTransfer::Result& r) { ended("sender", r); });
    QObject::connect(&sender, &FileTransfer::connected, [&] {
        clock.start();
        if (!sender.send(source, size)) app.quit();
    });
    QTimer::singleShot(120000, &app, [&] {
        std::fprintf(stderr, "timed out\n");
        ok = false;
        app.quit();
    });
    sender.connectTo(QHostAddress::LocalHost, port);
    app.exec();

    const bool exact = ok && hashOf(target) == want && QFile(target).size() == size;
    const qint64 bound = FileTransfer::QueueLimit + FileTransfer::BlockSize - 1;
    const double seconds = receivedAt / 1e9;
    std::printf("file_transfer: %lld bytes in %.3f s, %.1f MB/s, byte-exact %s, sender's largest queue %lld "
                "bytes (bound %lld)\n",
                static_cast<long long>(size), seconds, seconds > 0 ? size / 1e6 / seconds : 0.0,
                exact ? "yes" : "NO", static_cast<long long>(sender.maxQueued()), static_cast<long long>(bound));
    return exact && sender.maxQueued() <= bound ? 0 : 1;
}
