#pragma once
// The handlers of what the server sends: the "SERVER" sub-commands (with the local
// notice line), the user-list, broadcast, rights and build datagrams, and file offers.

#include <QObject>
#include <QString>
#include <cstdint>

class frmClient;
class QTextCharFormat;
class RichTextBox;

class ServerCommands : public QObject
{
    Q_OBJECT
public:
    explicit ServerCommands(frmClient& client);
    ~ServerCommands() override;

    // One server sub-command, recognised by its name trimmed of blanks, exactly and with regard
    // to case; with "MESSAGE" a bold notice line in the selected tab ("MESSAGE1".."MESSAGE6": that tab).
    void Handle_Server_Message(const QString& messageName, int16_t messageLen, const QString& messageData);

    // The notice line of "MESSAGE" (tab 0: the selected tab) and "MESSAGE1" to "MESSAGE6".
    void Print_Notice_Line(int tab, const QString& messageData);

    // The sub-commands of a connection's life.
    void On_CONNECT(int16_t messageLen, const QString& messageData); // waits 750 ms, and per rejoin
    void On_PING(int16_t messageLen, const QString& messageData);
    void On_DOWN(int16_t messageLen, const QString& messageData);
    void On_DUPUSER(int16_t messageLen, const QString& messageData);
    void On_VERSION(int16_t messageLen, const QString& messageData);
    void On_KICKED(int16_t messageLen, const QString& messageData);
    void On_FULL(int16_t messageLen, const QString& messageData);
    void On_NAME(int16_t messageLen, const QString& messageData);
    void On_ZAP(int16_t messageLen, const QString& messageData);
    void On_RESET(int16_t messageLen, const QString& messageData);

    // "STICKY1" (onTop false) and "STICKY2": stored in StickyMessage, then the window shown.
    void Store_Sticky_Message(const QString& sender, const QString& text, bool onTop);
    // Shows frmStickyMessage, not modal.
    void showStickyMessageWindow();

    // Datagram handlers called by the dispatch.
    void Refresh_User_List(int16_t length, const QString& data, int tab);
    void Show_Broadcast(const QString& data);
    void Set_User_Rights(const QString& data);
    void Check_Build_Version(const QString& name, const QString& data);
    // "FILESEND": sender is the offerer's name cell, offerData the size, a blank and the name.
    void Handle_File_Offer(const QString& sender, const QString& offerData);

    // Channel sub-commands: the answers to the channel requests.
    void On_LOCKED(int16_t messageLen, const QString& messageData);
    void On_UNLOCKED(int16_t messageLen, const QString& messageData);
    void On_LIST(int16_t messageLen, const QString& messageData);     // waits in the channel list
    void On_REFRESH(int16_t messageLen, const QString& messageData);  // for the open channel list
    void On_CHANNEL(int16_t messageLen, const QString& messageData);
    void On_TOPIC(int16_t messageLen, const QString& messageData);    // waits in the topic prompt
    void On_PASSWORD(int16_t messageLen, const QString& messageData);
    void On_MSGBOARD(int16_t messageLen, const QString& messageData);

    // Users, pages and buddies; alerts; operator mode, private chat and file answers.
    void On_USERLIST(int16_t messageLen, const QString& messageData);
    void On_CHANNELLIST(int16_t messageLen, const QString& messageData);
    void On_PAGE(int16_t messageLen, const QString& messageData);
    void On_RESPONSE(int16_t messageLen, const QString& messageData);
    void On_R_USERLIST(int16_t messageLen, const QString& messageData);
    void On_ALERT(int16_t messageLen, const QString& messageData);
    void On_ALERTOFF(int16_t messageLen, const QString& messageData);
    void On_ALERTLIST(int16_t messageLen, const QString& messageData);
    void On_SHOWALERT(int16_t messageLen, const QString& messageData);
    void On_EDITALERT(int16_t messageLen, const QString& messageData);
    void On_OPERATOR(int16_t messageLen, const QString& messageData);
    void On_ADMIN(int16_t messageLen, const QString& messageData);
    void On_OPERPANEL(int16_t messageLen, const QString& messageData);
    void On_SHOWMOTD(int16_t messageLen, const QString& messageData);
    void On_DENYFILE(int16_t messageLen, const QString& messageData);
    void On_ACCEPTFILE(int16_t messageLen, const QString& messageData);
    void On_REQPRIVATE(int16_t messageLen, const QString& messageData);
    void On_BEGPRIVATE(int16_t messageLen, const QString& messageData);
    void On_OUTPRIVATE(int16_t messageLen, const QString& messageData);
    void On_PRIVATE(int16_t messageLen, const QString& messageData);
    void On_SIGNON(int16_t messageLen, const QString& messageData);
    void On_SIGNOFF(int16_t messageLen, const QString& messageData);
    void On_BUDDYLIST(int16_t messageLen, const QString& messageData);

private:
    void clearUserLists();
    void setChannelLock(const QString& channel, bool locked);
    // A line of its own at the end of a pane, in the format given.
    static void appendLine(RichTextBox* pane, const QString& text, const QTextCharFormat& format);
    // Played without waiting while PlaySound allows it (0 always, 2 only while minimised).
    void playBySoundMode(const QString& file);
    // A notice line in the selected tab.
    void printNotice(const QString& notice);

    frmClient& client_;
    bool answeringFileOffer_ = false; // an offer's box or save dialog is open
};
