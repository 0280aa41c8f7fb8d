#pragma once
// Nothing of a test is left behind however its process ends: killed at ctest's time limit (ctest
// kills the test's whole line of processes at once), by the run that waits for it, or by a user.
// A watcher outside that line (tests/helpers/Leftovers.cpp), started with the first thing to
// watch, waits for this process to end and then ends the helper programs' process groups and
// removes the scratch folders that are still there.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <functional>

namespace Leftovers {
// Removed once this process has ended, unless forgotten first.
void removeAfterExit(const QString& folder);
void forgetFolder(const QString& folder);
// Ended once this process has ended, unless forgotten first: forget a group once it has ended, as
// its number may go to another.
void endAfterExit(qint64 group);
void forgetGroup(qint64 group);
} // namespace Leftovers

// A temporary folder (in TMPDIR) removed with the object, or after this process however it ends.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

// A helper program that a test starts (an X server, a window manager, a run of a test, another
// program's window, a server) leads a process group of its own, which ends with it: killed when the
// helper ends, or after this process however it ends; the helper itself is also sent SIGTERM when
// this process dies. Call before start; `inChild` runs in the child after the fork (calls safe
// there only).
void endsWithThisProcess(QProcess& process, std::function<void()> inChild = {});

// Ends a helper program a test started: politely first, then by force, with its process group.
void endHelperProcess(QProcess& process);
