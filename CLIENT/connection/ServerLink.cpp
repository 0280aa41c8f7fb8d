#include "connection/ServerLink.h"
#include "platform/Step.h"

#include "connection/DatagramFrame.h"
#include "connection/LoginRecords.h"
#include "platform/Ansi.h"
#include "platform/Prompts.h"
#include "platform/Timer.h"
#include "settings/Globals.h"
#include "settings/SmallHelpers.h"

#include <algorithm>
#include <vector>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kHighestLocalPort = 32000;
constexpr int kMaxBindRetries = 10;
// The type of a plug-in's reply: what else comes from the loopback network is not looked at.
const QByteArray kPluginReplyType = QByteArrayLiteral("SERVER");

// The digit a numbered word carries ("CHAT4" gives 4), 1 for the bare word, 0 for neither.
int tabOfWord(const QString& type, QLatin1String word)
{
    if (type == word) return 1;
    if (type.size() != word.size() + 1 || !type.startsWith(word)) return 0;
    const QChar d = type.back();
    return d >= QLatin1Char('2') && d <= QLatin1Char('6') ? d.digitValue() : 0;
}

} // namespace

ServerLink::ServerLink(LinkOwner& owner, DatagramHandlers& windowHandlers)
    : owner_(owner), windowHandlers_(windowHandlers), handlers_(&windowHandlers)
{
    connect(&udpClient, &UdpSocket::dataArrival, this, &ServerLink::udpClient_DataArrival);
    connect(&udpClient, &UdpSocket::socketError, this, &ServerLink::udpClient_Error);
    udpClient.setAcceptance([this](const QHostAddress& sender, quint16 port, QByteArrayView bytes) {
        return acceptsDatagram(bytes, sender, port);
    });
    // Until an attempt names the server, only a plug-in's reply may come, and only while one runs.
    udpClient.setPrefilter(QHostAddress(), 0, kPluginReplyType);
    udpClient.setLoopbackOpen(false);
}

void ServerLink::openPluginReplies(quint16 pluginPort)
{
    pluginRepliesOpen_ = true;
    // Another's plug-in, whose port cannot be told, opens the gate to every local sender (within
    // its budget) until the replies shut.
    if (pluginPort == 0) strangerPlugins_ = true;
    udpClient.setLoopbackOpen(true);
    udpClient.allowLoopbackPort(pluginPort);
    udpClient.setLoopbackStrangers(strangerPlugins_);
}

void ServerLink::closePluginReplies()
{
    pluginRepliesOpen_ = false;
    strangerPlugins_ = false;
    udpClient.setLoopbackOpen(false);
}

ServerLink::~ServerLink() = default;

void ServerLink::setHandlers(DatagramHandlers* handlers)
{
    handlers_ = handlers ? handlers : &windowHandlers_;
}

// ===================================================================================
// Sending
// ===================================================================================

void ServerLink::Send_UDP_Message(const QString& msgType, const QString& msgName, const QString& msgData)
{
    QString type = msgType;
    step([&] {
        const int tab = owner_.selectedTab();
        if ((type == QLatin1String("CHAT") || type == QLatin1String("CREATE")) && tab >= 2 && tab <= 6)
            type += QString::number(tab);
    });
    // The frame cuts data of more than 9999 characters, so its length field is always true.
    const QString frame = DatagramFrame::buildText(type, msgName, msgData);
    if (G.UseLog) G.DebugLog += QStringLiteral("SEND    >") + LoginRecords::maskedFrame(frame) + kCrLf;

    if (G.ResetSocket) {
        aimAtServer();
        // Only a closed socket is bound again: closing a bound one would lose what is queued on it.
        if (!udpClient.isBound() && !udpClient.bind(G.LocalPortInUse)) {
            sendFailed(frame);
            return;
        }
    }
    if (!udpClient.sendData(Ansi::encode(frame))) sendFailed(frame);
}

void ServerLink::sendFailed(const QString& frame)
{
    step([&] {
        owner_.Show_Status_Message(QStringLiteral("Error: ") + QString::number(udpClient.lastError()) +
                                        QStringLiteral(" on send ") + LoginRecords::maskedFrame(frame),
                                    false, 10000);
    });
}

void ServerLink::aimAtServer()
{
    // The address the attempt resolved: a send never waits for the resolver.
    udpClient.setRemoteHost(G.LastServer, serverAddress_);
    udpClient.setRemotePort(G.ServerPort);
}

// ===================================================================================
// Receiving, freezing and dispatch
// ===================================================================================

