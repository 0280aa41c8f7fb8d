#pragma once
// The channel name prompt: a channel name and an optional password for the next
// create-or-join request, handed back in NewChannelName and NewChannelPassword.

#include "platform/Forms.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmCreateChannel : public Form
{
    Q_OBJECT
public:
    frmCreateChannel();

    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void txtChannelName_Change();
    void txtPassword_Change();
    void cmdCreate_Click();
    void cmdCancel_Click();

    QGroupBox* Frame1 = nullptr;
    QLabel* lblChannelName = nullptr;
    QLabel* lblPassword = nullptr;
    QLineEdit* txtChannelName = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* cmdCreate = nullptr;
    QPushButton* cmdCancel = nullptr;
};
