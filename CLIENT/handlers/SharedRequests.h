#pragma once
// The requests that dialogs and the toolbar share: channel users, joins from the channel
// list, pages, the message board, reply to a whisperer and the home channel.

#include <QString>

class frmClient;

class SharedRequests
{
public:
    explicit SharedRequests(frmClient& client) : client_(client) {}

    void Refresh_Channel_frmChannels(const QString& whichChannel);
    void Join_From_List(const QString& whichChannel);
    void Page_User(const QString& userName, const QString& pageText);
    void Set_Message_Board(const QString& messageText, bool echo);
    void Reply_To_Whisper(); // the REPLYUSER button
    void Go_Home_Channel();  // the HOMECHANNEL button

private:
    // Through the server link, which adds the selected tab's digit where a type takes one.
    void Send_UDP_Message(const QString& msgType, const QString& msgName, const QString& msgData);

    frmClient& client_;
};
