#pragma once
// The message board viewer: shows the board the server sent (MessageBoardData) as
// it came, read-only.

#include "platform/Forms.h"

class QPlainTextEdit;
class QPushButton;

class frmMessageBoard : public Form
{
    Q_OBJECT
public:
    frmMessageBoard();

    void Form_Load() override;
    void cmdReturn_Click();

    QPlainTextEdit* txtMessageBoard = nullptr;
    QPushButton* cmdReturn = nullptr;
};
