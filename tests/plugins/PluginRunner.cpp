/*
 * Runs a plug-in program in a folder of its own and collects the datagrams it sends to a loopback
 * socket standing in for the client. The constructor binds the socket and copies the program
 * without reporting failure, so ready() has to be checked before the input file is written and
 * run() is called. Folder, socket and environment last as long as the runner, so files and site
 * settings carry over to later runs. The functions at the end build the expected datagrams by
 * themselves, for comparison with what arrived.
 */
#include "PluginRunner.h"

#include "support/FreePorts.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTimer>

namespace {

// readyRead is not emitted again while datagrams lie unread, so each call empties the queue.
void drain(QUdpSocket& socket, QList<ReceivedDatagram>& into)
{
    while (socket.hasPendingDatagrams()) {
        const QNetworkDatagram d = socket.receiveDatagram();
        into.append({d.data(), d.senderAddress(), quint16(d.senderPort())});
    }
}

} // namespace

QList<QByteArray> PluginRunResult::bytes() const
{
    QList<QByteArray> out;
    for (const ReceivedDatagram& d : datagrams)
        out.append(d.bytes);
    return out;
}

// A port found free can be taken before bind() gets it, hence the repeated tries. If all 20 fail,
// the socket stays unbound and ready() returns false.
PluginRunner::PluginRunner(const QString& program)
    : program_(program), env_(QProcessEnvironment::systemEnvironment())
{
    // No display: a box would wait for a click that never comes.
    env_.remove(QStringLiteral("DISPLAY"));
    env_.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env_.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // The client's ports are 16-bit signed, so the test's must be too.
    for (int attempt = 0; attempt < 20 && socket_.state() != QAbstractSocket::BoundState; ++attempt)
        socket_.bind(QHostAddress::LocalHost, freeUdpPort(), QAbstractSocket::DontShareAddress);
    // Set after binding, because the option needs an existing socket. Datagrams that don't fit the
    // buffer are lost without an error.
    socket_.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4 * 1024 * 1024);

    const QString source = QStringLiteral(ZT_BIN_DIR "/") + program;
    const QString target = dir_.filePath(program);
    copied_ = dir_.isValid() && QFile::copy(source, target) &&
              QFile::setPermissions(target, QFile::permissions(source));
}

bool PluginRunner::ready() const
{
    return copied_ && socket_.state() == QAbstractSocket::BoundState;
}

// The data is written unescaped, so a comma or line break in it acts as it would in any input
// file. An empty tab leaves out the whole line.
void PluginRunner::writeInput(const QByteArray& data, const QByteArray& tab)
{
    QByteArray contents = "Port=" + QByteArray::number(clientPort()) + "\r\nData=" + data + "\r\n";
    if (!tab.isEmpty()) contents += "Tab=" + tab + "\r\n";
    writeFile(program_ + QStringLiteral(".txt"), contents);
}

void PluginRunner::writeFile(const QString& name, const QByteArray& contents)
{
    QFile f(dir_.filePath(name));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(contents);
}

// A missing file and an empty one give the same result.
QByteArray PluginRunner::readFile(const QString& name) const
{
    QFile f(dir_.filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// All three variables are set, whichever program is run; this reaches only runs started
// afterwards.
void PluginRunner::setSite(const QString& baseUrl)
{
    static const QStringList variables = {QStringLiteral("ZTCHAT_VERSE_SITE"),
                                          QStringLiteral("ZTCHAT_STOCK_SITE"),
                                          QStringLiteral("ZTCHAT_WEATHER_SITE")};
    for (const QString& v : variables)
        env_.insert(v, baseUrl);
}

PluginRunResult PluginRunner::run(int timeoutMs)
{
    PluginRunResult result;
    QProcess process;
    process.setProgram(dir_.filePath(program_));
    process.setProcessEnvironment(env_);
    // Elsewhere than the program's folder: the plug-in must find its files by its own path.
    process.setWorkingDirectory(QDir::tempPath());

    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // With the loop as context the connection ends with this call, so the lambda can't outlive the
    // result it refers to.
    QObject::connect(&socket_, &QUdpSocket::readyRead, &loop, [&] { drain(socket_, result.datagrams); });
    process.start();
    limit.start(timeoutMs);
    loop.exec();

    // Judged before the kill below, so a run that hit the time limit counts as unfinished. A
    // program that failed to start is also NotRunning, hence the check of the error.
    result.finished = process.state() == QProcess::NotRunning &&
                      process.exitStatus() == QProcess::NormalExit &&
                      process.error() != QProcess::FailedToStart;
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
    result.exitCode = process.exitCode();
    result.standardError = process.readAllStandardError();
    // The exit can end the loop before the last datagrams are read; they are still queued in the
    // socket.
    drain(socket_, result.datagrams);
    return result;
}

QByteArray expectedFrame(const QByteArray& name, const QByteArray& text)
{
    QByteArray length = QByteArray::number(text.size() % 10000);
    // The remainder has at most four digits, so the padding is never negative: 2 becomes "0002",
    // 12345 becomes "2345".
    length = QByteArray(4 - length.size(), '0') + length;
    return "SERVER      " + name.leftJustified(16, ' ', true) + length + text;
}

QByteArray expectedMessage(const QByteArray& text, const QByteArray& tab)
{
    // The tab joins the name before padding and cutting, so both share the 16 bytes.
    return expectedFrame("MESSAGE" + tab, text);
}

QByteArray expectedReset(const QByteArray& text)
{
    return expectedFrame("RESET", text);
}

::testing::AssertionResult allFromPort(const PluginRunResult& result, quint16 port)
{
    // A result without datagrams passes as well, so their number needs its own check.
    for (const ReceivedDatagram& d : result.datagrams) {
        if (d.sender != QHostAddress(QHostAddress::LocalHost) || d.senderPort != port)
            return ::testing::AssertionFailure()
                   << "datagram from " << d.sender.toString().toStdString() << ":" << d.senderPort;
    }
    return ::testing::AssertionSuccess();
}

std::string printableBytes(const QByteArray& bytes)
{
    std::string out = "\"";
    for (char c : bytes) {
        // Where char is signed, 0xE9 would be negative and its shifted value would index before
        // the table. Unsigned, it gives 14 and 9, printed as \xE9.
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && c != '\\') {
            out += c;
        } else {
            static const char hex[] = "0123456789ABCDEF";
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out + "\"";
}
