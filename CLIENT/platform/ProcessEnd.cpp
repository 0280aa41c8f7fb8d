#include "platform/ProcessEnd.h"

#include <QSocketNotifier>

#ifdef Q_OS_LINUX
#include <sys/syscall.h>
#include <unistd.h>
#endif

ProcessEnd::ProcessEnd(qint64 processId, QObject* parent) : QObject(parent), processId_(processId)
{
#if defined(Q_OS_LINUX) && defined(SYS_pidfd_open)
    if (processId <= 0) return;
    // Readable once the process has exited, whoever its parent is (a detached program's is not us).
    fd_ = int(::syscall(SYS_pidfd_open, pid_t(processId), 0u));
    if (fd_ < 0) return;
    notifier_ = new QSocketNotifier(qintptr(fd_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ProcessEnd::onReadable);
#endif
}

ProcessEnd::~ProcessEnd()
{
    delete notifier_;
#ifdef Q_OS_LINUX
    if (fd_ >= 0) ::close(fd_);
#endif
}

void ProcessEnd::onReadable()
{
    // Called from the notifier's own signal: it goes once that has returned.
    notifier_->setEnabled(false);
    notifier_->deleteLater();
    notifier_ = nullptr;
#ifdef Q_OS_LINUX
    ::close(fd_);
#endif
    fd_ = -1;
    emit ended(); // the last statement: a receiver may let this object go
}
