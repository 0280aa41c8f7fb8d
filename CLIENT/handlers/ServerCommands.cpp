// The entry of every server sub-command, the notice line, and the sub-commands of a
// connection's life: the login answers, the keep-alive, the ends, and the changes the
// server makes to the user's own details.

#include "handlers/ServerCommands.h"
#include "platform/Step.h"
#include "platform/Blanks.h"

#include "automation/PluginHost.h"
#include "connection/DatagramFrame.h"
#include "connection/LoginRecords.h"
#include "connection/ServerLink.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "platform/RichTextBox.h"
#include "platform/WinColor.h"
#include "settings/Globals.h"
#include "settings/SmallHelpers.h"
#include "window/ImageList1.h"
#include "window/frmClient.h"
#include "window/frmOnTop.h"

#include <QAction>
#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <cmath>
#include <limits>
#include <optional>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kNoticeFont = QStringLiteral("MS Sans Serif");
constexpr int kTrayTipWidth = 64;
// The last usable index of G.ServerIP. The count below may reach 100, one more than this, so
// writes are checked against the slot and not the count.
constexpr int kLastServerSlot = 99;
constexpr int16_t kServerIPCountLimit = 100;

QString upper(const QString& s)
{
    // Letter by letter, so the length never changes; a whole-string conversion can turn one letter
    // into two.
    QString u = s;
    for (QChar& c : u)
        c = c.toUpper();
    return u;
}

// The leading decimal number of a text, as far as it goes (sign, digits, fraction); none gives 0.
double leadingNumber(const QString& text)
{
    // Reads like " -12.5abc" to -12.5 and "abc" to 0. There is no exponent, so "1e5" reads as 1.
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) ++i;
    // isDigit also accepts the digits of other scripts; the second test keeps to 0 to 9.
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 0x80)
        ++i;
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < text.size() && text[i].isDigit() && text[i].unicode() < 0x80)
            ++i;
    }
    bool ok = false;
    // A lone sign or point passes the scan but does not convert, and gives 0 as well.
    const double v = text.mid(start, i - start).toDouble(&ok);
    return ok ? v : 0.0;
}

// A colour text read as its number; no number reads as 0 (black).
QColor colourOf(const QString& text)
{
    const double v = leadingNumber(text);
    // Tested before the cast, because casting a double outside the 32-bit range is undefined.
    // 3000000000 therefore gives black.
    if (!(v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()))
        return WinColor::toQColor(0);
    return WinColor::toQColor(static_cast<int32_t>(v));
}

// "True" or "False" in any case, or a number (not 0 is True); anything else does not convert.
std::optional<bool> toBoolean(const QString& value)
{
    const QString u = upper(value);
    if (u == QLatin1String("TRUE")) return true;
    if (u == QLatin1String("FALSE")) return false;
    bool ok = false;
    // Here the whole text must be a number, unlike in leadingNumber: "1" is true, "0" is false and
    // "1x" does not convert.
    const double v = value.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v != 0.0;
}

// Inserts text + CR LF at the end of a pane, on a line of its own.
void appendNoticeLine(RichTextBox* pane, const QString& text, const QTextCharFormat& format)
{
    pane->caretToEnd({});
    // When the last line is still open, "Hi" goes in as CR LF, "Hi", CR LF; otherwise the leading
    // break is left out.
    pane->appendText((pane->lastLineOpen() ? kCrLf : QString()) + text + kCrLf, format);
    // The next text typed there is plain again.
    static const QTextCharFormat plain = [] {
        QTextCharFormat f;
        f.setFontWeight(QFont::Normal);
        f.setForeground(QColor(Qt::black));
        return f;
    }();
    pane->caretToEnd(plain);
    // Soon, not now: a notice amid a flood leaves the pane's writing its share a turn.
    pane->scrollToEndSoon();
}

using Handler = void (ServerCommands::*)(int16_t, const QString&);

// One row of the dispatch table read by Handle_Server_Message. A row with a handler gets the
// length and the data; a row without one prints the data as a notice, and only then does noticeTab
// count.
struct Route
{
    const char* word;
    Handler handler; // nullptr: the notice line
    int noticeTab;   // for the notice line: 0 the selected tab, 1 to 6 that tab
};

