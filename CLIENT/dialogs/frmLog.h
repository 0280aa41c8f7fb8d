#pragma once
// The traffic-log window: a snapshot of DebugLog, refreshed and cleared on request.

#include "platform/Forms.h"

class QPlainTextEdit;
class QPushButton;

class frmLog : public Form
{
    Q_OBJECT
public:
    frmLog();

    void Form_Load() override;
    void cmdClear_Click();
    void cmdRefresh_Click();
    void cmdCancel_Click();

    QPlainTextEdit* txtLog = nullptr;
    QPushButton* cmdClear = nullptr;
    QPushButton* cmdRefresh = nullptr;
    QPushButton* cmdCancel = nullptr;
};