bool ServerLink::isPluginReply(QByteArrayView datagram)
{
    const DatagramFrame::HeaderView f = DatagramFrame::peekHeader(datagram);
    if (f.type != kPluginReplyType) return false;
    const QByteArrayView name = f.name.trimmed();
    // Any "MESSAGE" name: a plug-in started with "TAB=0" or "TAB=x" names its lines
    // "MESSAGE0" or "MESSAGEx", which the dispatch then reports as unhandled.
    return name == "RESET" || name.startsWith("MESSAGE");
}

bool ServerLink::acceptsDatagram(QByteArrayView datagram, const QHostAddress& sender,
                                 quint16 senderPort) const
{
    bool ok = false;
    const quint32 from = sender.toIPv4Address(&ok);
    if (!ok) return false;
    if (senderPort == serverPort_ && !serverAddress_.isNull() && QHostAddress(from) == serverAddress_)
        return true;
    return pluginRepliesOpen_ && (from >> 24) == 127 && isPluginReply(datagram); // 127.0.0.0/8
}

void ServerLink::udpClient_DataArrival(const QByteArray& bytes, const QHostAddress& sender,
                                       quint16 senderPort)
{
    // Anything not from the server, nor a plug-in's reply, is dropped before it can change anything.
    if (!acceptsDatagram(bytes, sender, senderPort)) return;
    const QString datagram = Ansi::decode(bytes);
    if (Frozen) {
        holdWhileFrozen(datagram);
        return;
    }
    // The server is alive. Reset before the handler runs: a handler that starts a new attempt
    // or waits in a box must not have its fresh time-out cancelled when it returns.
    step([&] { owner_.tmrUDP().setEnabled(false); });
    missedPongs = 0;
    step([&] { owner_.tmrPongTimeout().setEnabled(false); });
    step([&] { Process_UDP_Message(datagram); });
}

void ServerLink::holdWhileFrozen(const QString& datagram)
{
    // A held or dropped datagram leaves the reply time-out and the pong state alone.
    if (FreezeCount >= FreezeLimit) return; // lost, the box has been shown
    ++FreezeCount;
    if (FreezeCount == FreezeLimit) {
        step([&] {
            MsgBox(QStringLiteral(
                       "The freeze buffer is now full. From this point on you will lose any incoming "
                       "messages.  It is recommended that you unfreeze your session at this point.   "),
                   Mb::OKOnly | Mb::Critical, QStringLiteral("Buffer Full!"));
        });
        return;
    }
    FreezeBuffer[FreezeCount] = datagram;
    step([&] {
        owner_.setPanelText(3, QStringLiteral("FROZEN (") + QString::number(FreezeLimit - FreezeCount) +
                                    QStringLiteral(" messages left)"));
    });
    step([&] {
        if (G.PlayFreezeSound) Play_Sound_File(G.FreezeSound, 1);
    });
}

void ServerLink::Replay_Freeze_Buffer()
{
    // The held datagrams move to a list of their own first, bare frames included, and the
    // buffer is empty before the first dispatch: a Freeze chosen while a replayed handler
    // waits holds only new arrivals, and the rest of this list is still dispatched.
    std::vector<QString> held;
    const int filled = std::min<int>(FreezeCount, FreezeLimit - 1);
    held.reserve(size_t(std::max(filled, 0)));
    for (int i = 1; i <= filled; ++i)
        held.push_back(std::exchange(FreezeBuffer[size_t(i)], QString()));
    for (QString& slot : FreezeBuffer)
        slot.clear();
    for (const QString& datagram : held) {
        if (owner_.unloading()) return;
        step([&] { Process_UDP_Message(datagram); });
    }
}

void ServerLink::Process_UDP_Message(const QString& datagram)
{
    const DatagramFrame::TextFields f = DatagramFrame::parseText(datagram);
    step([&] {
        if (G.UseLog)
            G.DebugLog += QStringLiteral("RECEIVE >") + f.typeField + f.name + QString::number(f.length) +
                          LoginRecords::maskedData(f.type, f.data) + kCrLf;
    });
    DatagramType = f.type;
    DatagramName = f.name;
    DatagramData = f.data;
    const QString& type = f.type;
    const int16_t length = static_cast<int16_t>(f.length);
    DatagramHandlers& h = *handlers_;

    if (type == QLatin1String("SERVER")) {
        h.serverMessage(f.name, length, f.data);
    } else if (const int tab = tabOfWord(type, QLatin1String("REFRESH"))) {
        h.userList(length, f.data, tab);
    } else if (const int chatTab = tabOfWord(type, QLatin1String("CHAT"))) {
        h.chatLine(f.data, QStringLiteral("NORMAL"), chatTab);
    } else if (type == QLatin1String("WHISPER")) {
        h.chatLine(f.data, QStringLiteral("WHISPER"), owner_.selectedTab());
    } else if (type == QLatin1String("STICKY1") || type == QLatin1String("STICKY2")) {
        h.stickyMessage(f.name, f.data, type == QLatin1String("STICKY2"));
    } else if (type == QLatin1String("BROAD")) {
        h.broadcast(f.data);
    } else if (type == QLatin1String("STATUS")) {
        h.userRights(f.data);
    } else if (type == QLatin1String("BUILD")) {
        h.buildVersion(f.name, f.data);
    } else if (type == QLatin1String("FILESEND")) {
        h.fileOffer(f.name, f.data);
    } else {
        owner_.Show_Status_Message(QStringLiteral("UNKNOWN SERVER MESSAGE:") + datagram, false, 7500);
    }
}

