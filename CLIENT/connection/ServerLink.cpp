#include "connection/ServerLink.h"
#include "platform/Step.h"

#include "connection/DatagramFrame.h"
#include "connection/LoginRecords.h"
#include "handlers/ServerCommands.h"
#include "dialogs/frmConnect.h"
#include "platform/Ansi.h"
#include "platform/Prompts.h"
#include "platform/RichTextBox.h"
#include "platform/WindowHelpers.h"
#include "settings/Globals.h"
#include "settings/SmallHelpers.h"
#include "window/frmClient.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabBar>
#include <algorithm>
#include <vector>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kHighestLocalPort = 32000;
constexpr int kMaxBindRetries = 10;
constexpr int16_t kBusyPointer = 13;
const char* const kSavedCursor = "ztSavedCursor";

// The digit a numbered word carries ("CHAT4" gives 4), 1 for the bare word, 0 for neither.
int tabOfWord(const QString& type, QLatin1String word)
{
    if (type == word) return 1;
    if (type.size() != word.size() + 1 || !type.startsWith(word)) return 0;
    const QChar d = type.back();
    return d >= QLatin1Char('2') && d <= QLatin1Char('6') ? d.digitValue() : 0;
}

void setPointerOn(QWidget* w, bool busy)
{
    if (!w) return;
    if (busy) {
        if (w->cursor().shape() != Qt::BusyCursor || !w->testAttribute(Qt::WA_SetCursor))
            w->setProperty(kSavedCursor, w->testAttribute(Qt::WA_SetCursor) ? int(w->cursor().shape()) : -1);
        w->setCursor(Qt::BusyCursor);
        return;
    }
    const QVariant saved = w->property(kSavedCursor);
    if (!saved.isValid()) return; // never made busy: it keeps its own pointer
    if (saved.toInt() < 0)
        w->unsetCursor();
    else
        w->setCursor(Qt::CursorShape(saved.toInt()));
    w->setProperty(kSavedCursor, QVariant());
}

void setPointer(QWidget* w, bool busy)
{
    // A scroll area shows its viewport's pointer, not its own.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) setPointerOn(area->viewport(), busy);
    setPointerOn(w, busy);
}

// The main window's operations, reached through its public members so that each concern's
// owner gets the call.
class MainWindowHandlers : public DatagramHandlers
{
public:
    explicit MainWindowHandlers(frmClient& client) : client_(client) {}

    void serverMessage(const QString& name, int16_t length, const QString& data) override
    {
        client_.Handle_Server_Message(name, length, data);
    }
    void userList(int16_t length, const QString& data, int tab) override
    {
        client_.Refresh_User_List(length, data, tab);
    }
    void chatLine(const QString& data, const QString& kind, int tab) override
    {
        client_.Display_Chat_Message(data, kind, tab);
    }
    void stickyMessage(const QString& name, const QString& data, bool onTop) override
    {
        client_.serverCommands().Store_Sticky_Message(name, data, onTop);
    }
    void broadcast(const QString& data) override { client_.Show_Broadcast(data); }
    void userRights(const QString& data) override { client_.Set_User_Rights(data); }
    void buildVersion(const QString& name, const QString& data) override
    {
        client_.Check_Build_Version(name, data);
    }
    void fileOffer(const QString& name, const QString& data) override
    {
        client_.Handle_File_Offer(name, data);
    }

private:
    frmClient& client_;
};

} // namespace

ServerLink::ServerLink(frmClient& client)
    : client_(client), own_(std::make_unique<MainWindowHandlers>(client)), handlers_(own_.get())
{
    connect(&udpClient, &UdpSocket::dataArrival, this, &ServerLink::udpClient_DataArrival);
    connect(&udpClient, &UdpSocket::socketError, this, &ServerLink::udpClient_Error);
}

ServerLink::~ServerLink() = default;

void ServerLink::setHandlers(DatagramHandlers* handlers)
{
    handlers_ = handlers ? handlers : own_.get();
}

