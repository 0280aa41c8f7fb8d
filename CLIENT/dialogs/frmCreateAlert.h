#pragma once
// The alert editor: a new alert (AlertData empty when it opens) or the alert the server
// sent for editing, submitted as "CREATEALERT" or "UPDALERT". The mode and the alert's
// number are fixed when the window opens, whatever arrives while it is open.

#include "dialogs/AlertFrame.h"
#include "platform/Forms.h"

#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class frmCreateAlert : public Form, public AlertFrame
{
    Q_OBJECT
public:
    frmCreateAlert();

    void Form_Load() override;
    void txtAlertTitle_Change();
    void cmdSubmit_Click();
    void cmdCancel_Click();

    bool editing() const { return editing_; }
    int16_t alertNumber() const { return alertNumber_; }

    QCheckBox* chkPublic = nullptr;
    QLabel* lblText = nullptr;
    QPlainTextEdit* txtAlertText = nullptr;
    QPushButton* cmdSubmit = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    bool editing_ = false;
    int16_t alertNumber_ = 0;
};
