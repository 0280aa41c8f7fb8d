#pragma once
// The sticky messages received since the window was last closed, one at a time with sender
// and arrival time; paged with the arrows, answered with a response or an ignore notice.

#include "platform/Forms.h"
#include "platform/Timer.h"

#include <cstdint>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class frmStickyMessage : public Form
{
    Q_OBJECT
public:
    frmStickyMessage();

    void Form_Load() override;
    void Form_Unload(int& cancel) override;
    void Show_Sticky_Message();
    void tmrUpdate_Timer();
    void tmrClear_Timer();
    void cmdBackward_Click();
    void cmdForward_Click();
    void txtResponse_Change();
    void cmdRespond_Click();
    void cmdIgnore_Click();

    int16_t CurrentSticky = 1;

    QPlainTextEdit* txtInMessage = nullptr;
    QPlainTextEdit* txtResponse = nullptr;
    QLabel* lblMessage = nullptr;
    QPushButton* cmdBackward = nullptr;
    QLabel* lblStickyNum = nullptr;
    QPushButton* cmdForward = nullptr;
    QPushButton* cmdRespond = nullptr;
    QPushButton* cmdIgnore = nullptr;
    Timer tmrUpdate;
    Timer tmrClear;

private:
    int slot() const; // CurrentSticky kept inside the table
    void moveTo(int slot);
    void answer(const QString& data, const QString& notice, const QString& status);

    // What is on display: the answers quote it, even if its slot was replaced meanwhile.
    QString shownSender_;
    QString shownMessage_;
};
