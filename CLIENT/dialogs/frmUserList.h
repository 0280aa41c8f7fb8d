#pragma once
// The all-users report: nickname, real name, channel, address and version of every user on
// the server, from the report the server sent (RUserListData), in fixed columns.

#include "platform/Forms.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class frmUserList : public Form
{
    Q_OBJECT
public:
    frmUserList();

    void Form_Load() override;
    void cmdExit_Click();

    QLabel* lblUserList = nullptr;
    QPlainTextEdit* txtUserList = nullptr;
    QPushButton* cmdExit = nullptr;
};
