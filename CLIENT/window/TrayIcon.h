#pragma once
// The main window's tray icon: its record, adding, modifying and removing it, its
// flashing, and what a click on it does. Clicks come only from the system tray's own
// activations, mapped to the codes 514 (left release), 515 (double-click) and 517
// (right release); a mouse move over a window never reaches Handle_Tray_Mouse.

#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <cstdint>
#include <memory>
#include <optional>

class frmClient;

class TrayIcon : public QObject
{
    Q_OBJECT
public:
    static constexpr int32_t LeftButtonUp = 514;
    static constexpr int32_t LeftButtonDoubleClick = 515;
    static constexpr int32_t RightButtonUp = 517;
    static constexpr int32_t MiddleButtonUp = 520;
    static constexpr int TipWidth = 64;

    explicit TrayIcon(frmClient& client);
    ~TrayIcon() override;

    // Fills G.TrayIconData (owner window, icon, tip) and nothing else.
    void Init_Tray_Icon();
    // The notify-icon operations with G.TrayIconData. Without a system tray the record
    // is kept all the same and nothing is shown.
    void addIcon();
    void modifyIcon();
    void deleteIcon();
    bool isAdded() const { return added_; }
    // A tray activation by its event code; any code but 514, 515 and 517 does nothing.
    void Handle_Tray_Mouse(int32_t message);
    // Swaps the tray's icon between the program's and the alert, automation or message picture.
    void tmrIconFlash_Timer();

    int16_t IconFlashState = 0;

    // The code a tray activation stands for; 0 for none.
    static int32_t codeOf(QSystemTrayIcon::ActivationReason reason);
    // Whether a system tray is there to hide the minimised window in.
    static bool trayAvailable();
    static void setTrayAvailableForTest(std::optional<bool> available); // nullopt: ask the desktop
    // A tip in its field: the text, one NUL, blanks to 64 characters; a longer text is cut.
    static QString tipField(const QString& text);
    // The tip as shown: the field up to its NUL.
    static QString shownTip(const QString& field);

    // The second pictures of the flash.
    static QIcon alertIcon();
    static QIcon automationIcon();
    static QIcon messageIcon();

    // The icon shown in the tray, when there is one.
    QSystemTrayIcon* systemTrayIcon() const { return tray_.get(); }

private:
    void onActivated(QSystemTrayIcon::ActivationReason reason);
    void showRecord();

    frmClient& client_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    bool added_ = false;
};