void ServerLink::udpClient_Error(int, const QString& description)
{
    step([&] { MsgBox(description, Mb::OKOnly, QStringLiteral("UDP Error Occurred")); });
    closeSocket();
}

// ===================================================================================
// Connecting and disconnecting
// ===================================================================================

void ServerLink::Show_Connect_Dialog()
{
    step([&] {
        if (G.IsConnected) G.ReconnectNeeded = false;
    });
    // A dialog already open (a "DUPUSER" or "Port in use" while it is shown) is only
    // brought forward; its own confirm goes on from the outer call.
    if (owner_.bringOpenConnectDialogForward()) return;
    G.ConnectConfirmed = false;
    step([&] { owner_.showConnectDialog(); });
    if (owner_.unloading() || !G.ConnectConfirmed) return;
    if (G.ReconnectNeeded) {
        Attempt_Server_Connection();
        return;
    }
    owner_.Wait(250);
    if (owner_.unloading()) return;
    Send_UDP_Message(QStringLiteral("INFO"), G.NickName,
                     LoginRecords::infoRecord(G.RealName, G.Phone1, G.Phone2, G.AdditionalInfo, G.LocalHost));
}

void ServerLink::Attempt_Server_Connection()
{
    // The server's name is resolved once an attempt, without holding up the window: an
    // address in numbers goes on at once, a name when the resolver answers. A name that
    // does not resolve leaves no address: the request fails and the reply time-out reports it.
    const quint64 attempt = ++lookups_;
    const QString host = G.LastServer;
    if (UdpSocket::literalIPv4(host).isNull() && !host.trimmed().isEmpty())
        owner_.Show_Status_Message(QStringLiteral("Connecting to server..."), false, 5000);
    UdpSocket::lookupIPv4(host, this, [this, attempt, host](const QHostAddress& address) {
        // A newer attempt, or the window closing, makes this answer stale.
        if (attempt != lookups_ || owner_.unloading()) return;
        connectTo(host, address);
    });
}

void ServerLink::connectTo(const QString& host, const QHostAddress& address)
{
    // A taken local port moves the attempt one port up, at most nine times a run, never past 32000.
    for (;;) {
        owner_.Show_Status_Message(QStringLiteral("Connecting to server..."), false, 5000);
        owner_.selectTab(1);
        G.LocalPortInUse = G.LocalPort;
        udpClient.close();
        udpClient.setRemoteHost(host, address);
        udpClient.setRemotePort(G.ServerPort);
        // Only this end counts as the server until the next attempt.
        serverAddress_ = address;
        serverPort_ = G.ServerPort;
        udpClient.setPrefilter(serverAddress_, quint16(serverPort_), kPluginReplyType);
        if (udpClient.bind(G.LocalPortInUse)) break;

        const int number = udpClient.lastError();
        if (number == UdpSocket::ErrAddressInUse && G.LocalPortInUse < kHighestLocalPort &&
            BindRetries < kMaxBindRetries) {
            ++BindRetries;
            ++G.LocalPortInUse;
            ++G.LocalPort;
            continue;
        }
        if (number == UdpSocket::ErrAddressInUse) {
            MsgBox(QStringLiteral("Please choose a different local port.  Port ") +
                       QString::number(G.LocalPortInUse) +
                       QStringLiteral(" is in use by another process.   "),
                   Mb::OKOnly | Mb::Critical, QStringLiteral("Port in use"));
            if (owner_.unloading()) return;
            Show_Connect_Dialog();
            return;
        }
        const QString source = QStringLiteral("udpClient");
        MsgBox(QString::number(number) +
                   QStringLiteral(" An error has occurred during the connection attempt:    ") + kCrLf +
                   QStringLiteral("   ") + udpClient.lastErrorDescription() + kCrLf + source,
               Mb::OKOnly | Mb::Critical, QStringLiteral("Connection Error") + source);
        return;
    }

    myIPData = LoginRecords::connectRecord(G.ClientVersion, G.LocalIP, G.LocalPortInUse, G.StartChannelLogin);
    // A failed send is reported by the sending routine; the time-out then notices the silence.
    Send_UDP_Message(QStringLiteral("CONNECT"), G.NickName, myIPData);
    owner_.tmrUDP().setEnabled(true);
    owner_.Set_Mouse_Pointer(LinkOwner::BusyPointer);
    owner_.Show_Status_Message(QStringLiteral("Connecting using port ") + QString::number(G.LocalPortInUse),
                                false, 5000);
}

