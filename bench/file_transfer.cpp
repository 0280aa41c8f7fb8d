// file_transfer [megabytes ...]: random bytes sent by one transfer to a receiving one over
// 127.0.0.1 on a free port, both on this thread's event loop, once for each size given (16, 64,
// 256 and 512 MB unless given); then the largest size once more between a plain pair of sockets
// on the same loopback: a sender that hands its socket the same stream (as much as fits below
// 64 KiB queued, in one write) and a receiver that reads what arrived, in pieces of 64 KiB
// through one buffer, and writes it to a file.
// Each size offers the first bytes of one source file. Checks that every received file is
// byte-exact and that the sender never queued more than 64 KiB + 2047 bytes; reports each rate,
// the receiver's largest arrival, and two ratios: the largest file's rate to the smallest's (goal
// >= 0.8: a byte costs the same in any file) and the largest file's to the plain pair's (goal
// >= 0.5). Exits 1 on any failure or a goal not met.
//
// file_transfer --windows [megabytes]: the same with the client's transfer windows shown (1000 MB
// unless given). It starts Xvfb and openbox and runs itself again on that display, where the
// main window logs in at a real ztchat-server and two frmFileTransfer windows, painting for real,
// move the file: the sending window to the receiving one, the sending window to a plain receiver,
// and a plain sender to the receiving window, each timed from the accept (the sending window's
// acceptance poll) to the target file closed; then the plain pair as above. Both sides run on this
// one process's event loop, so the CPU time reported is both sides' together, and the peak
// memory is the process's. Goal: each >= 0.5 of the plain pair.
//
// file_transfer --clients [megabytes]: two client processes on that display (this program again,
// each running the client's main window with its own Client.INI), logged in at one real
// ztchat-server as "Sender" and "Bob". The sender offers the file through Send File, the offer
// goes through the server as datagrams, Bob accepts it and names the target, his transfer window
// listens and answers, the sending window's acceptance poll (every 500 ms) connects and sends.
// The open, save and message boxes are answered by code at once; everything else is the client's
// own. Timed with the machine's monotonic clock: from the sender's connection and from Bob's
// acceptance to Bob's target file closed, each side's CPU time over the transfer, Bob's peak
// memory; then the plain pair on one thread, and on two threads that block in their own calls
// (as two processes run). Goal: from the connection >= 0.5 of the two-thread pair. The time from
// the acceptance is shown beside it: it holds up to 500 ms of the acceptance poll.

#include "connection/FileTransfer.h"
#include "dialogs/frmFileTransfer.h"
#include "platform/AppPath.h"
#include "platform/Forms.h"
#include "platform/Prompts.h"
#include "settings/Globals.h"
#include "support/FreePorts.h"
#include "support/TestServer.h"
#include "support/VirtualDisplay.h"
#include "support/WindowManager.h"
#include "platform/InterfaceFont.h"
#include "window/frmClient.h"

#include <QListWidget>
#include <QTimer>
#include <ctime>

