#pragma once
// The channel list: the server's channels (ChannelListData), the users of the
// selected channel (filled by the main window from "REFRESH" answers while the list
// is open), joining a channel and the user and channel menus.

#include "platform/Forms.h"

#include <QStringList>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;

class frmChannels : public Form
{
    Q_OBJECT
public:
    frmChannels();

    void Form_Load() override;
    void Form_Unload(int& cancel) override;

    // The displayed rows of a "LIST" record run and of a "REFRESH" user row run;
    // an incomplete record at the end makes no row.
    static QStringList Load_Channel_List(const QString& channelListData);
    static QStringList channelUserRows(const QString& refreshData);

    // The busy pointer of the window, both lists and both buttons, or the default.
    void setBusyPointers(bool busy);
    // Replaces the user rows (kept sorted) and ends the busy pointers.
    void showChannelUsers(const QStringList& rows);

    // Row selection: busy pointers, "REFRESH" for the channel, Join enabled.
    void lstChannels_Click();
    void lstChannels_DblClick();
    void lstChannels_MouseDown(Qt::MouseButton button);
    void lstUsers_MouseDown(Qt::MouseButton button);
    void cmdJoin_Click();
    void cmdReturn_Click();
    void mnuPage_Click();
    void mnuQueryUser_Click();
    void mnuSendMessage_Click();
    void mnuShowPhone_Click();
    void mnuAddBuddy_Click();
    void mnuPrivateChat_Click();
    void mnuKick_Click();
    void mnuPublic_Click();
    void mnuToggleVoice_Click();
    void mnuShowMessageBoard_Click();

    // The first 16 characters of the selected row: the name cell it names ("" for none).
    QString selectedChannelCell() const;
    QString selectedUserCell() const;

    QLabel* lblChannels = nullptr;
    QLabel* lblChannelHeader = nullptr;
    QListWidget* lstChannels = nullptr;
    QLabel* lblUsers = nullptr;
    QLabel* Label1 = nullptr; // the user rows' header
    QListWidget* lstUsers = nullptr;
    QPushButton* cmdJoin = nullptr;
    QPushButton* cmdReturn = nullptr;

    QMenu* mnuUserMenu = nullptr;
    QAction* mnuPage = nullptr;
    QAction* mnuQueryUser = nullptr;
    QAction* mnuSendMessage = nullptr;
    QAction* mnuShowPhone = nullptr;
    QAction* mnuAddBuddy = nullptr; // data: "ADD" or "REMOVE"
    QAction* mnuPrivateChat = nullptr;
    QAction* mnuKick = nullptr;
    QAction* mnuPublic = nullptr;
    QAction* mnuToggleVoice = nullptr;
    QMenu* mnuChannelMenu = nullptr;
    QAction* mnuShowMessageBoard = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void send(const QString& type, const QString& data);
    int channelRowAtPress_ = -1;
};
