#pragma once
// The plug-in's one UDP socket: bound to its fixed local port on 127.0.0.1, it sends each
// datagram to the client's port there. Plain POSIX, so it needs no event loop.

#include <QByteArray>
#include <cstdint>

class UdpSender
{
public:
    explicit UdpSender(std::uint16_t localPort);
    ~UdpSender();
    UdpSender(const UdpSender&) = delete;
    UdpSender& operator=(const UdpSender&) = delete;

    // A failed bind is not fatal: the datagram then goes out from a port the system picks.
    // False when the datagram could not be sent.
    bool send(int remotePort, const QByteArray& datagram);

private:
    void open();
    void close();

    std::uint16_t localPort_;
    int fd_ = -1;
    bool bound_ = false;
};
