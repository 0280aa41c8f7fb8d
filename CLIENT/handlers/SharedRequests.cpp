/*
 * Turns actions of the dialogs and the toolbar into requests sent under the user's nickname
 * through the server link. Names followed by more data go out as cells of fixed width, so what
 * follows starts at a fixed offset. Reply_To_Whisper and Go_Home_Channel also change the selected
 * tab's lists in the main window. Nothing here waits for an answer.
 */
#include "handlers/SharedRequests.h"

#include "connection/ServerLink.h"
#include "settings/Globals.h"
#include "window/frmClient.h"

#include <QCheckBox>
#include <QListWidget>

namespace {

constexpr int kCellWidth = 16;

// Pads or cuts to exactly 16 characters: a name of 5 gets 11 blanks, one of 20 loses its last 4.
QString nameCell(const QString& name)
{
    return name.leftJustified(kCellWidth, QLatin1Char(' '), true);
}

} // namespace

void SharedRequests::Send_UDP_Message(const QString& msgType, const QString& msgName, const QString& msgData)
{
    client_.serverLink().Send_UDP_Message(msgType, msgName, msgData);
}

void SharedRequests::Refresh_Channel_frmChannels(const QString& whichChannel)
{
    Send_UDP_Message(QStringLiteral("REFRESH"), G.NickName, whichChannel);
}

void SharedRequests::Join_From_List(const QString& whichChannel)
{
    G.NewChannelName = nameCell(whichChannel);
    // The word stands for no password and stays in the global after the send.
    if (G.NewChannelPassword.isEmpty()) G.NewChannelPassword = QStringLiteral("NONE");
    // The selected tab's digit goes on the type as it is sent: the join is for that tab.
    Send_UDP_Message(QStringLiteral("CREATE"), G.NickName, G.NewChannelName + G.NewChannelPassword);
}

void SharedRequests::Page_User(const QString& userName, const QString& pageText)
{
    const QString cell = nameCell(userName);
    if (cell.trimmed().isEmpty()) return;
    Send_UDP_Message(QStringLiteral("PAGE"), G.NickName, cell + pageText);
    const QString notice = QStringLiteral("Your page was sent to ") + cell;
    // The cell has a fixed width, so the length is always 22 + 16 = 38 and fits the cast.
    client_.Handle_Server_Message(QStringLiteral("MESSAGE"), static_cast<int16_t>(notice.size()), notice);
}

void SharedRequests::Set_Message_Board(const QString& messageText, bool echo)
{
    Send_UDP_Message(echo ? QStringLiteral("BOARD") : QStringLiteral("SILENTBOARD"), G.NickName, messageText);
}

void SharedRequests::Reply_To_Whisper()
{
    if (G.ReplyToUser.isEmpty()) {
        client_.Show_Status_Message(QStringLiteral("No user was found to reply to"), false, 5000);
        return;
    }
    const int tab = client_.selectedTab();
    client_.lstWhisper[tab]->clear();
    // Each change of a tick runs the list's handling at once (whisper list, "QUERYWSP");
    // the list may change meanwhile, so its length is read anew every turn.
    QListWidget* users = client_.lstUsers[tab];
    bool found = false;
    // No stop at the match: the rows below it must still lose their ticks.
    for (int i = 0; i < users->count(); ++i) {
        users->item(i)->setCheckState(Qt::Unchecked);
        // Unticking may have shortened the list, so the row is checked again before it is read.
        if (i >= users->count() || users->item(i)->text() != G.ReplyToUser) continue;
        users->item(i)->setCheckState(Qt::Checked);
        client_.chkWhisper->setChecked(true);
        found = true;
    }
    if (found) {
        client_.Show_Status_Message(QStringLiteral("Whisper set to reply to ") + G.ReplyToUser, false, 5000);
        return;
    }
    // The user is not in this tab's list. The flag is set before the request goes out, so it
    // already stands when an answer comes.
    G.BroadcastPreselect = true;
    Send_UDP_Message(QStringLiteral("GETUSERS"), G.NickName, QStringLiteral(" "));
}

void SharedRequests::Go_Home_Channel()
{
    const int tab = client_.selectedTab();
    if (tab == 1) {
        if (G.StartChannelLogin.trimmed().isEmpty()) {
            client_.Show_Status_Message(QStringLiteral("Home channel must be preset on the CONNECT window"),
                                        false, 5000);
            return;
        }
        // A name cell even when the start-up value was never padded.
        const QString password = G.StartChannelPswd.isEmpty() ? QStringLiteral("NONE") : G.StartChannelPswd;
        Send_UDP_Message(QStringLiteral("CREATE"), G.NickName,
                         nameCell(G.StartChannelLogin.left(kCellWidth)) + password);
        return;
    }
    // The arrays below are indexed by tab and hold null at 0 and 1.
    if (tab < 2 || tab > Globals::kTabs) return;
    // The caption names the channel being left, so it is read before "(none)" replaces it.
    Send_UDP_Message(QStringLiteral("GONEHOME"), G.NickName, client_.tabCaption(tab));
    client_.lstUsers[tab]->clear();
    client_.lstWhisper[tab]->clear();
    client_.setTabCaption(tab, QStringLiteral("(none)"));
    QString* const names[] = {nullptr,          nullptr,         &G.SecondaryChannel, &G.TertiaryChannel,
                              &G.FourthChannel, &G.FifthChannel, &G.SixthChannel};
    QString* const passwords[] = {
        nullptr,           nullptr,          &G.SecondaryChannelPw, &G.TertiaryChannelPw, &G.FourthChannelPw,
        &G.FifthChannelPw, &G.SixthChannelPw};
    names[tab]->clear();
    passwords[tab]->clear();
    // Comes last, since the link takes its digit from the selected tab: the request above goes out
    // with the old tab still selected.
    client_.selectTab(1);
}