#include <QApplication>
#include <QGroupBox>
#include <QProcess>
#include <QProgressBar>
#include <QTest>
#include <sys/resource.h>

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
#include <atomic>
#include <memory>
#include <thread>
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

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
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
    double cpu = -1; // seconds, both sides, where measured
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
    std::vector<char> piece(FileTransfer::QueueLimit);
    auto pump = [&] {
        while (sent < size && sender.bytesToWrite() < FileTransfer::QueueLimit) {
            const qint64 room = FileTransfer::QueueLimit - sender.bytesToWrite();
            const qint64 n = in.read(piece.data(), std::min(room, size - sent));
            if (n <= 0 || sender.write(piece.data(), n) != n) {
                ok = false;
                loop.quit();
                return;
            }
            sent += n;
            run.maxQueued = std::max(run.maxQueued, sender.bytesToWrite());
        }
    };
    std::vector<char> arrived(FileTransfer::ReadPiece);
    double cpuAtStart = 0;
    auto take = [&] {
        const qint64 before = received;
        for (qint64 n; (n = receiver->read(arrived.data(), qint64(arrived.size()))) > 0; received += n) {
            if (out.write(arrived.data(), n) != n) {
                ok = false;
                loop.quit();
                return;
            }
        }
        run.largestArrival = std::max<qint64>(run.largestArrival, received - before);
        if (received < size) return;
        out.close();
        run.seconds = clock.nsecsElapsed() / 1e9;
        run.cpu = cpuSeconds() - cpuAtStart;
        loop.quit();
    };
    QObject::connect(&listener, &QTcpServer::newConnection, [&] {
        receiver = listener.nextPendingConnection();
        QObject::connect(receiver, &QTcpSocket::readyRead, take);
    });
    QObject::connect(&sender, &QTcpSocket::connected, [&] {
        cpuAtStart = cpuSeconds();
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

// The same stream between two plain sockets on two threads, each blocking in its own calls, as
// two processes would run: the floor for two clients.
Run plainPairOnTwoThreads(const QString& source, const QString& target, qint64 size)
{
    Run run{size};
    std::atomic<int> port{0}; // -1: the reader could not listen
    std::atomic<qint64> doneAt{0};
    std::atomic<bool> received{false};
    QElapsedTimer clock;
    std::thread reader([&] {
        QTcpServer listener;
        if (!listener.listen(QHostAddress::LocalHost, 0)) {
            port = -1;
            return;
        }
        port = listener.serverPort();
        if (!listener.waitForNewConnection(10000)) return;
        std::unique_ptr<QTcpSocket> in(listener.nextPendingConnection());
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
        std::vector<char> piece(FileTransfer::ReadPiece);
        qint64 got = 0;
        while (got < size && (in->bytesAvailable() > 0 || in->waitForReadyRead(30000))) {
            for (qint64 n; got < size && (n = in->read(piece.data(), qint64(piece.size()))) > 0; got += n)
                if (out.write(piece.data(), n) != n) return;
        }
        out.close();
        doneAt = clock.nsecsElapsed();
        received = got == size;
    });
    while (port == 0)
        std::this_thread::yield();
    QTcpSocket sender;
    QFile in(source);
    std::vector<char> piece(FileTransfer::QueueLimit);
    bool ok = port > 0 && in.open(QIODevice::ReadOnly);
    if (ok) sender.connectToHost(QHostAddress::LocalHost, quint16(port.load()));
    ok = ok && sender.waitForConnected(5000);
    const double cpuAtStart = cpuSeconds();
    clock.start();
    for (qint64 sent = 0; ok && sent < size;) {
        const qint64 n = in.read(piece.data(), std::min<qint64>(piece.size(), size - sent));
        ok = n > 0 && sender.write(piece.data(), n) == n;
        while (ok && sender.bytesToWrite() > 0)
            ok = sender.waitForBytesWritten(30000);
        sent += n;
    }
    reader.join();
    run.cpu = cpuSeconds() - cpuAtStart;
    run.seconds = doneAt / 1e9;
    run.ok = ok && received && samePrefix(source, target, size);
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

int windowsMain(int argc, char** argv);
int clientsMain(int argc, char** argv);

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--windows") return windowsMain(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--clients") return clientsMain(argc, argv);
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

namespace {

struct Usage
{
    double cpu = 0; // seconds, user and system
    long peakKb = 0;
    int paints = 0;  // of the windows' bars and frames
    int updates = 0; // of the windows' bars
};

Usage usageNow()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return {cpuSeconds(), u.ru_maxrss};
}

// Answers every box at once; the receiving window's completion box marks the target closed.
class BenchPrompts : public Prompts
{
public:
    int msgBox(const QString& text, int, const QString&) override
    {
        if (text == QLatin1String("File transfer complete!")) {
            completeAt = clock ? clock->nsecsElapsed() : 0;
            if (loop) loop->quit();
        } else {
            std::fprintf(stderr, "box: %s\n", qPrintable(text));
            failed = true;
            if (loop) loop->quit();
        }
        return Mb::OK;
    }
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    QString openFile(const FileDialogRequest&) override { return {}; }
    QString saveFile(const FileDialogRequest&) override { return {}; }
    bool chooseColor(QColor&) override { return false; }
    void showModal(QWidget*) override {}

    QElapsedTimer* clock = nullptr;
    QEventLoop* loop = nullptr;
    qint64 completeAt = -1;
    bool failed = false;
};
BenchPrompts g_prompts;

// Counts the paints of the window's progress bar and frame: the windows did paint, and how often.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    int updates = 0; // the bars' new values
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};
PaintCounter g_paints;

frmFileTransfer* openWindow(bool sending, const QString& path, qint64 size)
{
    G.FileTransferSending = sending;
    G.FileOfferPath = path;
    G.FileOfferSize = size;
    G.FileOfferPeer = QString();
    G.FileAccepted = false;
    auto* w = new frmFileTransfer;
    w->Form_Load();
    w->show();
    w->ProgressBar1->installEventFilter(&g_paints);
    w->fraProgress->installEventFilter(&g_paints);
    QObject::connect(w->ProgressBar1, &QProgressBar::valueChanged, [] { ++g_paints.updates; });
    return w;
}

void closeWindow(frmFileTransfer* w)
{
    if (!w) return;
    Forms::unloadForm(w);
    delete w;
}

// The windows' run: windowSends and windowReceives say which sides are the client's windows;
// the other side is a plain socket.
Run windowsRun(const QString& source, const QString& target, qint64 size, bool windowSends, bool windowReceives,
               Usage& used)
{
    Run run{size};
    QFile::remove(target);
    QEventLoop loop;
    bool ok = true;
    QElapsedTimer clock;
    g_prompts = BenchPrompts();
    g_prompts.clock = &clock;
    g_prompts.loop = &loop;

    std::vector<char> piece(FileTransfer::QueueLimit); // the plain side's
    frmFileTransfer* receiving = windowReceives ? openWindow(false, target, size) : nullptr;
    QTcpServer listener;
    QFile out(target);
    QTcpSocket* in = nullptr;
    qint64 received = 0;
    qint64 plainDoneAt = -1;
    if (!windowReceives) {
        if (!listener.listen(QHostAddress::LocalHost, FileTransfer::port()) ||
            !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return run;
        QObject::connect(&listener, &QTcpServer::newConnection, [&] {
            in = listener.nextPendingConnection();
            QObject::connect(in, &QTcpSocket::readyRead, [&] {
                for (qint64 n; ok && (n = in->read(piece.data(), FileTransfer::ReadPiece)) > 0; received += n)
                    if (out.write(piece.data(), n) != n) ok = false;
                if ((received >= size || !ok) && plainDoneAt < 0) {
                    out.close();
                    plainDoneAt = clock.nsecsElapsed();
                    loop.quit();
                }
            });
        });
    }
    frmFileTransfer* sending = windowSends ? openWindow(true, source, size) : nullptr;
    QTcpSocket plainOut;
    QFile plainIn(source);
    qint64 sent = 0;
    // Both windows mapped and painted once before the clock starts.
    for (frmFileTransfer* w : {sending, receiving})
        if (w && !QTest::qWaitForWindowExposed(w, 5000)) {
            std::fprintf(stderr, "a transfer window was never shown\n");
            return run;
        }
    QCoreApplication::processEvents();
    g_paints.paints = 0;
    g_paints.updates = 0;
    const Usage before = usageNow();
    clock.start();
    if (windowSends) {
        G.FileAccepted = true;
        G.FileAcceptData = QStringLiteral("127.0.0.1");
        sending->tmrTransferReady_Timer();
    } else {
        if (!plainIn.open(QIODevice::ReadOnly)) return run;
        auto pump = [&] {
            while (sent < size && plainOut.bytesToWrite() < FileTransfer::QueueLimit) {
                const qint64 n = plainIn.read(piece.data(), std::min<qint64>(piece.size(), size - sent));
                if (n <= 0 || plainOut.write(piece.data(), n) != n) {
                    ok = false;
                    loop.quit();
                    return;
                }
                sent += n;
            }
        };
        QObject::connect(&plainOut, &QTcpSocket::connected, pump);
        QObject::connect(&plainOut, &QTcpSocket::bytesWritten, pump);
        plainOut.connectToHost(QHostAddress::LocalHost, FileTransfer::port());
    }
    runWithDeadline(loop, size, ok);
    const qint64 doneAt = windowReceives ? g_prompts.completeAt : plainDoneAt;
    const Usage after = usageNow();
    used = {after.cpu - before.cpu, after.peakKb, g_paints.paints, g_paints.updates};
    ok = ok && !g_prompts.failed && doneAt > 0;
    run.seconds = doneAt / 1e9;
    // The sender's side ends with the receiver's close.
    if (in) in->close();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (sending) run.maxQueued = sending->Winsock1->maxQueued();
    closeWindow(sending);
    closeWindow(receiving);
    plainOut.abort();
    run.ok = ok && samePrefix(source, target, size);
    return run;
}

// On the display: the main window at a real server, then the runs.
int onDisplay(int argc, char** argv)
{
    QApplication app(argc, argv);
    const qint64 size = (argc > 2 ? QByteArray(argv[2]).toLongLong() : 1000) * 1000 * 1000;
    if (size <= 0) return 1;
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    TestServer server;
    if (!server.start()) {
        std::fprintf(stderr, "ztchat-server: %s\n", qPrintable(server.error()));
        return 1;
    }
    Set_App_Path_For_Test(dir.path());
    Set_Prompts(&g_prompts);
    QFile ini(dir.filePath(QStringLiteral("Client.INI")));
    if (!ini.open(QIODevice::WriteOnly)) return 1;
    ini.write(QStringLiteral("SplashScreen=False\r\nAutosave=False\r\nLastServer=127.0.0.1\r\nServerPort=%1\r\n"
                             "LocalPort=%2\r\nAutoConnect=True\r\nNickName=bench\r\nStartChannel=Public\r\n")
                  .arg(server.port())
                  .arg(freeUdpPort(10))
                  .toLatin1());
    ini.close();
    Forms::get<frmClient>().show();
    QElapsedTimer wait;
    wait.start();
    while (!G.IsConnected && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!G.IsConnected) {
        std::fprintf(stderr, "the main window did not log in\n");
        return 1;
    }
    FileTransfer::setPortForTest(freeTcpPort());

    const QString source = dir.filePath(QStringLiteral("source.bin"));
    const QString target = dir.filePath(QStringLiteral("target.bin"));
    if (!writeRandomFile(source, size)) return 1;
    struct Named
    {
        const char* name;
        bool windowSends;
        bool windowReceives;
    };
    const Named runs[] = {{"window->window", true, true},
                          {"window->plain", true, false},
                          {"plain->window", false, true}};
    bool ok = true;
    std::vector<Run> results;
    for (const Named& r : runs) {
        Usage used;
        results.push_back(windowsRun(source, target, size, r.windowSends, r.windowReceives, used));
        QFile::remove(target);
        report(r.name, results.back());
        const double seconds = std::max(results.back().seconds, 1e-9);
        std::printf("%-13s cpu %.2f s (both sides, one process), peak memory %ld MB, bar updates %d (%.0f a second), "
                    "paints of bars and frames %d (%.0f a second)\n",
                    "", used.cpu, used.peakKb / 1024, used.updates, used.updates / seconds, used.paints,
                    used.paints / seconds);
        ok = ok && results.back().ok;
    }
    const Run plain = plainPair(source, target, size);
    QFile::remove(target);
    report("plain pair", plain);
    std::printf("%-13s cpu %.2f s (both sides, one process)\n", "", plain.cpu);
    ok = ok && plain.ok;
    Forms::unloadAll();
    QCoreApplication::processEvents();
    if (!ok) return 1;
    bool met = true;
    for (size_t i = 0; i < results.size(); ++i) {
        const QByteArray name = QByteArray(runs[i].name) + " / plain pair";
        met &= ratio(name.constData(), plain.rate() > 0 ? results[i].rate() / plain.rate() : 0.0, GoalByPlain);
    }
    return met ? 0 : 1;
}

} // namespace

// Off the display: Xvfb and openbox, and this program again on them.
int windowsMain(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("ZT_BENCH_ON_DISPLAY")) return onDisplay(argc, argv);
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    VirtualDisplay display;
    WindowManager manager;
    if (!home.isValid() || !display.start() || !manager.start(display.name(), home.path())) {
        std::fprintf(stderr, "cannot start Xvfb and openbox\n");
        return 1;
    }
    QProcess self;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.name());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("ZT_BENCH_ON_DISPLAY"), QStringLiteral("1"));
    self.setProcessEnvironment(env);
    self.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    self.start(QCoreApplication::applicationFilePath(), args);
    if (!self.waitForStarted() || !self.waitForFinished(-1)) return 1;
    return self.exitStatus() == QProcess::NormalExit ? self.exitCode() : 1;
}

