/*
 * Drives one server process through QProcess. start() tries free ports through startOn(), which
 * launches the program and blocks until its first output line gives the port. From then on
 * collect() moves standard output into output_, which output() and waitForOutput() search from its
 * beginning. A new start stops the old process and clears what it printed.
 */
#include "support/TestServer.h"

#include "support/FreePorts.h"
#include "support/Leftovers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

TestServer::TestServer(QStringList extraArguments) : extraArguments_(std::move(extraArguments))
{
    endsWithThisProcess(process_);
}

TestServer::~TestServer()
{
    stop();
}

QString TestServer::program()
{
    return QDir(QStringLiteral(ZT_BIN_DIR)).filePath(QStringLiteral("ztchat-server"));
}

bool TestServer::start(int timeoutMs)
{
    // A port found free can be taken by a parallel test before the server binds it: then another.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (startOn(freeUdpPort(), timeoutMs)) return true;
        // The error text includes the server's stderr, which is how a lost port is recognised. For
        // other failures a new port would not help, so they end the attempts.
        if (!error_.contains(QLatin1String("already in use"))) return false;
    }
    return false;
}

bool TestServer::startOn(quint16 port, int timeoutMs)
{
    stop();
    output_.clear();
    error_.clear();
    port_ = 0;
    process_.setProgram(program());
    // A port below 32000: the client holds the server port in 16 bits.
    process_.setArguments(QStringList{QStringLiteral("--port"), QString::number(port)} + extraArguments_);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start();
    if (!process_.waitForStarted(timeoutMs)) {
        error_ = QStringLiteral("cannot start %1: %2").arg(program(), process_.errorString());
        return false;
    }
    QDeadlineTimer deadline(timeoutMs);
    while (!output_.contains('\n')) {
        if (deadline.hasExpired() || process_.state() != QProcess::Running) {
            // The process may have printed its line and exited since the last read, so the output
            // is read once more before giving up.
            collect();
            if (output_.contains('\n')) break;
            error_ = QStringLiteral("no port line from %1; stderr: %2")
                         .arg(program(), QString::fromLocal8Bit(process_.readAllStandardError()));
            stop();
            return false;
        }
        // Waits in slices of 1 to 100 ms, so that an exit or the deadline is noticed soon: 250 ms
        // left gives 100, and 0 gives 1.
        process_.waitForReadyRead(int(qMax<qint64>(1, qMin<qint64>(deadline.remainingTime(), 100))));
        collect();
    }
    bool ok = false;
    const uint bound = output_.section('\n', 0, 0).trimmed().toUInt(&ok);
    // The range is checked before the cast to 16 bits, which would turn 65537 into 1. The port
    // kept is the one the server printed, not the one asked for.
    if (!ok || bound == 0 || bound > 65535) {
        error_ = QStringLiteral("first line is no port: \"%1\"").arg(output_.section('\n', 0, 0));
        stop();
        return false;
    }
    port_ = quint16(bound);
    return true;
}

void TestServer::stop()
{
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    // The server gets three seconds to end by itself before it is killed; collect() then keeps
    // what it printed while closing.
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
    collect();
}

bool TestServer::isRunning() const
{
    return process_.state() == QProcess::Running;
}

void TestServer::collect()
{
    output_ += QString::fromLatin1(process_.readAllStandardOutput());
}

QString TestServer::output()
{
    collect();
    return output_;
}

bool TestServer::waitForOutput(const QString& text, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!output().contains(text)) {
        if (deadline.hasExpired() || process_.state() != QProcess::Running) return output().contains(text);
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
        // The timer wakes the loop even without output, so that a server that has exited or a
        // passed deadline is noticed within about 50 ms.
        timer.start(50);
        loop.exec();
    }
    return true;
}
