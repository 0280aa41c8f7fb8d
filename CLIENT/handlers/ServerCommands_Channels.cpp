// The server's answers to the channel requests: joined or wrong password, the
// channel list and a channel's users, the topic, the message board, the lock state.

#include "handlers/ServerCommands.h"
#include "dialogs/frmChannels.h"
#include "dialogs/frmMessageBoard.h"
#include "dialogs/frmTopic.h"
#include "platform/Prompts.h"
#include "platform/WinColor.h"
#include "platform/WindowHelpers.h"
#include "settings/Globals.h"
#include "window/ImageList1.h"
#include "window/frmClient.h"

#include <QPlainTextEdit>

namespace {

constexpr int kLockButton = 24;

QString upperTrimmed(const QString& s)
{
    QString u = s.trimmed();
    for (QChar& c : u)
        c = c.toUpper();
    return u;
}

// A dialog answer for a window that is already open replaces its text and shows it
// again as it is: a second modal loop over the same window would end the first.
template <class F> bool bringForwardIfOpen()
{
    F* open = Forms::find<F>();
    if (!open || !open->isVisible()) return false;
    WindowHelpers::bringToFront(open);
    return true;
}

} // namespace

void ServerCommands::setChannelLock(const QString& channel, bool locked)
{
    client_.setToolbar1ButtonImage(kLockButton, locked ? ImageList1::UnlockPicture : ImageList1::LockPicture);
    client_.setToolbar1ButtonToolTip(kLockButton, locked ? QStringLiteral("Unlock the channel")
                                                         : QStringLiteral("Lock the channel"));
    client_.lockString = locked ? QStringLiteral("Locked") : QString();
    client_.setPanelText(2, client_.lockString);
    const QString named = upperTrimmed(channel);
    for (int tab = 1; tab <= G.TabCount && tab <= Globals::kTabs; ++tab)
        if (upperTrimmed(client_.tabCaption(tab)) == named) G.TabLocked[tab] = locked;
}

void ServerCommands::On_LOCKED(int16_t, const QString& messageData)
{
    setChannelLock(messageData, true);
}

void ServerCommands::On_UNLOCKED(int16_t, const QString& messageData)
{
    setChannelLock(messageData, false);
}

void ServerCommands::On_LIST(int16_t, const QString& messageData)
{
    G.ChannelListData = messageData;
    if (bringForwardIfOpen<frmChannels>()) return;
    // Waits here while the list is open; its "REFRESH" answers are handled meanwhile.
    Forms::get<frmChannels>().showModal();
}

void ServerCommands::On_REFRESH(int16_t, const QString& messageData)
{
    frmChannels* list = Forms::find<frmChannels>();
    if (!list || !list->isVisible()) return;
    list->showChannelUsers(frmChannels::channelUserRows(messageData));
}

void ServerCommands::On_CHANNEL(int16_t, const QString& messageData)
{
    G.CurrentChannel = messageData;
    client_.Set_Mouse_Pointer(0);
    const int tab = client_.selectedTab();
    client_.setTabCaption(tab, messageData.trimmed());
    // A late answer (after "KICKED", "DOWN" or a failure) names the tab but opens no typing.
    if (!G.IsConnected) return;
    QPalette p = client_.txtSend->palette();
    p.setColor(QPalette::Base, WinColor::fromText(G.ChatBackColor[tab]));
    client_.txtSend->setPalette(p);
    client_.txtSend->setEnabled(true);
}

void ServerCommands::On_TOPIC(int16_t, const QString& messageData)
{
    G.TopicData = messageData;
    if (bringForwardIfOpen<frmTopic>()) return;
    Forms::get<frmTopic>().showModal();
}

void ServerCommands::On_PASSWORD(int16_t, const QString&)
{
    MsgBox(QStringLiteral("Incorrect password for channel  "), Mb::OKOnly | Mb::Exclamation,
           QStringLiteral("Wrong Password"));
    if (client_.Unloading) return;
    client_.Set_Mouse_Pointer(0);
}

void ServerCommands::On_MSGBOARD(int16_t, const QString& messageData)
{
    G.MessageBoardData = messageData;
    // An open viewer keeps the board it shows until it is opened again.
    frmMessageBoard& board = Forms::get<frmMessageBoard>();
    board.show();
    WindowHelpers::bringToFront(&board);
}
