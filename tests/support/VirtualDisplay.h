#pragma once
// An Xvfb display of its own for a test. Xvfb picks a free display number itself and writes it
// to the pipe it is given (-displayfd), so parallel tests never take the same one.

#include "support/Leftovers.h"

#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

class VirtualDisplay
{
public:
    // False when Xvfb is not installed or did not start.
    bool start(const QString& size = QStringLiteral("1280x1024x24"), const QStringList& moreArguments = {});
    // One screen shown as these monitors (RandR 1.5, set with xrandr), which Qt's xcb platform
    // reports as screens of their own: how a test gets screens side by side, as Xvfb's own
    // screens under +xinerama all stand at 0,0. False when Xvfb or xrandr is missing or fails.
    bool startMonitors(const QList<QRect>& monitors);
    ~VirtualDisplay();
    // ":N", empty before a successful start.
    QString name() const { return display_; }

private:
    QProcess process_;
    QString display_;
};
