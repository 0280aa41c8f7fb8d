#include "support/VirtualDisplay.h"

#include <QStandardPaths>
#include <poll.h>
#include <unistd.h>

bool VirtualDisplay::start(const QString& size, const QStringList& moreArguments)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) return false;
    int fds[2];
    if (::pipe(fds) != 0) return false;
    endsWithThisProcess(process_, [r = fds[0]] { ::close(r); });
    // Without key repeat (-r): on a busy machine a simulated key may stay down long enough for the
    // server to repeat it, typing what no test typed (see also WindowManager::startOther).
    process_.start(xvfb, QStringList{QStringLiteral("-displayfd"), QString::number(fds[1]),
                                     QStringLiteral("-screen"), QStringLiteral("0"), size,
                                     QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-r")} +
                             moreArguments);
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

bool VirtualDisplay::startMonitors(const QList<QRect>& monitors)
{
    QRect whole;
    for (const QRect& m : monitors)
        whole |= m;
    const QString xrandr = QStandardPaths::findExecutable(QStringLiteral("xrandr"));
    // Monitors a client defines end with the server's reset, when its last client leaves.
    if (monitors.isEmpty() || xrandr.isEmpty() ||
        !start(QStringLiteral("%1x%2x24").arg(whole.right() + 1).arg(whole.bottom() + 1),
               {QStringLiteral("-noreset")}))
        return false;
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        const QRect& m = monitors[i];
        // At 96 dpi, in millimetres; the first one takes the screen's output, which would
        // otherwise stand as a monitor of the whole screen besides them.
        const auto mm = [](int pixels) { return qRound(pixels * 25.4 / 96); };
        QProcess set;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        set.setProcessEnvironment(env);
        set.start(xrandr, {QStringLiteral("--setmonitor"), QStringLiteral("zt%1").arg(i),
                           QStringLiteral("%1/%2x%3/%4+%5+%6")
                               .arg(m.width())
                               .arg(mm(m.width()))
                               .arg(m.height())
                               .arg(mm(m.height()))
                               .arg(m.x())
                               .arg(m.y()),
                           i == 0 ? QStringLiteral("screen") : QStringLiteral("none")});
        if (!set.waitForFinished(10000) || set.exitStatus() != QProcess::NormalExit || set.exitCode() != 0)
            return false;
    }
    return true;
}

VirtualDisplay::~VirtualDisplay()
{
    endHelperProcess(process_);
}
