#pragma once
// Openbox on a test's display, with its configuration, its home and its XDG folders all inside a
// folder of the test's: nothing of the user's own set-up is read. Alt+F4 sends the focused window
// the window manager's close message. Ended with the object.

#include <QProcess>
#include <QString>

class WindowManager
{
public:
    // False when openbox is not installed or did not come up. `extraConfig` goes into the
    // configuration as it stands (for example a <margins> element).
    bool start(const QString& display, const QString& folder, const QString& extraConfig = {});
    ~WindowManager();

private:
    QProcess process_;
};
