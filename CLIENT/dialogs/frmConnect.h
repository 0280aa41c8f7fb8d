#pragma once
// The connect dialog: who the user is and where and how to connect. Every field
// writes its setting as it changes, but for an empty nickname or one the wire cannot
// carry, which leaves the last one it can; the only result is ConnectConfirmed.

#include "platform/Forms.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmConnect : public Form
{
    Q_OBJECT
public:
    frmConnect();

    void Form_Load() override;

    // Change rules, run on every change of the text (typed, pasted, picked or set by code).
    void txtNickName_Change();
    void txtRealName_Change();
    void txtPhone1_Change();
    void txtPhone2_Change();
    void txtAddlInfo_Change();
    void txtLocalPort_Change();
    void txtServerPort_Change();
    void cboServerIp_Change();
    void txtStartChannel_Change();
    void txtPassword_Change();
    void cboIps_Change();
    void cmdConnect_Click();
    void cmdCancel_Click();

    void Load_Local_IPs();
    void Update_Connect_Button();

    QGroupBox* fraUser = nullptr;
    QGroupBox* fraServer = nullptr;
    QLabel* lblNickName = nullptr;
    QLabel* lblRealName = nullptr;
    QLabel* lblPhone1 = nullptr;
    QLabel* lblPhone2 = nullptr;
    QLabel* lblAddlInfo = nullptr;
    QLabel* lblLocalPort = nullptr;
    QLabel* lblServerIp = nullptr;
    QLabel* lblServerPort = nullptr;
    QLabel* lblStartChannel = nullptr;
    QLabel* lblPassword = nullptr;
    QLabel* lblLocalIp = nullptr;
    QLineEdit* txtNickName = nullptr;
    QLineEdit* txtRealName = nullptr;
    QLineEdit* txtPhone1 = nullptr;
    QLineEdit* txtPhone2 = nullptr;
    QLineEdit* txtAddlInfo = nullptr;
    QLineEdit* txtLocalPort = nullptr;
    QComboBox* cboServerIp = nullptr;
    QLineEdit* txtServerPort = nullptr;
    QLineEdit* txtStartChannel = nullptr;
    QLineEdit* txtPassword = nullptr;
    QComboBox* cboIps = nullptr;
    QPushButton* cmdConnect = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void rebuildStartChannelLogin();
};
