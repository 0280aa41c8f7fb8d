#pragma once
// "Broadcast to Channel": the server's channels with a check box; one text sent in one
// request for everyone in the ticked channels.

#include "platform/Forms.h"

#include <QStringList>
#include <cstdint>

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class frmBroadChannel : public Form
{
    Q_OBJECT
public:
    frmBroadChannel();

    void Form_Load() override;
    void lstChannels_ItemCheck(int item);
    void txtSend_Change();
    void chkCloseWindow_Click();
    void cmdSend_Click();
    void cmdClear_Click();
    void cmdCancel_Click();

    QStringList tickedChannels() const;

    int16_t SelectedLength = 0;

    QLabel* lblUsers = nullptr;
    QListWidget* lstChannels = nullptr;
    QLabel* lblMessage = nullptr;
    QPlainTextEdit* txtSend = nullptr;
    QLabel* lblUserList = nullptr;
    QCheckBox* chkCloseWindow = nullptr;
    QPushButton* cmdClear = nullptr;
    QPushButton* cmdSend = nullptr;
    QPushButton* cmdCancel = nullptr;
};