// In the order they are recognised.
const Route kRoutes[] = {
    {"CONNECT", &ServerCommands::On_CONNECT, 0},
    {"PING", &ServerCommands::On_PING, 0},
    {"LOCKED", &ServerCommands::On_LOCKED, 0},
    {"UNLOCKED", &ServerCommands::On_UNLOCKED, 0},
    {"LIST", &ServerCommands::On_LIST, 0},
    {"USERLIST", &ServerCommands::On_USERLIST, 0},
    {"CHANNELLIST", &ServerCommands::On_CHANNELLIST, 0},
    {"DOWN", &ServerCommands::On_DOWN, 0},
    {"REFRESH", &ServerCommands::On_REFRESH, 0},
    {"PAGE", &ServerCommands::On_PAGE, 0},
    {"DUPUSER", &ServerCommands::On_DUPUSER, 0},
    {"RESPONSE", &ServerCommands::On_RESPONSE, 0},
    {"R_USERLIST", &ServerCommands::On_R_USERLIST, 0},
    {"ALERT", &ServerCommands::On_ALERT, 0},
    {"ALERTOFF", &ServerCommands::On_ALERTOFF, 0},
    {"ALERTLIST", &ServerCommands::On_ALERTLIST, 0},
    {"SHOWALERT", &ServerCommands::On_SHOWALERT, 0},
    {"EDITALERT", &ServerCommands::On_EDITALERT, 0},
    {"MESSAGE", nullptr, 0},
    {"MESSAGE1", nullptr, 1},
    {"MESSAGE2", nullptr, 2},
    {"MESSAGE3", nullptr, 3},
    {"MESSAGE4", nullptr, 4},
    {"MESSAGE5", nullptr, 5},
    {"MESSAGE6", nullptr, 6},
    {"VERSION", &ServerCommands::On_VERSION, 0},
    {"KICKED", &ServerCommands::On_KICKED, 0},
    {"FULL", &ServerCommands::On_FULL, 0},
    {"CHANNEL", &ServerCommands::On_CHANNEL, 0},
    {"TOPIC", &ServerCommands::On_TOPIC, 0},
    {"PASSWORD", &ServerCommands::On_PASSWORD, 0},
    {"MSGBOARD", &ServerCommands::On_MSGBOARD, 0},
    {"NAME", &ServerCommands::On_NAME, 0},
    {"OPERATOR", &ServerCommands::On_OPERATOR, 0},
    {"ADMIN", &ServerCommands::On_ADMIN, 0},
    {"OPERPANEL", &ServerCommands::On_OPERPANEL, 0},
    {"SHOWMOTD", &ServerCommands::On_SHOWMOTD, 0},
    {"DENYFILE", &ServerCommands::On_DENYFILE, 0},
    {"ACCEPTFILE", &ServerCommands::On_ACCEPTFILE, 0},
    {"REQPRIVATE", &ServerCommands::On_REQPRIVATE, 0},
    {"BEGPRIVATE", &ServerCommands::On_BEGPRIVATE, 0},
    {"OUTPRIVATE", &ServerCommands::On_OUTPRIVATE, 0},
    {"PRIVATE", &ServerCommands::On_PRIVATE, 0},
    {"ZAP", &ServerCommands::On_ZAP, 0},
    {"SIGNON", &ServerCommands::On_SIGNON, 0},
    {"SIGNOFF", &ServerCommands::On_SIGNOFF, 0},
    {"BUDDYLIST", &ServerCommands::On_BUDDYLIST, 0},
    {"RESET", &ServerCommands::On_RESET, 0},
};

QString infoRecord()
{
    // Built from the globals at each call, so the INFO sent by On_ZAP already carries the detail
    // that was just changed.
    return LoginRecords::infoRecord(G.RealName, G.Phone1, G.Phone2, G.AdditionalInfo, G.LocalHost);
}

} // namespace

ServerCommands::ServerCommands(frmClient& client) : client_(client) {}

ServerCommands::~ServerCommands() = default;

// ===================================================================================
// Entry
// ===================================================================================

