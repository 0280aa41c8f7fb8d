#pragma once
// An Xvfb display of its own for a test. Xvfb picks a free display number itself and writes it
// to the pipe it is given (-displayfd), so parallel tests never take the same one.

#include <QProcess>
#include <QString>

// Ends a helper program a test started: politely first, then by force.
void endHelperProcess(QProcess& process);

class VirtualDisplay
{
public:
    // False when Xvfb is not installed or did not start.
    bool start(const QString& size = QStringLiteral("1280x1024x24"));
    ~VirtualDisplay();
    // ":N", empty before a successful start.
    QString name() const { return display_; }

private:
    QProcess process_;
    QString display_;
};
