#pragma once
// The page prompt: the user to page (from SelectedNames) and the page text, sent
// through Page_User. Modeless from the main window, modal from the channel list.

#include "platform/Forms.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class frmPage : public Form
{
    Q_OBJECT
public:
    frmPage();

    void Form_Load() override;
    void txtUser_Change();
    void txtMessage_Change();
    void cmdPage_Click();
    void cmdCancel_Click();

    QGroupBox* Frame1 = nullptr;
    QLabel* Picture1 = nullptr;
    QLabel* lblUser = nullptr;
    QLabel* lblMessage = nullptr;
    QLineEdit* txtUser = nullptr;
    QPlainTextEdit* txtMessage = nullptr;
    QPushButton* cmdPage = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void updatePageButton();
};