void ServerCommands::Handle_Server_Message(const QString& messageName, int16_t messageLen,
                                           const QString& messageData)
{
    const QString sub = trimBlanks(messageName);
    // The first row with exactly this word wins. Case matters, and "MESSAGE" does not catch
    // "MESSAGE1", so the order of those rows is free.
    for (const Route& r : kRoutes) {
        if (sub != QLatin1String(r.word)) continue;
        if (r.handler)
            (this->*r.handler)(messageLen, messageData);
        else
            Print_Notice_Line(r.noticeTab, messageData);
        return;
    }
    // Reached only when no row matched; a notice or a handler has returned before.
    step([&] {
        client_.Show_Status_Message(QStringLiteral("Unhandled Server Message: ") + messageData, false, 7500);
    });
}

// ===================================================================================
// The notice line
// ===================================================================================

void ServerCommands::Print_Notice_Line(int tab, const QString& messageData)
{
    const int selected = client_.selectedTab();
    // With tab 2 selected, 0 gives 2 and 5 gives 5. A number outside the tabs falls back to the
    // selected tab, so the array accesses below stay in range.
    const int t = tab >= 1 && tab <= Globals::kTabs ? tab : selected;
    // The colour is that of the selected tab, even when the notice is printed in another one.
    const QColor colour = G.EchoInOwnColour ? colourOf(G.ChatTextColor[selected]) : QColor(Qt::black);

    step([&] {
        QTextCharFormat format;
        format.setFontFamilies({kNoticeFont});
        format.setFontWeight(QFont::Bold);
        format.setFontItalic(false);
        format.setFontUnderline(false);
        format.setForeground(colour);
        appendNoticeLine(client_.txtMessages[t], messageData, format);
    });
    step([&] {
        // Leaves this step only; history, popup, sound and tab light still follow.
        if (!G.ShowInPreview[t]) return;
        // The preview keeps its own font; appending to a closed preview creates it unseen.
        QTextCharFormat format;
        format.setFontWeight(QFont::Bold);
        format.setForeground(colour);
        appendNoticeLine(Forms::get<frmOnTop>().txtChat, messageData, format);
    });
    step([&] {
        if (client_.RecordHistory) client_.Add_To_History(messageData);
    });
    step([&] {
        // The popup comes first: with it on, the window is restored and the tray icon does not
        // flash, even if ServerNothing is set too.
        if (G.ServerPopup) {
            client_.Restore_Main_Window();
        } else if (client_.isMinimized() && G.ServerNothing) {
            client_.tmrIconFlash.setEnabled(true);
            // The tip is filled to a fixed 64 characters: "Hi" becomes 2 letters, a terminating
            // zero and 61 blanks. Longer text is cut to 64.
            G.TrayIconData.szTip =
                (messageData + QChar(0)).leftJustified(kTrayTipWidth, QLatin1Char(' '), true);
        }
    });
    step([&] {
        // A cleared ServerSoundArmed silences just this notice, as it is set again below.
        if (!G.TabPlaySound[t] || !G.PlayServerSound || !G.ServerSoundArmed) return;
        // PlaySound 0 plays in any window state, 2 only while the window is minimized; other
        // values stay silent.
        if (G.PlaySound == 0 || (G.PlaySound == 2 && client_.isMinimized()))
            Play_Sound_File(G.ServerSound, 1);
    });
    // Both flags act on one notice line only.
    G.ServerSoundArmed = true;
    G.EchoInOwnColour = false;
    step([&] {
        // The light marks a tab the user is not looking at, so a notice in the selected tab sets
        // none.
        if (t == client_.selectedTab() || !G.TabMessageLight) return;
        client_.setTabImage(t, ImageList1::MessageLight);
        client_.setTabCaption(t, client_.tabCaption(t));
    });
    step([&] {
        // Comes after the light step, which compares t with the selected tab; selecting first
        // would make them equal and no light would be set.
        if (G.ForceTabMessage) client_.selectTab(t);
    });
}

void ServerCommands::appendLine(RichTextBox* pane, const QString& text, const QTextCharFormat& format)
{
    appendNoticeLine(pane, text, format);
}

// ===================================================================================
// Login accepted, keep-alive
// ===================================================================================

