/*
 * Holds the state and command number of a window's Close item. A state change is pushed to the
 * close box at once, while the event filter reads the state afresh at each close event. Menus live
 * in one static list, found by window.
 */
#include "platform/SystemMenu.h"

#include "platform/WindowHelpers.h"

#include <QEvent>
#include <memory>
#include <vector>

namespace {

// Refuses close events while the Close item is greyed.
class CloseGuard : public QObject
{
public:
    CloseGuard(QWidget* window, const SystemMenu* menu) : QObject(window), menu_(menu) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Close && !menu_->closeEnabled()) {
            e->ignore(); // an accepted close event would still hide the window
            return true;
        }
        return false;
    }

private:
    const SystemMenu* menu_;
};

// Entries are never erased, and growth moves the unique_ptrs, not the menus, so pointers from of()
// hold.
std::vector<std::unique_ptr<SystemMenu>>& menus()
{
    static std::vector<std::unique_ptr<SystemMenu>> all;
    return all;
}

} // namespace

SystemMenu::SystemMenu(QWidget* window) : window_(window)
{
    if (window) {
        auto* guard = new CloseGuard(window, this);
        window->installEventFilter(guard);
        filter_ = guard;
    }
}

SystemMenu::~SystemMenu()
{
    // The guard keeps a raw pointer to this menu; if the window went first, it deleted its child
    // guard and this is null.
    delete filter_.data();
}

SystemMenu* SystemMenu::of(QWidget* window)
{
    if (!window) return nullptr;
    for (auto& m : menus())
        if (m->window_ == window) return m.get();
    menus().push_back(std::make_unique<SystemMenu>(window));
    return menus().back().get();
}

bool SystemMenu::getMenuItemInfo(int32_t id, MenuItemInfo& info) const
{
    if (!window_ || id != id_) return false;
    if (info.fMask & MenuItemInfo::MIIM_STATE) info.fState = state_;
    if (info.fMask & MenuItemInfo::MIIM_ID) info.wID = id_;
    return true;
}

bool SystemMenu::setMenuItemInfo(int32_t id, const MenuItemInfo& info)
{
    if (!window_ || id != id_) return false;
    // Later calls must pass the new number.
    if (info.fMask & MenuItemInfo::MIIM_ID) id_ = info.wID;
    if (info.fMask & MenuItemInfo::MIIM_STATE) {
        // Stored first: applyCloseBox() reads it through closeEnabled(), where 1, 2 or 3 each
        // count as greyed.
        state_ = info.fState;
        applyCloseBox();
    }
    return true;
}

void SystemMenu::applyCloseBox()
{
    if (window_ && window_->isWindow()) WindowHelpers::setCloseButtonShown(window_, closeEnabled());
}
