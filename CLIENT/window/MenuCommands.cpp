// The Server, Operator and user-menu commands: own state, channels, other users, the
// operator's moves, and the traffic log and About windows.

#include "window/MenuCommands.h"

#include "connection/DatagramFrame.h"
#include "connection/LinkOwner.h"
#include "dialogs/frmCreateChannel.h"
#include "dialogs/frmLog.h"
#include "dialogs/frmPage.h"
#include "dialogs/frmSplash.h"
#include "dialogs/frmUser.h"
#include "platform/Blanks.h"
#include "platform/Clock.h"
#include "platform/Forms.h"
#include "platform/Prompts.h"
#include "platform/Step.h"
#include "platform/WindowHelpers.h"
#include "settings/Globals.h"
#include "window/frmClient.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>

namespace {

constexpr int16_t kNoticeMs = 5000;
constexpr int16_t kAwayAfterBoardMs = 100;
constexpr int kBoardTimeWidth = 10;

// Shows a modeless window, bringing it forward.
template <class F> void showModeless()
{
    step([] {
        F& f = Forms::get<F>();
        f.show();
        WindowHelpers::bringToFront(&f);
    });
}

} // namespace

MenuCommands::MenuCommands(frmClient& client) : client_(client) {}

// The name field is the user's own nickname; moveCurrentUser goes round this because it must put
// another name there.
void MenuCommands::send(const QString& type, const QString& data)
{
    client_.Send_UDP_Message(type, G.NickName, data);
}

QString MenuCommands::currentUserCell() const
{
    const QListWidget* list = client_.lstUsers[client_.selectedTab()];
    // A tab without a user list is treated like a list without a current entry.
    const QListWidgetItem* current = list ? list->currentItem() : nullptr;
    return current ? current->text() : QString();
}

// ---- Server menu ----

void MenuCommands::mnuListChannels_Click()
{
    step([&] { send(QStringLiteral("LIST"), QStringLiteral(" ")); });
    // Stays busy when this returns; nothing here sets the pointer back.
    step([&] { client_.Set_Mouse_Pointer(LinkOwner::BusyPointer); });
}

void MenuCommands::mnuJoin_Click()
{
    createOrJoin(QStringLiteral("&Join"));
}

void MenuCommands::mnuCreateChannel_Click()
{
    createOrJoin(QStringLiteral("&Create"));
}

void MenuCommands::createOrJoin(const QString& buttonCaption)
{
    // The caption is all that sets Join apart from Create here: both end in the same "CREATE"
    // request.
    G.CreateButtonCaption = buttonCaption;
    // Cleared before the prompt, because a name still empty afterwards is how a cancelled prompt
    // is recognised. It also drops what an earlier prompt or moveCurrentUser left in these
    // globals.
    G.NewChannelPassword.clear();
    G.NewChannelName.clear();
    step([] { Forms::get<frmCreateChannel>().showModal(); });
    // The program may have begun to close while the prompt was open, and then nothing more is
    // sent.
    if (client_.Unloading || G.NewChannelName.isEmpty()) return;
    // Must come before the send, where name and password are joined with no separator between
    // them.
    G.NewChannelName = DatagramFrame::nameCell(G.NewChannelName);
    if (G.NewChannelPassword.isEmpty()) G.NewChannelPassword = QStringLiteral("NONE");
    // The selected tab's digit goes on the type as it is sent: the channel is for that tab.
    send(QStringLiteral("CREATE"), G.NewChannelName + G.NewChannelPassword);
}

void MenuCommands::mnuFind_Click()
{
    G.FindUserName.clear();
    step([] { Forms::get<frmUser>().showModal(); });
    if (client_.Unloading || G.FindUserName.isEmpty()) return;
    // A copy, so that the request and the notice name the same user.
    const QString name = G.FindUserName;
    step([&] { send(QStringLiteral("FIND"), name); });
    client_.Show_Status_Message(QStringLiteral("Searching for ") + name, false, kNoticeMs);
}

void MenuCommands::mnuPage_Click()
{
    // Set before the test below, so it is also renewed when an open prompt only comes forward.
    G.SelectedNames = currentUserCell();
    // One page prompt at a time: an open one comes forward with what is typed in it.
    if (frmPage* open = Forms::find<frmPage>(); open && open->isVisible()) {
        WindowHelpers::bringToFront(open);
        return;
    }
    showModeless<frmPage>();
}

void MenuCommands::mnuBroadcast_Click()
{
    // Sends no broadcast itself, only the request for the users.
    send(QStringLiteral("GETUSERS"), QStringLiteral(" "));
}

void MenuCommands::mnuBroadcastChannel_Click()
{
    send(QStringLiteral("GETCHANNELS"), QStringLiteral(" "));
}

void MenuCommands::mnuMessageBoard_Click()
{
    send(QStringLiteral("GETBOARD"), client_.tabCaption(client_.selectedTab()));
}

void MenuCommands::mnuClearBoard_Click()
{
    G.AwayMessage.clear();
    step([&] {
        const QString time = DatagramFrame::fitted(Format_Time_12_Short(Clock::now()), kBoardTimeWidth);
        client_.Set_Message_Board(time, true);
    });
    // isHidden() tells whether the label itself was hidden. isVisible() would also be false while
    // the whole window is hidden, and Away would then be left on.
    if (client_.lblAway->isHidden()) return;
    client_.Wait(kAwayAfterBoardMs);
    // The user may have ended Away during the wait; the toggle would turn it on again.
    if (client_.Unloading || !G.IsAway) return;
    mnuAway_Click();
}