void ServerCommands::On_CONNECT(int16_t, const QString&)
{
    // The login was accepted. The state and the controls change at once; the user's details follow
    // after a wait, then the remembered channels are entered one by one, and the plug-in rules run
    // at the end.
    client_.serverLink().noteConnectAccepted();
    step([&] { client_.txtSend->setEnabled(true); });
    step([&] { client_.setPanelText(1, QStringLiteral("Connected")); });
    step([&] {
        for (QAction* a : {client_.mnuDisconnect, client_.mnuJoin, client_.mnuCreateChannel,
                           client_.mnuListChannels, client_.mnuTopic, client_.mnuFind, client_.mnuPage,
                           client_.mnuBroadcast, client_.mnuBroadcastChannel, client_.mnuMessageBoard,
                           client_.mnuEditMessage, client_.mnuDnd, client_.mnuAway})
            a->setEnabled(true);
    });
    step([&] {
        client_.chkWhisper->setEnabled(true);
        client_.chkBroadcast->setEnabled(true);
    });
    G.CurrentChannel = QStringLiteral("Public");
    // Set before the first wait, so code that runs during the waits already sees a connected
    // client.
    G.IsConnected = true;
    // Directly, without the status line's clearing timer.
    step([&] {
        QFont f = client_.lblMessage->font();
        f.setBold(false);
        client_.lblMessage->setFont(f);
        client_.lblMessage->clear();
    });
    step([&] { client_.setWindowTitle(QStringLiteral("Zolvane Trevik Chat Client")); });
    step([&] { client_.tmrPing.setEnabled(true); });
    step([&] {
        client_.mnuConnect->setText(QStringLiteral("Update User Info"));
        client_.setToolbar1ButtonToolTip(1, QStringLiteral("Update User Info"));
    });
    G.ConnectDialogCount = 0;
    step([&] {
        for (QAction* a : {client_.mnuFreeze, client_.mnuInsSeparator, client_.mnuRepeatMessage,
                           client_.mnuFindText, client_.mnuCreateAlert, client_.mnuShowAlerts})
            a->setEnabled(true);
        client_.mnuBuddyList->menuAction()->setEnabled(true);
    });
    step([&] {
        // Slots 0 to ServerIPCount are compared, never past the last one.
        const int last = std::min<int>(G.ServerIPCount, kLastServerSlot);
        for (int i = 0; i <= last; ++i)
            if (G.ServerIP[i] == G.LastServer) return;
        if (G.ServerIPCount >= kServerIPCountLimit) return;
        ++G.ServerIPCount;
        // With a count of 3 the new address goes into slot 4. With 99 the count becomes 100, which
        // has no slot, so nothing is written.
        if (G.ServerIPCount <= kLastServerSlot) G.ServerIP[G.ServerIPCount] = G.LastServer;
    });

    client_.Wait(750);
    // The client can begin to unload during the wait; nothing may be sent or shown after that.
    if (client_.Unloading) return;
    step([&] { client_.Send_UDP_Message(QStringLiteral("INFO"), G.NickName, infoRecord()); });
    step([&] { client_.Enable_Connected_Toolbar(true); });
    step([&] { client_.Set_Mouse_Pointer(0); });
    step([&] {
        if (!G.StartChannelLogin.isEmpty())
            client_.setToolbar1ButtonToolTip(10, QStringLiteral("Home Channel (") + G.StartChannel.trimmed() +
                                                     QLatin1Char(')'));
    });

    if (G.RememberChannels) {
        // Row 0 belongs to tab 2 and row 4 to tab 6, hence the index tab - 2. Tab 1 has no row; it
        // is the one selected again at the end.
        const std::pair<const QString*, const QString*> remembered[] = {
            {&G.SecondaryChannel, &G.SecondaryChannelPw},
            {&G.TertiaryChannel, &G.TertiaryChannelPw},
            {&G.FourthChannel, &G.FourthChannelPw},
            {&G.FifthChannel, &G.FifthChannelPw},
            {&G.SixthChannel, &G.SixthChannelPw}};
        for (int tab = 2; tab <= 6; ++tab) {
            const QString* channel = remembered[tab - 2].first;
            const QString* password = remembered[tab - 2].second;
            // An unused tab is passed over without a wait, so the login takes longer only for
            // channels that are really remembered.
            if (channel->trimmed().isEmpty()) continue;
            // The tab stays selected through the wait, so the "CHANNEL" answer lands in it.
            step([&] { client_.selectTab(tab); });
            step([&] {
                // The password follows the name cell directly, with no separator between them.
                client_.Send_UDP_Message(QStringLiteral("CREATE"), G.NickName,
                                         DatagramFrame::nameCell(*channel) + *password);
            });
            client_.Wait(750);
            if (client_.Unloading) return;
        }
        step([&] { client_.selectTab(1); });
    }

    // Runs after the channel requests, so the rules start with tab 1 selected when channels are
    // remembered.
    step([&] { client_.pluginHost().Run_Connect_Rules(); });
}

