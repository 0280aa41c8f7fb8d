#include "settings/SmallHelpers.h"

#include "platform/ModalsAbove.h"
#include "platform/Screen.h"
#include "platform/Sound.h"
#include "platform/SystemMenu.h"
#include "platform/WindowHelpers.h"
#include "settings/Globals.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

constexpr int32_t kGreyedId = -10;

bool isGreyed(const MenuItemInfo& info)
{
    return (info.fState & MenuItemInfo::MFS_GRAYED) == MenuItemInfo::MFS_GRAYED;
}

} // namespace

void Select_All_Text(QWidget* box)
{
    if (auto* e = qobject_cast<QLineEdit*>(box)) {
        e->setSelection(0, int(e->text().size()));
    } else if (auto* t = qobject_cast<QTextEdit*>(box)) {
        t->selectAll();
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(box)) {
        p->selectAll();
    } else if (auto* c = qobject_cast<QComboBox*>(box)) {
        if (c->lineEdit()) c->lineEdit()->selectAll();
    } else if (auto* s = qobject_cast<QAbstractSpinBox*>(box)) {
        s->selectAll();
    }
}

void Play_Sound_File(const QString& soundFile, int32_t flags)
{
    if (G.SoundMuted) return;
    Sound::play(soundFile, flags);
}

int32_t Set_Always_On_Top(QWidget* window, bool onTop)
{
    if (onTop) {
        if (!WindowHelpers::setOnTop(window, true)) return 0;
        // A modal window shown while this one is on top comes up above it.
        ModalsAbove::install();
        // Already in the top band, the flag changes nothing: the window still comes above the others,
        // leaving the keyboard where it is (a peer's sticky message set on top is no request of the user's).
        WindowHelpers::raiseKeepingTheKeyboard(window);
        // The open boxes then come back above it, every one of them.
        ModalsAbove::putOnTopWhileShown(window);
        return 1;
    }
    WindowHelpers::setOnTop(window, false);
    return 0;
}

QString Get_Screen_Res()
{
    // No screen leaves the height at 0, which is "VGA".
    return Screen::systemFontHeight() > 16 ? QStringLiteral("8514") : QStringLiteral("VGA");
}

int32_t Set_Close_Item_ID(int32_t& action)
{
    MenuItemInfo& info = G.CloseItemInfo;
    const int32_t oldId = info.wID;
    if (action == 1)
        info.wID = isGreyed(info) ? MenuItemInfo::SC_CLOSE : kGreyedId; // the number after the flip
    else
        info.wID = isGreyed(info) ? kGreyedId : MenuItemInfo::SC_CLOSE; // the number matching now
    info.fMask = MenuItemInfo::MIIM_ID;
    const bool ok = G.SysMenuHandle && G.SysMenuHandle->setMenuItemInfo(oldId, info);
    if (!ok) info.wID = oldId;
    return ok ? 1 : 0;
}

void Toggle_Close_Button()
{
    int32_t swap = 1;
    if (Set_Close_Item_ID(swap) == 0) return;
    MenuItemInfo& info = G.CloseItemInfo;
    const int32_t before = info.fState;
    if (isGreyed(info))
        info.fState -= MenuItemInfo::MFS_GRAYED;
    else
        info.fState |= MenuItemInfo::MFS_GRAYED;
    info.fMask = MenuItemInfo::MIIM_STATE;
    if (!G.SysMenuHandle->setMenuItemInfo(info.wID, info)) {
        info.fState = before;
        int32_t undo = 2;
        Set_Close_Item_ID(undo);
    }
    // The close box follows the item at once: no caption redraw is needed.
}