void MenuCommands::mnuAway_Click()
{
    // The flag is bound by reference, so toggleOwnState changes G.IsAway itself.
    toggleOwnState({G.IsAway, client_.mnuAway, client_.lblAway, QStringLiteral("AWAY"),
                    QStringLiteral("You are now 'Away' from chat"), QStringLiteral("You are no longer 'Away'")});
}

void MenuCommands::mnuDnd_Click()
{
    toggleOwnState({G.IsDoNotDisturb, client_.mnuDnd, client_.lblDND, QStringLiteral("DISTURB"),
                    QStringLiteral("Do Not Disturb enabled"), QStringLiteral("Do Not Disturb disabled")});
}

// The state variable alone decides; the mark, the request, the notice and the indicator follow it.
void MenuCommands::toggleOwnState(const OwnState& s)
{
    const bool on = !s.state;
    s.state = on;
    // Set outright from the new state, whatever mark the click left on the action.
    step([&] { s.mark->setChecked(on); });
    step([&] { send(s.request, on ? QStringLiteral("ON") : QStringLiteral("OFF")); });
    step([&] { client_.Show_Status_Message(on ? s.onNotice : s.offNotice, false, kNoticeMs); });
    step([&] { s.indicator->setVisible(on); });
}

void MenuCommands::mLogShow_Click()
{
    showModeless<frmLog>();
}

// ---- Operator menu ----

void MenuCommands::mnuAll_Click()
{
    // Unlike Away, no flag is used here: the check mark is the state, and its opposite is what
    // gets set and sent.
    const bool on = !client_.mnuAll->isChecked();
    step([&] { client_.mnuAll->setChecked(on); });
    send(QStringLiteral("SPY"), on ? QStringLiteral("MONALLON") : QStringLiteral("MONALLOFF"));
}

void MenuCommands::mnuOperPanel_Click()
{
    send(QStringLiteral("OPERPANEL"), QString());
}

void MenuCommands::mnuOperOff_Click()
{
    // Hides the menu's entry in the menu bar. Both steps are local; the server is sent nothing.
    step([&] { client_.mnuOper->menuAction()->setVisible(false); });
    G.IsOperator = false;
}

// ---- User menu ----

void MenuCommands::mnuPageUser_Click()
{
    mnuPage_Click();
}

void MenuCommands::mnuQueryUser_Click()
{
    // The command word and the name travel together in the data field, the name with any blanks
    // its cell has.
    send(QStringLiteral("COMMAND"), QStringLiteral("WHOIS ") + currentUserCell());
}

void MenuCommands::mnuShowPhone_Click()
{
    send(QStringLiteral("COMMAND"), QStringLiteral("PHONE ") + currentUserCell());
}

void MenuCommands::mnuPrivateChat_Click()
{
    // Read once, so that the request, G.PrivateRequester and the notice agree even if the
    // selection moves.
    const QString cell = currentUserCell();
    step([&] { send(QStringLiteral("REQPRIVATE"), cell); });
    G.PrivateRequester = cell;
    const QString notice = QStringLiteral("Private chat request sent to ") + G.PrivateRequester;
    // The notice takes the path of a server message, though it is made here. The size is that of
    // the whole text: 29 characters before the name, so 32 for a cell of three.
    step([&] {
        client_.Handle_Server_Message(QStringLiteral("MESSAGE"), static_cast<int16_t>(notice.size()), notice);
    });
}

void MenuCommands::mnuKick_Click()
{
    send(QStringLiteral("KICK"), currentUserCell());
}

void MenuCommands::mnuSendToPublic_Click()
{
    moveCurrentUser(QStringLiteral("PUBLIC"));
}

void MenuCommands::mnuBanish_Click()
{
    const QString channel = trimBlanks(client_.txtSend->toPlainText());
    // A box holding only blanks counts as empty too. The user gets the prompt and nothing is sent.
    if (channel.isEmpty()) {
        MsgBox(QStringLiteral("You must enter the channel name in the outbound text box   "),
               Mb::OKOnly | Mb::Exclamation, QStringLiteral("Enter Channel Name"));
        return;
    }
    moveCurrentUser(channel);
    // Cleared only after a move; the early return above leaves the text box as it was.
    step([&] { client_.txtSend->clear(); });
}

void MenuCommands::moveCurrentUser(const QString& channel)
{
    // Uses the same globals as createOrJoin and overwrites them. The data has the same form as
    // there, always with "NONE" for the password.
    G.NewChannelName = DatagramFrame::nameCell(channel);
    G.NewChannelPassword = QStringLiteral("NONE");
    // The name field names the user to be moved; the server knows the operator by the source.
    step([&] {
        client_.Send_UDP_Message(QStringLiteral("CREATE"), currentUserCell(), G.NewChannelName + G.NewChannelPassword);
    });
}

void MenuCommands::mnuVoice_Click()
{
    send(QStringLiteral("VOICE"), currentUserCell());
}

// ---- Help menu ----

void MenuCommands::mnuAbout_Click()
{
    // The splash window reads the flag while it loads, which showing it does.
    G.SplashAsAbout = true;
    showModeless<frmSplash>();
    // Put back at once, so that a later load of the window is not taken for About.
    G.SplashAsAbout = false;
}
