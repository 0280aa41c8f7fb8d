#include "platform/TcpEnd.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int kClosed = 7; // the kernel's TCP_CLOSE, which only the other tcp.h names
} // namespace

void TcpEnd::resetOnClose(qintptr descriptor)
{
    if (descriptor < 0) return;
    const linger reset{1, 0};
    ::setsockopt(int(descriptor), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
}

bool TcpEnd::watch(qintptr descriptor)
{
    release();
    if (descriptor < 0) return false;
    // Close-on-exec: a plug-in program started meanwhile must not hold the connection open.
    watched_ = ::fcntl(int(descriptor), F_DUPFD_CLOEXEC, 0);
    return watched_ >= 0;
}

void TcpEnd::release()
{
    if (watched_ < 0) return;
    ::close(watched_);
    watched_ = -1;
}

std::optional<TcpEnd::Seen> TcpEnd::seen() const
{
    if (watched_ < 0) return std::nullopt;
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(watched_, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return std::nullopt;
    int queued = 0;
    if (::ioctl(watched_, SIOCOUTQ, &queued) != 0) queued = 0;
    Seen s;
    // A reset takes the socket straight to closed; an orderly close by the peer leaves it
    // waiting for our own (we have sent no close of ours before this is read).
    s.reset = info.tcpi_state == kClosed;
    s.unacknowledged = queued;
    // The count takes in the connection's opening, which the kernel counts as one byte.
    s.acknowledged = info.tcpi_bytes_acked > 0 ? qint64(info.tcpi_bytes_acked) - 1 : 0;
    return s;
}
