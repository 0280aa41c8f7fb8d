#include "support/VirtualDisplay.h"

#include <QStandardPaths>
#include <poll.h>
#include <unistd.h>

bool VirtualDisplay::start(const QString& size)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) return false;
    int fds[2];
    if (::pipe(fds) != 0) return false;
    process_.setChildProcessModifier([r = fds[0]] { ::close(r); });
    process_.start(xvfb, {QStringLiteral("-displayfd"), QString::number(fds[1]), QStringLiteral("-screen"),
                          QStringLiteral("0"), size, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    ::close(fds[1]);
    const bool started = process_.waitForStarted(5000);
    QByteArray number;
    if (started) {
        // Xvfb writes the number and a line break once it accepts connections.
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (!number.endsWith('\n') && ::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1)
            number.append(c);
    }
    ::close(fds[0]);
    bool ok = false;
    const int n = number.trimmed().toInt(&ok);
    if (!started || !ok) return false;
    display_ = QStringLiteral(":%1").arg(n);
    return true;
}

void endHelperProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(3000)) process.kill();
    process.waitForFinished(2000);
}

VirtualDisplay::~VirtualDisplay()
{
    endHelperProcess(process_);
}
