#pragma once
// "Edit Message Board Text": the personal message (also the automatic reply), its two echo
// switches, the Away flag and the last five messages set.

#include "platform/Forms.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;

class frmEditMessage : public Form
{
    Q_OBJECT
public:
    frmEditMessage();

    // The Edit My Message command: the dialog shown, modeless.
    static void showDialog();

    void Form_Load() override;
    void chkOnWhisper_Click();
    void chkOnName_Click();
    void cmdAll_Click();
    void cmdSetMessage_Click();
    void cmdClearMessage_Click();
    void cmdCancel_Click();

    // The history takes a new text as UserMessage1, the others moving down one; an empty or
    // blank text, or one equal (with case) to an entry, leaves it as it is.
    static void rememberMessage(const QString& text);

    bool ToggleAllOn = true;

    QGroupBox* fraMessage = nullptr;
    QComboBox* cboMessage = nullptr;
    QGroupBox* fraOptions = nullptr;
    QCheckBox* chkOnWhisper = nullptr;
    QCheckBox* chkOnName = nullptr;
    QCheckBox* chkSilentMessage = nullptr;
    QCheckBox* chkAway = nullptr;
    QPushButton* cmdAll = nullptr;
    QPushButton* cmdSetMessage = nullptr;
    QPushButton* cmdClearMessage = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    bool setting_ = false;
};
