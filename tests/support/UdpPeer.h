#pragma once
// A scripted UDP peer for tests: bound to 127.0.0.1 on a free port, it sends frames and waits
// (running the event loop) for the datagrams that come back, compared byte for byte.

#include "connection/DatagramFrame.h"

#include <QByteArray>
#include <QHostAddress>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <optional>

class UdpPeer
{
public:
    static constexpr int DefaultTimeoutMs = 5000;

    struct Received
    {
        QByteArray bytes;
        QHostAddress sender;
        quint16 senderPort = 0;
    };

    UdpPeer(); // binds 127.0.0.1 on a free port; bound() tells whether it worked

    bool bound() const { return socket_.state() == QAbstractSocket::BoundState; }
    quint16 port() const { return socket_.localPort(); }

    // Where send() goes.
    void setTarget(quint16 port) { target_ = port; }
    quint16 target() const { return target_; }

    bool send(const QByteArray& datagram); // to the target on 127.0.0.1
    bool sendTo(quint16 port, const QByteArray& datagram);
    bool sendFrame(const QByteArray& type, const QByteArray& name, const QByteArray& data);

    // The next datagram, in arrival order; nothing when none comes in time.
    std::optional<Received> receive(int timeoutMs = DefaultTimeoutMs);
    std::optional<DatagramFrame::Fields> receiveFrame(int timeoutMs = DefaultTimeoutMs);

    // The next datagram is exactly `expected`.
    ::testing::AssertionResult expect(const QByteArray& expected, int timeoutMs = DefaultTimeoutMs);
    ::testing::AssertionResult expectFrame(const QByteArray& type, const QByteArray& name,
                                           const QByteArray& data, int timeoutMs = DefaultTimeoutMs);

    // Nothing has arrived so far (without waiting).
    ::testing::AssertionResult expectNothingYet();

    void clear(); // drops every datagram that has arrived

private:
    bool waitForDatagram(int timeoutMs);

    QUdpSocket socket_;
    quint16 target_ = 0;
};

// A datagram as readable text for failure messages: printable ASCII, other bytes as \xNN.
QString printableDatagram(const QByteArray& bytes);
