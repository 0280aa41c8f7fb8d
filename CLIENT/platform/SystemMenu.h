#pragma once
// The main window's system menu, reduced to what the client uses of it: the Close
// item with its state and command number. While the item is greyed the window's
// close box and Alt+F4 do not close the window; File > Exit still does.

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

    // Read the item with command number id into info; false when there is no such item.
    bool getMenuItemInfo(int32_t id, MenuItemInfo& info) const;
    // Apply info's masked fields to the item with command number id (never by position).
    bool setMenuItemInfo(int32_t id, const MenuItemInfo& info);

    bool closeEnabled() const { return !(state_ & MenuItemInfo::MFS_GRAYED); }
    int32_t closeId() const { return id_; }
    QWidget* window() const { return window_; }

private:
    QPointer<QWidget> window_;
    int32_t id_ = MenuItemInfo::SC_CLOSE;
    int32_t state_ = 0;
};
