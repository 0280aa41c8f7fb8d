/*
 * Sends datagrams over loopback through a socket opened on the first send and kept while its bind
 * holds; after a failed bind, the next send closes it and tries again.
 */
#include "UdpSender.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}
} // namespace

UdpSender::UdpSender(std::uint16_t localPort) : localPort_(localPort) {}

UdpSender::~UdpSender()
{
    close();
}

void UdpSender::close()
{
    if (fd_ >= 0) ::close(fd_);
    // Without this reset, a second close could hit a descriptor number since reused elsewhere.
    fd_ = -1;
    bound_ = false;
}

void UdpSender::open()
{
    // Another run of the same plug-in may hold the port; try again for every datagram.
    close();
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    const sockaddr_in local = loopback(localPort_);
    bound_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
}

bool UdpSender::send(int remotePort, const QByteArray& datagram)
{
    if (!bound_) open();
    // An unbound socket may still send; the range check keeps the 16-bit cast below from wrapping
    // 65537 to 1.
    if (fd_ < 0 || remotePort <= 0 || remotePort > 65535) return false;
    const sockaddr_in remote = loopback(std::uint16_t(remotePort));
    const ssize_t sent = ::sendto(fd_, datagram.constData(), size_t(datagram.size()), 0,
                                  reinterpret_cast<const sockaddr*>(&remote), sizeof remote);
    return sent == ssize_t(datagram.size());
}