void ServerCommands::On_PING(int16_t, const QString&)
{
    step([&] { client_.setPanelText(2, QStringLiteral("PING")); });
    step([&] { client_.tmrPanel2.setEnabled(true); });
    // The keep-alive is answered with the same word and a single blank as data.
    step([&] { client_.Send_UDP_Message(QStringLiteral("PING"), G.NickName, QStringLiteral(" ")); });
}

// ===================================================================================
// Refusals and ends
// ===================================================================================

void ServerCommands::clearUserLists()
{
    // Bounded by the number of tabs in use and by the size of the array, so a large TabCount
    // cannot lead past the last list.
    for (int tab = 1; tab <= G.TabCount && tab <= Globals::kTabs; ++tab)
        step([&] { client_.lstUsers[tab]->clear(); });
}

void ServerCommands::On_DUPUSER(int16_t, const QString&)
{
    step([&] {
        MsgBox(QStringLiteral("That nickname is in use, please choose another one.  "),
               Mb::OKOnly | Mb::Exclamation, QStringLiteral("Duplicate User"));
    });
    // The client may have begun to unload while the box was open, so this is asked before its
    // timers and windows are touched.
    if (client_.Unloading) return;
    step([&] { client_.tmrUDP.setEnabled(false); });
    step([&] { client_.Set_Mouse_Pointer(0); });
    // The connect dialog comes back so the user can pick another name; the other refusals set the
    // disconnected state instead.
    step([&] { client_.Show_Connect_Dialog(); });
}

void ServerCommands::On_VERSION(int16_t, const QString& messageData)
{
    // The server supplies the wording, which is shown as it came.
    step([&] { MsgBox(messageData, Mb::OKOnly | Mb::Critical, QStringLiteral("Incorrect client version")); });
    if (client_.Unloading) return;
    step([&] { client_.tmrUDP.setEnabled(false); });
    step([&] { client_.Set_Mouse_Pointer(0); });
    step([&] { client_.Set_Disconnected_State(); });
}

void ServerCommands::On_FULL(int16_t, const QString&)
{
    step([&] {
        MsgBox(QStringLiteral("Sorry, the Chat Server is currently full.  Please try again shortly.   "),
               Mb::OKOnly | Mb::Exclamation, QStringLiteral("Server Full"));
    });
    if (client_.Unloading) return;
    // No channel is joined any more, so the names left in the lists would be stale.
    clearUserLists();
    step([&] { client_.Set_Mouse_Pointer(0); });
    step([&] { client_.Set_Disconnected_State(); });
}

void ServerCommands::On_KICKED(int16_t, const QString&)
{
    step([&] {
        MsgBox(QStringLiteral("You were kicked off of the server   "), Mb::OKOnly | Mb::Exclamation,
               QStringLiteral("Booted!"));
    });
    if (client_.Unloading) return;
    clearUserLists();
    // The socket stays bound: the next attempt starts from there.
    step([&] { client_.Set_Disconnected_State(); });
}

void ServerCommands::On_DOWN(int16_t, const QString&)
{
    // Changed before the box, unlike in the other endings, so the client already shows as
    // disconnected while the box waits for the user.
    step([&] { client_.Set_Disconnected_State(); });
    clearUserLists();
    step([&] { client_.Show_Status_Message(QStringLiteral("Server went down"), false, 10000); });
    step([&] {
        MsgBox(QStringLiteral("The Trevik Chat Server has been taken down"), Mb::OKOnly | Mb::Exclamation,
               QStringLiteral("Lost Connection"));
    });
    if (client_.Unloading) return;
    // Here the socket is closed, where a kick leaves it bound. An unload during the box returns
    // before this call.
    step([&] { client_.serverLink().closeSocket(); });
}