// ===================================================================================
// Sending
// ===================================================================================

void ServerLink::Send_UDP_Message(const QString& msgType, const QString& msgName, const QString& msgData)
{
    QString type = msgType;
    step([&] {
        const int tab = client_.selectedTab();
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
        client_.Show_Status_Message(QStringLiteral("Error: ") + QString::number(udpClient.lastError()) +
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

bool ServerLink::isPluginReply(const QByteArray& datagram)
{
    const DatagramFrame::Fields f = DatagramFrame::parse(datagram);
    if (f.type != "SERVER") return false;
    const QByteArray name = f.name.trimmed();
    // Any "MESSAGE" name: a plug-in started with "TAB=0" or "TAB=x" names its lines
    // "MESSAGE0" or "MESSAGEx", which the dispatch then reports as unhandled.
    return name == "RESET" || name.startsWith("MESSAGE");
}

bool ServerLink::acceptsDatagram(const QByteArray& datagram, const QHostAddress& sender,
                                 quint16 senderPort) const
{
    bool ok = false;
    const quint32 from = sender.toIPv4Address(&ok);
    if (!ok) return false;
    if (!serverAddress_.isNull() && QHostAddress(from) == serverAddress_ && senderPort == serverPort_)
        return true;
    return QHostAddress(from).isLoopback() && isPluginReply(datagram);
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
    step([&] { client_.tmrUDP.setEnabled(false); });
    missedPongs = 0;
    step([&] { client_.tmrPongTimeout.setEnabled(false); });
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
        client_.setPanelText(3, QStringLiteral("FROZEN (") + QString::number(FreezeLimit - FreezeCount) +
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
        if (client_.Unloading) return;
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
        h.chatLine(f.data, QStringLiteral("WHISPER"), client_.selectedTab());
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
        client_.Show_Status_Message(QStringLiteral("UNKNOWN SERVER MESSAGE:") + datagram, false, 7500);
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
    if (frmConnect* open = Forms::find<frmConnect>(); open && In_Modal_Loop(open)) {
        WindowHelpers::bringToFront(open);
        return;
    }
    G.ConnectConfirmed = false;
    step([&] { Forms::get<frmConnect>().showModal(); });
    if (client_.Unloading || !G.ConnectConfirmed) return;
    if (G.ReconnectNeeded) {
        Attempt_Server_Connection();
        return;
    }
    client_.Wait(250);
    if (client_.Unloading) return;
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
        client_.Show_Status_Message(QStringLiteral("Connecting to server..."), false, 5000);
    UdpSocket::lookupIPv4(host, this, [this, attempt, host](const QHostAddress& address) {
        // A newer attempt, or the window closing, makes this answer stale.
        if (attempt != lookups_ || client_.Unloading) return;
        connectTo(host, address);
    });
}

void ServerLink::connectTo(const QString& host, const QHostAddress& address)
{
    // A taken local port moves the attempt one port up, at most nine times a run, never past 32000.
    for (;;) {
        client_.Show_Status_Message(QStringLiteral("Connecting to server..."), false, 5000);
        client_.selectTab(1);
        G.LocalPortInUse = G.LocalPort;
        udpClient.close();
        udpClient.setRemoteHost(host, address);
        udpClient.setRemotePort(G.ServerPort);
        // Only this end counts as the server until the next attempt.
        serverAddress_ = address;
        serverPort_ = G.ServerPort;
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
            if (client_.Unloading) return;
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
    client_.tmrUDP.setEnabled(true);
    Set_Mouse_Pointer(kBusyPointer);
    client_.Show_Status_Message(QStringLiteral("Connecting using port ") + QString::number(G.LocalPortInUse),
                                false, 5000);
}

void ServerLink::Disconnect_From_Server()
{
    step([&] { Send_UDP_Message(QStringLiteral("LOGOFF"), G.NickName, QStringLiteral(" ")); });
    step([&] { closeSocket(); });
    // Left running, the time-outs would report a failure or reconnect after the user left.
    step([&] { client_.tmrUDP.setEnabled(false); });
    step([&] { client_.tmrPongTimeout.setEnabled(false); });
    for (int tab = 1; tab <= G.TabCount && tab <= Globals::kTabs; ++tab) {
        step([&] { client_.lstUsers[tab]->clear(); });
        G.TabLocked[tab] = false;
        step([&] { client_.setTabCaption(tab, QStringLiteral("(none)")); });
    }
    step([&] { client_.Set_Disconnected_State(); });
    step([&] { client_.mnuOper->menuAction()->setVisible(false); });
    G.IsOperator = false;
    step([&] { client_.lblAway->setVisible(false); });
    step([&] { client_.lblDND->setVisible(false); });
    step([&] { client_.lblAlert->setVisible(false); });
    step([&] { client_.selectTab(1); });
}

void ServerLink::Set_Mouse_Pointer(int16_t whichPointer)
{
    const bool busy = whichPointer == kBusyPointer;
    for (int tab = 1; tab <= G.TabCount && tab <= Globals::kTabs; ++tab) {
        step([&] { setPointer(client_.txtMessages[tab], busy); });
        step([&] { setPointer(client_.lstUsers[tab], busy); });
    }
    for (QWidget* w : std::initializer_list<QWidget*>{client_.txtSend, client_.lblMessage, client_.sbrStatus,
                                                      client_.chkBroadcast, client_.chkWhisper, &client_,
                                                      client_.fraChat, client_.TabChat})
        step([&] { setPointer(w, busy); });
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
        step([&] { client_.tmrPongTimeout.setEnabled(true); });
        G.SendPongNext = false;
    }
    step([&] { client_.setPanelText(2, QStringLiteral("Sent ") + request); });
    step([&] { client_.tmrPanel2.setEnabled(true); });
}

void ServerLink::tmrPongTimeout_Timer()
{
    step([&] { client_.tmrPongTimeout.setEnabled(false); });
    if (missedPongs < INT16_MAX) ++missedPongs;
    const int n = missedPongs;
    const int limit = G.PongLimit;
    const QString head = QStringLiteral("Unanswered PONG #") + QString::number(n);
    if (n < limit - 2) {
        client_.Show_Status_Message(head + QStringLiteral(", connection may have been lost"), false, 5000);
    } else if (n < limit) {
        const double seconds = client_.tmrPing.Interval() / 1000.0 * (2.0 * (limit - n));
        client_.Show_Status_Message(head + QStringLiteral(", renegotiation in ") +
                                        QString::number(seconds, 'g', 15) + QStringLiteral(" seconds"),
                                    true, 5000);
    } else {
        client_.Show_Status_Message(QStringLiteral("Unanswered PONG limit reached, renegotiating connection"),
                                    true, 5000);
        Disconnect_From_Server();
        if (client_.Unloading) return;
        Attempt_Server_Connection();
    }
}

void ServerLink::tmrUDP_Timer()
{
    step([&] { client_.tmrUDP.setEnabled(false); });
    const quint64 acceptedBefore = connectsAccepted_;
    step([&] {
        MsgBox(QStringLiteral("Connection to server timed out.  Please make sure that you have the ") +
                   QStringLiteral(
                       "correct IP address for the server entered on the \"Connect to Server\" screen.  "),
               Mb::OKOnly | Mb::Exclamation, QStringLiteral("Connection Failed"));
    });
    // A late acceptance that came while the box was open stands.
    if (client_.Unloading || connectsAccepted_ != acceptedBefore) return;
    step([&] { client_.Show_Status_Message(QStringLiteral("Connection to server timed out"), true, 5000); });
    for (int tab = 1; tab <= G.TabCount && tab <= Globals::kTabs; ++tab)
        step([&] { client_.lstUsers[tab]->clear(); });
    step([&] { client_.Set_Disconnected_State(); });
    step([&] { Set_Mouse_Pointer(0); });
}