namespace {

qint64 monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// One client's boxes and dialogs, answered at once; the moments the script needs are kept.
class ClientPrompts : public Prompts
{
public:
    int msgBox(const QString& text, int, const QString&) override
    {
        if (text.contains(QLatin1String(" would like to send you file "))) return Mb::Yes;
        if (text == QLatin1String("File transfer complete!")) {
            closedAt = monotonicNs();
            cpuAtClose = cpuSeconds();
            return Mb::OK;
        }
        std::fprintf(stderr, "%s: box: %s\n", qPrintable(G.NickName), qPrintable(text));
        failed = true;
        return Mb::OK;
    }
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    QString openFile(const FileDialogRequest&) override { return path; }
    QString saveFile(const FileDialogRequest&) override
    {
        acceptedAt = monotonicNs();
        cpuAtAccept = cpuSeconds();
        return path;
    }
    bool chooseColor(QColor&) override { return false; }
    void showModal(QWidget*) override {}

    QString path; // the file to send, or the target
    qint64 acceptedAt = 0;
    qint64 closedAt = 0;
    double cpuAtAccept = 0;
    double cpuAtClose = 0;
    bool failed = false;
};

int userRow(const frmClient& main, const QString& nick)
{
    const QListWidget* list = main.lstUsers[1];
    for (int i = 0; list && i < list->count(); ++i)
        if (list->item(i)->text().trimmed() == nick) return i;
    return -1;
}

// A client process: role "send" or "receive", the server's port, the transfer's port, the path.
int clientProcess(int argc, char** argv)
{
    if (argc < 6) return 1;
    QApplication app(argc, argv);
    InterfaceFont::apply();
    const bool sending = QByteArray(argv[2]) == "send";
    const QString nick = sending ? QStringLiteral("Sender") : QStringLiteral("Bob");
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    ClientPrompts prompts;
    prompts.path = QString::fromLocal8Bit(argv[5]);
    Set_Prompts(&prompts);
    Set_App_Path_For_Test(dir.path());
    FileTransfer::setPortForTest(quint16(QByteArray(argv[4]).toUInt()));
    QFile ini(dir.filePath(QStringLiteral("Client.INI")));
    if (!ini.open(QIODevice::WriteOnly)) return 1;
    ini.write(QStringLiteral("SplashScreen=False\r\nAutosave=False\r\nLastServer=127.0.0.1\r\nServerPort=%1\r\n"
                             "LocalPort=%2\r\nAutoConnect=True\r\nNickName=%3\r\nStartChannel=Public\r\n")
                  .arg(QString::fromLatin1(argv[3]))
                  .arg(freeUdpPort(10))
                  .arg(nick)
                  .toLatin1());
    ini.close();
    QApplication::setQuitOnLastWindowClosed(false);
    frmClient& main = Forms::get<frmClient>();
    main.show();

    qint64 connectedAt = 0;
    double cpuAtConnect = 0;
    bool offered = false;
    bool ready = false;
    QTimer script;
    QElapsedTimer deadline;
    deadline.start();
    const auto finish = [&](int rc) {
        script.stop();
        QTimer::singleShot(sending ? 0 : 500, [rc] { QCoreApplication::exit(rc); });
    };
    QObject::connect(&script, &QTimer::timeout, [&] {
        if (deadline.elapsed() > 600000 || prompts.failed) return finish(1);
        if (!G.IsConnected) return;
        if (!sending) {
            if (!ready) {
                ready = true;
                std::printf("READY\n");
                std::fflush(stdout);
            }
            if (prompts.closedAt) {
                rusage u{};
                getrusage(RUSAGE_SELF, &u);
                std::printf("RESULT accepted=%lld closed=%lld cpu=%.3f peakkb=%ld\n",
                            static_cast<long long>(prompts.acceptedAt), static_cast<long long>(prompts.closedAt),
                            prompts.cpuAtClose - prompts.cpuAtAccept, u.ru_maxrss);
                std::fflush(stdout);
                finish(0);
            }
            return;
        }
        if (offered) return;
        const int row = userRow(main, QStringLiteral("Bob"));
        if (row < 0) return;
        offered = true;
        main.lstUsers[1]->setCurrentRow(row);
        main.mnuSendFile_Click();
        frmFileTransfer* window = Forms::find<frmFileTransfer>();
        if (!window) return finish(1);
        QObject::connect(window->Winsock1, &FileTransfer::connected, [&] {
            connectedAt = monotonicNs();
            cpuAtConnect = cpuSeconds();
        });
        QObject::connect(window->Winsock1, &FileTransfer::ended, [&](const FileTransfer::Result& r) {
            const double cpu = cpuSeconds() - cpuAtConnect;
            std::printf("RESULT connected=%lld ended=%lld cpu=%.3f outcome=%s\n", static_cast<long long>(connectedAt),
                        static_cast<long long>(monotonicNs()), cpu, outcomeName(r.outcome));
            std::fflush(stdout);
            finish(r.outcome == FileTransfer::Outcome::Complete ? 0 : 1);
        });
    });
    script.start(20);
    const int rc = Forms::runEventLoop();
    Forms::reapPending();
    Forms::destroyAllForTest();
    return rc;
}

// key=value fields of the RESULT line a client printed.
QMap<QString, QString> resultOf(const QByteArray& output)
{
    QMap<QString, QString> fields;
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith("RESULT "))
            for (const QByteArray& f : line.mid(7).split(' ')) {
                const QString field = QString::fromLatin1(f);
                fields.insert(field.section(QLatin1Char('='), 0, 0), field.section(QLatin1Char('='), 1));
            }
    return fields;
}

} // namespace