void ServerLink::Disconnect_From_Server()
{
    step([&] { Send_UDP_Message(QStringLiteral("LOGOFF"), G.NickName, QStringLiteral(" ")); });
    step([&] { closeSocket(); });
    // Left running, the time-outs would report a failure or reconnect after the user left.
    step([&] { owner_.tmrUDP().setEnabled(false); });
    step([&] { owner_.tmrPongTimeout().setEnabled(false); });
    for (int tab = 1; tab <= G.TabCount && tab <= Globals::kTabs; ++tab) {
        step([&] { owner_.clearUserList(tab); });
        G.TabLocked[tab] = false;
        step([&] { owner_.setTabCaption(tab, QStringLiteral("(none)")); });
    }
    step([&] { owner_.Set_Disconnected_State(); });
    owner_.hideSessionMarks();
    G.IsOperator = false;
    step([&] { owner_.selectTab(1); });
}

void ServerLink::Reset_Socket()
{
    step([&] { aimAtServer(); });
}

void ServerLink::closeSocket()
{
    ++lookups_; // a lookup still under way starts no attempt after this
    udpClient.close();
}

// ===================================================================================
// Keep-alive and reply time-out
// ===================================================================================

void ServerLink::tmrPing_Timer()
{
    if (!G.PingServer) return;
    QString request;
    if (!G.SendPongs || Frozen) {
        request = QStringLiteral("PING");
    } else if (G.SendPongNext) {
        request = QStringLiteral("PONG");
    } else {
        request = QStringLiteral("PING");
        G.SendPongNext = true;
    }
    step([&] { Send_UDP_Message(request, G.NickName, QStringLiteral(" ")); });
    if (request == QLatin1String("PONG")) {
        // A pong that failed to leave still counts as unanswered.
        step([&] { owner_.tmrPongTimeout().setEnabled(true); });
        G.SendPongNext = false;
    }
    step([&] { owner_.setPanelText(2, QStringLiteral("Sent ") + request); });
    step([&] { owner_.tmrPanel2().setEnabled(true); });
}

void ServerLink::tmrPongTimeout_Timer()
{
    step([&] { owner_.tmrPongTimeout().setEnabled(false); });
    if (missedPongs < INT16_MAX) ++missedPongs;
    const int n = missedPongs;
    const int limit = G.PongLimit;
    const QString head = QStringLiteral("Unanswered PONG #") + QString::number(n);
    if (n < limit - 2) {
        owner_.Show_Status_Message(head + QStringLiteral(", connection may have been lost"), false, 5000);
    } else if (n < limit) {
        const double seconds = owner_.tmrPing().Interval() / 1000.0 * (2.0 * (limit - n));
        owner_.Show_Status_Message(head + QStringLiteral(", renegotiation in ") +
                                        QString::number(seconds, 'g', 15) + QStringLiteral(" seconds"),
                                    true, 5000);
    } else {
        owner_.Show_Status_Message(QStringLiteral("Unanswered PONG limit reached, renegotiating connection"),
                                    true, 5000);
        Disconnect_From_Server();
        if (owner_.unloading()) return;
        Attempt_Server_Connection();
    }
}

void ServerLink::tmrUDP_Timer()
{
    step([&] { owner_.tmrUDP().setEnabled(false); });
    const quint64 acceptedBefore = connectsAccepted_;
    step([&] {
        MsgBox(QStringLiteral("Connection to server timed out.  Please make sure that you have the ") +
                   QStringLiteral(
                       "correct IP address for the server entered on the \"Connect to Server\" screen.  "),
               Mb::OKOnly | Mb::Exclamation, QStringLiteral("Connection Failed"));
    });
    // A late acceptance that came while the box was open stands.
    if (owner_.unloading() || connectsAccepted_ != acceptedBefore) return;
    step([&] { owner_.Show_Status_Message(QStringLiteral("Connection to server timed out"), true, 5000); });
    for (int tab = 1; tab <= G.TabCount && tab <= Globals::kTabs; ++tab)
        step([&] { owner_.clearUserList(tab); });
    step([&] { owner_.Set_Disconnected_State(); });
    step([&] { owner_.Set_Mouse_Pointer(0); });
}
