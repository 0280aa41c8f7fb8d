#pragma once
// The link to the chat server: the UDP socket, the datagram frame on the way out and in,
// the freeze buffer, dispatch, connecting and the keep-alive. It reaches its window only
// through LinkOwner, and hands what arrives to a DatagramHandlers target.

#include "connection/DatagramHandlers.h"
#include "connection/LinkOwner.h"
#include "platform/UdpSocket.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <array>
#include <cstdint>

class ServerLink : public QObject
{
    Q_OBJECT
public:
    // The owner and the window's dispatch target are not owned and outlive the link.
    ServerLink(LinkOwner& owner, DatagramHandlers& windowHandlers);
    ~ServerLink() override;

    // ---- Sending ----
    // The one sending routine: frames, logs and sends to LastServer at ServerPort.
    void Send_UDP_Message(const QString& msgType, const QString& msgName, const QString& msgData);

    // ---- Receiving, freezing and dispatch ----
    // The socket's arrival event, one call per datagram: the sender check, then the freeze
    // buffer or the dispatch.
    void udpClient_DataArrival(const QByteArray& datagram, const QHostAddress& sender, quint16 senderPort);
    // The socket's asynchronous error: a box, then the socket is closed.
    void udpClient_Error(int number, const QString& description);
    // Takes one whole datagram apart and hands it to its handler. Touches no timer: the
    // arrival event does that, and a replayed datagram does nothing of the kind.
    void Process_UDP_Message(const QString& datagram);
    // Unfreezing: moves the held datagrams (1 to FreezeCount, at most 999) out of the buffer,
    // then hands them to Process_UDP_Message in order. The caller clears Frozen first.
    void Replay_Freeze_Buffer();

    // Whether a datagram from this sender is taken at all: from the server this attempt aimed
    // at, anything; from the loopback network, only a plug-in's "SERVER" reply, and only while
    // plug-in replies are open. The socket asks it as it reads, so a refused datagram is never
    // copied, and the arrival asks again: an attempt may have aimed elsewhere, or the replies
    // closed, since the datagram was read.
    bool acceptsDatagram(QByteArrayView datagram, const QHostAddress& sender, quint16 senderPort) const;
    static bool isPluginReply(QByteArrayView datagram);
    // The plug-in host opens the replies before it starts a plug-in and closes them a while after
    // the last one it started has ended; shut, the kernel's filter drops them as it drops junk.
    // Each opening gives every local sender a fresh budget of lines (UdpSocket::LoopbackBudget);
    // the port that the plug-in being started sends from, where it is known, has no budget, and
    // while only such plug-ins run no other local sender is taken.
    void openPluginReplies(quint16 pluginPort = 0);
    void closePluginReplies();
    bool pluginRepliesOpen() const { return pluginRepliesOpen_; }
    QHostAddress serverAddress() const { return serverAddress_; }
    int serverPort() const { return serverPort_; }

    // ---- Connecting and disconnecting ----
    void Show_Connect_Dialog(); // mnuConnect and the CONNECT button
    void Attempt_Server_Connection();
    void Disconnect_From_Server(); // mnuDisconnect and the DISCONNECT button
    // "RESET": later sends go to LastServer at ServerPort again. A bound socket stays bound,
    // so nothing queued on it is lost.
    void Reset_Socket();
    // Closes the socket (Disconnect, "DOWN", the error event, shut-down).
    void closeSocket();
    // The server accepted a login: a "Connection Failed" box open meanwhile changes nothing after.
    void noteConnectAccepted() { ++connectsAccepted_; }

    // ---- Keep-alive and reply time-out (the owner's timers) ----
    void tmrUDP_Timer();
    void tmrPing_Timer();
    void tmrPongTimeout_Timer();

    // ---- Dispatch target ----
    // The window's target unless replaced; nullptr puts it back. Not owned.
    void setHandlers(DatagramHandlers* handlers);
    DatagramHandlers& handlers() { return *handlers_; }
    DatagramHandlers& mainWindowHandlers() { return windowHandlers_; }

    // ---- State ----
    UdpSocket udpClient;
    bool Frozen = false;                    // the chat display is frozen
    std::array<QString, 1001> FreezeBuffer; // held datagrams, 1 to 999 in arrival order
    int16_t FreezeCount = 0;                // stops at 1000
    QString DatagramType;                   // the datagram taken apart last
    QString DatagramName;                   // its 16-character name field, blanks kept
    QString DatagramData;
    int16_t BindRetries = 0; // local-port moves this run; 1 from the load on
    int16_t missedPongs = 0;
    QString myIPData; // the data of the last "CONNECT" request

    static constexpr int FreezeLimit = 1000;

private:
    void holdWhileFrozen(const QString& datagram);
    void aimAtServer();
    // The attempt once LastServer has been resolved.
    void connectTo(const QString& host, const QHostAddress& address);
    void sendFailed(const QString& frame);

    LinkOwner& owner_;
    DatagramHandlers& windowHandlers_;
    DatagramHandlers* handlers_ = nullptr;
    QHostAddress serverAddress_; // LastServer as the current attempt resolved it
    int serverPort_ = 0;
    quint64 lookups_ = 0; // attempts started; a lookup's answer counts only for the latest
    quint64 connectsAccepted_ = 0;
    bool pluginRepliesOpen_ = false;
    bool strangerPlugins_ = false; // a plug-in whose port is not known opened them
};
