#pragma once
// The main window's system menu, reduced to what the client uses of it: the Close
// item with its state and command number. While the item is greyed the window's
// close box is hidden and close events (close box, Alt+F4) are refused; File > Exit
// (an unload from code) still closes the window.

#include <QPointer>
#include <QWidget>
#include <cstdint>

// The record the client keeps of the Close item, with the original's field values.
struct MenuItemInfo
{
    static constexpr int32_t MIIM_STATE = 1;
    static constexpr int32_t MIIM_ID = 2;
    static constexpr int32_t MFS_GRAYED = 3;
    static constexpr int32_t SC_CLOSE = 61536;

    int32_t cbSize = 44;
    int32_t fMask = 0;
    int32_t fState = 0;
    int32_t wID = 0;
};

class SystemMenu
{
public:
    explicit SystemMenu(QWidget* window);
    ~SystemMenu();
    SystemMenu(const SystemMenu&) = delete;
    SystemMenu& operator=(const SystemMenu&) = delete;

    // The window's one system menu, created on first use. The object stays valid
    // after the window is gone (its calls then fail), so a kept pointer never dangles.
    static SystemMenu* of(QWidget* window);

    // Read the item with command number id into info (the fields fMask asks for);
    // false when there is no such item.
    bool getMenuItemInfo(int32_t id, MenuItemInfo& info) const;
    // Apply info's masked fields to the item with command number id (never by position).
    bool setMenuItemInfo(int32_t id, const MenuItemInfo& info);

    bool closeEnabled() const { return !(state_ & MenuItemInfo::MFS_GRAYED); }
    int32_t closeId() const { return id_; }
    int32_t closeState() const { return state_; }
    QWidget* window() const { return window_; }

private:
    void applyCloseBox();

    QPointer<QWidget> window_;
    QPointer<QObject> filter_;
    int32_t id_ = MenuItemInfo::SC_CLOSE;
    int32_t state_ = 0;
};
