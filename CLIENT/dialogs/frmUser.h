#pragma once
// The find-user prompt: the nickname to search for, handed back in FindUserName.

#include "platform/Forms.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

class frmUser : public Form
{
    Q_OBJECT
public:
    frmUser();

    void Form_Load() override;
    void txtUser_Change();
    void cmdFind_Click();
    void cmdCancel_Click();

    QGroupBox* Frame1 = nullptr;
    QLineEdit* txtUser = nullptr;
    QPushButton* cmdFind = nullptr;
    QPushButton* cmdCancel = nullptr;
};