// Off the display: Xvfb, openbox and ztchat-server, and the two clients on them.
int clientsMain(int argc, char** argv)
{
    if (argc > 2 && (QByteArray(argv[2]) == "send" || QByteArray(argv[2]) == "receive")) return clientProcess(argc, argv);
    QCoreApplication app(argc, argv);
    const qint64 size = (argc > 2 ? QByteArray(argv[2]).toLongLong() : 1000) * 1000 * 1000;
    QTemporaryDir dir;
    VirtualDisplay display;
    WindowManager manager;
    if (size <= 0 || !dir.isValid() || !display.start() ||
        !manager.start(display.name(), dir.filePath(QStringLiteral("wm")))) {
        std::fprintf(stderr, "cannot start Xvfb and openbox\n");
        return 1;
    }
    TestServer server;
    if (!server.start()) {
        std::fprintf(stderr, "ztchat-server: %s\n", qPrintable(server.error()));
        return 1;
    }
    const QString source = dir.filePath(QStringLiteral("source.bin"));
    const QString target = dir.filePath(QStringLiteral("target.bin"));
    if (!writeRandomFile(source, size)) return 1;
    const QString transferPort = QString::number(freeTcpPort());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.name());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess receiver;
    QProcess sender;
    for (QProcess* p : {&receiver, &sender}) {
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->setReadChannel(QProcess::StandardOutput);
        QObject::connect(p, &QProcess::readyReadStandardError,
                         [p] { std::fputs(p->readAllStandardError().constData(), stderr); });
    }
    const auto start = [&](QProcess& p, const char* role, const QString& path) {
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--clients"), QString::fromLatin1(role), QString::number(server.port()), transferPort,
                 path});
    };
    start(receiver, "receive", target);
    QByteArray receiverOut;
    QElapsedTimer wait;
    wait.start();
    while (!receiverOut.contains("READY\n") && wait.elapsed() < 20000 && receiver.state() != QProcess::NotRunning) {
        receiver.waitForReadyRead(100);
        receiverOut += receiver.readAllStandardOutput();
    }
    if (!receiverOut.contains("READY\n")) {
        std::fprintf(stderr, "Bob's client did not log in\n");
        return 1;
    }
    start(sender, "send", source);
    const int deadlineMs = int(std::max<qint64>(120000, size / 1000)) + 30000;
    const bool senderDone = sender.waitForFinished(deadlineMs);
    const bool receiverDone = receiver.waitForFinished(10000);
    receiverOut += receiver.readAllStandardOutput();
    const QByteArray senderOut = sender.readAllStandardOutput();
    const auto bob = resultOf(receiverOut);
    const auto me = resultOf(senderOut);
    bool ok = senderDone && receiverDone && sender.exitCode() == 0 && receiver.exitCode() == 0 &&
              me.value(QStringLiteral("outcome")) == QLatin1String("complete") && !bob.isEmpty();
    const qint64 connected = me.value(QStringLiteral("connected")).toLongLong();
    const qint64 accepted = bob.value(QStringLiteral("accepted")).toLongLong();
    const qint64 closed = bob.value(QStringLiteral("closed")).toLongLong();
    Run fromConnection{size};
    fromConnection.seconds = (closed - connected) / 1e9;
    fromConnection.ok = ok && closed > connected && connected > 0 && samePrefix(source, target, size);
    QFile::remove(target);
    const double fromAccept = (closed - accepted) / 1e9;
    std::printf("two clients   %4lld MB, byte-exact %s: from the connection %.3f s, %.1f MB/s; from the acceptance "
                "%.3f s, %.1f MB/s (the acceptance poll runs every 500 ms)\n",
                static_cast<long long>(size / 1000000), fromConnection.ok ? "yes" : "NO", fromConnection.seconds,
                fromConnection.rate(), fromAccept, fromAccept > 0 ? size / 1e6 / fromAccept : 0.0);
    std::printf("              sender's cpu %s s (connection to its end), Bob's cpu %s s (acceptance to file closed), "
                "Bob's peak memory %lld MB\n",
                qPrintable(me.value(QStringLiteral("cpu"))), qPrintable(bob.value(QStringLiteral("cpu"))),
                bob.value(QStringLiteral("peakkb")).toLongLong() / 1024);
    const Run plain = plainPair(source, target, size);
    QFile::remove(target);
    report("plain pair", plain);
    std::printf("%-13s cpu %.2f s (both sides, one thread)\n", "", plain.cpu);
    const Run plain2 = plainPairOnTwoThreads(source, target, size);
    QFile::remove(target);
    report("plain 2 thr", plain2);
    std::printf("%-13s cpu %.2f s (both sides, two threads blocking)\n", "", plain2.cpu);
    if (!fromConnection.ok || !plain.ok || !plain2.ok) return 1;
    ratio("two clients from the connection / plain pair, one thread",
          plain.rate() > 0 ? fromConnection.rate() / plain.rate() : 0.0, GoalByPlain);
    const bool met = ratio("two clients from the connection / plain pair, two threads",
                           plain2.rate() > 0 ? fromConnection.rate() / plain2.rate() : 0.0, GoalByPlain);
    ratio("two clients from the acceptance / plain pair, two threads",
          plain2.rate() > 0 && fromAccept > 0 ? size / 1e6 / fromAccept / plain2.rate() : 0.0, GoalByPlain);
    return met ? 0 : 1;
}