// ===================================================================================
// The user's own details, and the plug-ins' reset
// ===================================================================================

void ServerCommands::On_NAME(int16_t, const QString& messageData)
{
    // Cut to the width of a name cell, the room a name has in a request.
    G.NickName = messageData.left(DatagramFrame::NameWidth);
    // The part before the first "@"; a name that begins with "@" leaves the base as it was.
    for (qsizetype i = 1; i <= G.NickName.size(); ++i) {
        // "Bob@home" sets the base to "B", "Bo" and "Bob" in turn and stops at the fourth
        // character. Without an "@" the base ends as the whole name; an empty name leaves it
        // unchanged.
        if (G.NickName[i - 1] == QLatin1Char('@')) break;
        G.NickNameBase = G.NickName.left(i);
    }
}

void ServerCommands::On_ZAP(int16_t, const QString& messageData)
{
    step([&] {
        const qsizetype blank = messageData.indexOf(QLatin1Char(' '));
        // Data without a blank has no value and changes no setting, though the INFO below is still
        // sent.
        if (blank < 0) return;
        const QString key = upper(messageData.left(blank).trimmed());
        // Only the first blank separates: "STARTCHANNEL Main Hall" gives the value "Main Hall".
        const QString value = messageData.mid(blank).trimmed();
        if (key == QLatin1String("REALNAME")) {
            G.RealName = value;
        } else if (key == QLatin1String("STARTCHANNEL")) {
            G.StartChannel = value;
        } else if (key == QLatin1String("PHONE1")) {
            G.Phone1 = value;
        } else if (key == QLatin1String("PHONE2")) {
            G.Phone2 = value;
        } else if (key == QLatin1String("PINGSERVER")) {
            // A value that is neither a truth word nor a number leaves the setting as it was.
            if (const std::optional<bool> b = toBoolean(value)) G.PingServer = *b;
        } else if (key == QLatin1String("PINGINTERVAL")) {
            // Rounded half to even; a number past 32 bits leaves the setting as it was.
            const double v = std::nearbyint(leadingNumber(value));
            // 2.5 becomes 2 and 3.5 becomes 4; a value without a leading number becomes 0.
            if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
                G.PingInterval = static_cast<int32_t>(v);
        }
    });
    // Sent whatever the key was, so the server gets the details as the client now holds them.
    step([&] { client_.Send_UDP_Message(QStringLiteral("INFO"), G.NickName, infoRecord()); });
}

void ServerCommands::On_RESET(int16_t, const QString&)
{
    client_.serverLink().Reset_Socket();
}

// ===================================================================================
// Sticky messages
// ===================================================================================

void ServerCommands::Store_Sticky_Message(const QString& sender, const QString& text, bool onTop)
{
    // Once the table is full each new message replaces the newest slot.
    const int16_t max = std::clamp<int16_t>(G.StickyMax, 1, static_cast<int16_t>(G.StickyMessage.size() - 1));
    // A negative count is taken as 0, so the first message lands in slot 1 and slot 0 stays
    // unused. With a maximum of 5, a count of 4 gives 5, and a count of 5 stays 5 and overwrites
    // that slot.
    G.StickyCount =
        std::clamp<int16_t>(static_cast<int16_t>(std::max<int16_t>(G.StickyCount, 0) + 1), 1, max);
    StickyMessageInfo& slot = G.StickyMessage[G.StickyCount];
    slot.Text = text;
    slot.Sender = sender;
    // The time of arrival by this computer's clock, kept as finished text.
    slot.Received = Format_Time_12(Clock::now());
    slot.OnTop = onTop;
    // The slot may have held an answered message; its status must not appear under the new one.
    slot.StatusText.clear();
    step([&] {
        if (G.PlayStickySound) Play_Sound_File(G.StickySound, 1);
    });
    // Shown last, when the slot and the count are complete, since the window reads both.
    step([&] { showStickyMessageWindow(); });
}
