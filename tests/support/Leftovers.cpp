#include "support/Leftovers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Dynamic properties of a helper's QProcess: its process group, and whether that is watched.
const char* const kGroup = "ztHelperGroup";
const char* const kWatched = "ztHelperWatched";

// This process's end of the line to the watcher; -1 before it starts or when it could not.
int watcher = -1;
bool started = false;

// Started twice removed, in a session of its own, so that it is none of this process's line: a
// time limit's kill of that line leaves it, and it sees the line's end at the end of its input.
bool startWatcher()
{
    const QString program =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("zt_leftovers"));
    if (!QFileInfo(program).isExecutable()) {
        ADD_FAILURE() << "no watcher of leftovers at " << program.toStdString();
        return false;
    }
    const QByteArray path = QFile::encodeName(program);
    char* const argv[] = {const_cast<char*>(path.constData()), nullptr};
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
    const pid_t first = ::fork();
    if (first == 0) {
        // Only calls that are safe after the fork of a process with threads, up to the exec. Its
        // error output stays the test's: ctest takes the test as ended once that closes as well.
        ::setsid();
        if (::fork() != 0) ::_exit(0);
        ::dup2(ends[1], STDIN_FILENO);
        if (const int none = ::open("/dev/null", O_WRONLY); none >= 0) ::dup2(none, STDOUT_FILENO);
        ::close_range(3, ~0U, 0);
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    ::close(ends[1]);
    if (first < 0) {
        ::close(ends[0]);
        return false;
    }
    int status = 0;
    while (::waitpid(first, &status, 0) < 0 && errno == EINTR) {
    }
    watcher = ends[0];
    return true;
}

void tell(const QByteArray& line)
{
    if (!std::exchange(started, true) && !startWatcher())
        ADD_FAILURE() << "the watcher of leftovers did not start";
    if (watcher < 0) return;
    const QByteArray all = line + '\n';
    for (qsizetype sent = 0; sent < all.size();) {
        const ssize_t n = ::send(watcher, all.constData() + sent, size_t(all.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        sent += n;
    }
}

// What is left of the helper's group once the helper has ended.
void endGroupOf(QProcess& process)
{
    const qint64 group = process.property(kGroup).toLongLong();
    if (group <= 1) return;
    ::kill(static_cast<pid_t>(-group), SIGKILL);
    Leftovers::forgetGroup(group);
    process.setProperty(kGroup, QVariant());
}

} // namespace

namespace Leftovers {

void removeAfterExit(const QString& folder)
{
    tell("+folder " + QFile::encodeName(folder));
}

void forgetFolder(const QString& folder)
{
    tell("-folder " + QFile::encodeName(folder));
}

void endAfterExit(qint64 group)
{
    tell("+group " + QByteArray::number(group));
}

void forgetGroup(qint64 group)
{
    tell("-group " + QByteArray::number(group));
}

} // namespace Leftovers

ScratchFolder::ScratchFolder()
{
    if (dir_.isValid()) Leftovers::removeAfterExit(dir_.path());
}

ScratchFolder::~ScratchFolder()
{
    if (!dir_.isValid()) return;
    const QString path = dir_.path();
    dir_.remove();
    Leftovers::forgetFolder(path);
}

void endsWithThisProcess(QProcess& process, std::function<void()> inChild)
{
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent, inChild = std::move(inChild)] {
        ::setsid();
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // This process died before the line above: nobody is left to end the helper.
        if (::getppid() != parent) ::_exit(127);
        if (inChild) inChild();
    });
    // Once for each QProcess, however often it is started.
    if (process.property(kWatched).toBool()) return;
    process.setProperty(kWatched, true);
    QObject::connect(&process, &QProcess::started, &process, [&process] {
        const qint64 group = process.processId();
        process.setProperty(kGroup, group);
        Leftovers::endAfterExit(group);
    });
    QObject::connect(&process, &QProcess::finished, &process, [&process] { endGroupOf(process); });
}

void endHelperProcess(QProcess& process)
{
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!process.waitForFinished(3000)) process.kill();
        process.waitForFinished(2000);
    }
    endGroupOf(process);
}
