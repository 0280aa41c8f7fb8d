#pragma once
// The main window's tray icon: its record, adding, modifying and removing it, its
// flashing, and what a click on it does.

#include <QObject>
#include <cstdint>

class frmClient;

class TrayIcon : public QObject
{
    Q_OBJECT
public:
    explicit TrayIcon(frmClient& client);
    ~TrayIcon() override;

    // Fills G.TrayIconData (owner window, icon, tip) and nothing else.
    void Init_Tray_Icon();
    // The notify-icon operations with G.TrayIconData.
    void addIcon();
    void modifyIcon();
    void deleteIcon();
    // A real tray activation by its event code: 514 left release, 515 double-click,
    // 517 right release; any other code does nothing.
    void Handle_Tray_Mouse(int32_t message);
    void tmrIconFlash_Timer();

    int16_t IconFlashState = 0;

private:
    frmClient& client_;
};
