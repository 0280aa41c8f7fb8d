#pragma once
// "Message to Selected Users": every user on the server with a check box; one text sent to
// each ticked user as a whisper, a sticky message or a page, and a popup menu per user.

#include "platform/Forms.h"

#include <QStringList>
#include <array>
#include <cstdint>

class QAction;
class QCheckBox;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class frmBroadcast : public Form
{
    Q_OBJECT
public:
    frmBroadcast();

    void Form_Load() override;
    // Raised after the tick of a row changed, by the user or by the program.
    void lstUsers_ItemCheck(int item);
    void lstUsers_MouseDown(Qt::MouseButton button);
    void optType_Click(int index);
    void txtSend_Change();
    void chkCloseWindow_Click();
    void cmdSend_Click();
    void cmdClear_Click();
    void cmdRefresh_Click();
    void cmdCancel_Click();
    void mnuQueryUser_Click();
    void mnuShowPhone_Click();
    void mnuAddBuddy_Click();
    void mnuPrivateChat_Click();

    // The ticked rows' texts, in row order.
    QStringList tickedUsers() const;
    bool sending() const { return sending_; }

    int16_t SelectedLength = 0;

    QLabel* lblUsers = nullptr;
    QListWidget* lstUsers = nullptr;
    QLabel* lblMessage = nullptr;
    QPlainTextEdit* txtSend = nullptr;
    std::array<QRadioButton*, 3> optType{};
    QLabel* lblUserList = nullptr;
    QCheckBox* chkCloseWindow = nullptr;
    QCheckBox* chkStickyOnTop = nullptr;
    QPushButton* cmdRefresh = nullptr;
    QPushButton* cmdClear = nullptr;
    QPushButton* cmdSend = nullptr;
    QPushButton* cmdCancel = nullptr;
    QMenu* mnuUserMenu = nullptr;
    QAction* mnuQueryUser = nullptr;
    QAction* mnuShowPhone = nullptr;
    QAction* mnuAddBuddy = nullptr; // data: "ADD" or "REMOVE"
    QAction* mnuPrivateChat = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QString currentRowText() const;
    void sendRequest(const QString& type, const QString& data);

    bool sending_ = false;
};
