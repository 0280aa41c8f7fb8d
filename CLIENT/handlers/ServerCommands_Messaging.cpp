// The server's answers that open the messaging windows: the users and channels to tick, the
// all-users report, and the window of received sticky messages.

#include "handlers/ServerCommands.h"
#include "dialogs/frmBroadChannel.h"
#include "dialogs/frmBroadcast.h"
#include "dialogs/frmStickyMessage.h"
#include "dialogs/frmUserList.h"
#include "platform/Forms.h"
#include "platform/WindowHelpers.h"
#include "settings/Globals.h"

void ServerCommands::showStickyMessageWindow()
{
    // An open window stays on the message it shows; its update tick picks the new one up. Another
    // user's message is no request of this user's: the keyboard stays where it is.
    Forms::get<frmStickyMessage>().show();
}

void ServerCommands::On_USERLIST(int16_t, const QString& messageData)
{
    G.UserListData = messageData;
    // A fresh window reads the new list; a send under way in the old one still finishes.
    Forms::unload<frmBroadcast>();
    Forms::get<frmBroadcast>().show();
}

void ServerCommands::On_CHANNELLIST(int16_t, const QString& messageData)
{
    G.UserListData = messageData;
    // An open window keeps its list, ticks and text.
    Forms::get<frmBroadChannel>().show();
}

void ServerCommands::On_R_USERLIST(int16_t, const QString& messageData)
{
    G.RUserListData = messageData;
    Forms::get<frmUserList>().show();
}
