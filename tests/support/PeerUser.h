#pragma once
// A second user of ztchat-server for tests: its own UDP socket on 127.0.0.1, logged in with the
// client's own "CONNECT" and "INFO" records, answering the server's "PING", sending framed
// requests and collecting what it receives. The marker check proves that nothing reached it: it
// whispers a unique text to itself through the server and that whisper must be the next to come.

#include "support/UdpPeer.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

class PeerUser
{
public:
    using Frame = DatagramFrame::Fields;

    explicit PeerUser(QByteArray nick, QByteArray realName = "Peer Person");

    bool bound() const { return peer_.bound(); }
    quint16 port() const { return peer_.port(); }
    const QByteArray& nick() const { return nick_; }
    QByteArray cell() const { return DatagramFrame::nameCell(nick_); } // the 16-character name cell

    // "CONNECT" into the channel, the acceptance, then "INFO" with the real name. Whatever else
    // the server sends meanwhile (the channel, user lists) is kept for receiveFrame().
    ::testing::AssertionResult login(quint16 serverPort, const QByteArray& channel = "Public",
                                     const QByteArray& password = "");
    void logoff(); // "LOGOFF"

    // A request with the peer's nickname as its name field.
    bool send(const QByteArray& type, const QByteArray& data);
    bool sendFrame(const QByteArray& type, const QByteArray& name, const QByteArray& data);

    // The next frame, in arrival order; the server's "PING" is answered and passed over.
    std::optional<Frame> receiveFrame(int timeoutMs = UdpPeer::DefaultTimeoutMs);
    // The next frame of this type (and, unless empty, this name field trimmed), passing over others.
    std::optional<Frame> waitFor(const QByteArray& type, const QByteArray& name = {},
                                 int timeoutMs = UdpPeer::DefaultTimeoutMs);
    // The next frame is exactly this one.
    ::testing::AssertionResult expectFrame(const QByteArray& type, const QByteArray& name,
                                           const QByteArray& data, int timeoutMs = UdpPeer::DefaultTimeoutMs);
    // Every frame that arrives before the marker comes back; they are dropped.
    std::vector<Frame> takeUntilMarker();
    // Nothing arrives before the marker.
    ::testing::AssertionResult nothingBeforeMarker();
    void clear();

    UdpPeer& udp() { return peer_; }

private:
    std::optional<Frame> next(int timeoutMs);

    UdpPeer peer_;
    QByteArray nick_;
    QByteArray realName_;
    std::vector<Frame> held_; // taken early by login(), not yet read
    int markers_ = 0;
};

class frmClient;

// Marker check for a client that talks to a scripted server peer: after the action the client
// sends a known request, which must be the next datagram the peer gets.
::testing::AssertionResult nothingSentBeforeMarker(UdpPeer& server, frmClient& client);
