#pragma once
// The Server, Operator and user-menu commands of the main window: the user's own state
// (Away, Do Not Disturb, the message board), channels, other users, the operator's moves,
// and the traffic log and About windows. Each sends its request or opens its prompt;
// none waits for the server's answer.

#include <QString>

class frmClient;
class QAction;
class QLabel;

class MenuCommands
{
public:
    explicit MenuCommands(frmClient& client);

    // ---- Server menu ----
    void mnuListChannels_Click();
    void mnuJoin_Click();
    void mnuCreateChannel_Click();
    void mnuFind_Click();
    void mnuPage_Click();
    void mnuBroadcast_Click();
    void mnuBroadcastChannel_Click();
    void mnuMessageBoard_Click();
    void mnuClearBoard_Click();
    void mnuAway_Click();
    void mnuDnd_Click();
    void mLogShow_Click();

    // ---- Operator menu ----
    void mnuAll_Click();
    void mnuOperPanel_Click();
    void mnuOperOff_Click();

    // ---- User menu ----
    void mnuPageUser_Click();
    void mnuQueryUser_Click();
    void mnuShowPhone_Click();
    void mnuPrivateChat_Click();
    void mnuKick_Click();
    void mnuSendToPublic_Click();
    void mnuBanish_Click();
    void mnuVoice_Click();

    // ---- Help menu ----
    void mnuAbout_Click();

    // The current entry of the selected tab's user list, the name cell untrimmed; "" when none.
    QString currentUserCell() const;

private:
    // Away or Do Not Disturb: its state, check mark, indicator, request and the two notices.
    struct OwnState
    {
        bool& state;
        QAction* mark;
        QLabel* indicator;
        QString request;
        QString onNotice;
        QString offNotice;
    };
    void toggleOwnState(const OwnState& s);
    void send(const QString& type, const QString& data);
    // Create Channel and Join Channel: the channel prompt, then "CREATE" unless cancelled.
    void createOrJoin(const QString& buttonCaption);
    // An operator's move of the current user into a channel: "CREATE" named by the user's cell.
    void moveCurrentUser(const QString& channel);

    frmClient& client_;
};
