#pragma once
// The main window's side of the server link: the status line, tabs, user lists, the connect
// dialog, the busy pointer and the timers that the link reaches through LinkOwner.

#include "connection/LinkOwner.h"

class frmClient;

class MainWindowLinkOwner : public LinkOwner
{
public:
    explicit MainWindowLinkOwner(frmClient& client) : client_(client) {}

    bool unloading() const override;
    void Wait(int16_t howLong) override;
    void Show_Status_Message(const QString& messageText, bool fontBold, int16_t interval) override;
    void setPanelText(int n, const QString& text) override;
    int selectedTab() const override;
    void selectTab(int n) override;
    void Set_Mouse_Pointer(int16_t whichPointer) override;
    bool bringOpenConnectDialogForward() override;
    void showConnectDialog() override;
    void clearUserList(int tab) override;
    void setTabCaption(int n, const QString& caption) override;
    void Set_Disconnected_State() override;
    void hideSessionMarks() override;
    Timer& tmrUDP() override;
    Timer& tmrPing() override;
    Timer& tmrPongTimeout() override;
    Timer& tmrPanel2() override;

private:
    frmClient& client_;
};
