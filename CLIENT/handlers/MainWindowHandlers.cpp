/*
 * Passes each kind of received datagram on to the object that handles it, with the arguments
 * unchanged: chat lines go to the chat renderer, the other kinds to the server commands. Both are
 * asked from the main window at each call, so this object keeps no state but its reference to that
 * window, which has to outlive it.
 */
#include "handlers/MainWindowHandlers.h"

#include "handlers/ServerCommands.h"
#include "window/ChatRenderer.h"
#include "window/frmClient.h"

void MainWindowHandlers::serverMessage(const QString& name, int16_t length, const QString& data)
{
    client_.serverCommands().Handle_Server_Message(name, length, data);
}

void MainWindowHandlers::userList(int16_t length, const QString& data, int tab)
{
    client_.serverCommands().Refresh_User_List(length, data, tab);
}

void MainWindowHandlers::chatLine(const QString& data, const QString& kind, int tab)
{
    client_.chatRenderer().Display_Chat_Message(data, kind, tab);
}

void MainWindowHandlers::stickyMessage(const QString& name, const QString& data, bool onTop)
{
    client_.serverCommands().Store_Sticky_Message(name, data, onTop);
}

void MainWindowHandlers::broadcast(const QString& data)
{
    client_.serverCommands().Show_Broadcast(data);
}

void MainWindowHandlers::userRights(const QString& data)
{
    client_.serverCommands().Set_User_Rights(data);
}

void MainWindowHandlers::buildVersion(const QString& name, const QString& data)
{
    client_.serverCommands().Check_Build_Version(name, data);
}

void MainWindowHandlers::fileOffer(const QString& name, const QString& data)
{
    client_.serverCommands().Handle_File_Offer(name, data);
}
