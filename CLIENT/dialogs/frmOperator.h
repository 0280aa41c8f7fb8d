#pragma once
// "Operator Menu": the server's on/off options, each switched on the server as its box is
// clicked, and the message of the day, fetched, edited and sent back.

#include "platform/Forms.h"

#include <QString>
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class frmOperator : public Form
{
    Q_OBJECT
public:
    static constexpr int kOptions = 12;

    frmOperator();

    void Form_Load() override;
    // Applies OperPanelData to the boxes without sending anything.
    void Load_Operator_Options();
    // Raised on every change of a box's tick, by the user or by code.
    void chkOption_Click(int index);
    void cmdWelcome_Click();
    // The server's message of the day, in the box for editing; only now may it be sent back.
    void showMotd(const QString& text);
    void cmdUpdateMotd_Click();
    void cmdRefresh_Click();
    void cmdExit_Click();

    bool LoadingOptions = false;
    // Each box's KEY as the server sent it, for the click to send back; the tooltip shows it
    // as plain text.
    std::array<QString, kOptions> OptionKey{};

    QGroupBox* fraOptions = nullptr;
    QLabel* lblWarning = nullptr;
    std::array<QCheckBox*, kOptions> chkOption{};
    QLabel* lblMOTD = nullptr;
    QPlainTextEdit* txtMOTD = nullptr;
    QPushButton* cmdWelcome = nullptr;
    QPushButton* cmdUpdateMotd = nullptr;
    QPushButton* cmdRefresh = nullptr;
    QPushButton* cmdExit = nullptr;

private:
    void send(const QString& type, const QString& data);
};
