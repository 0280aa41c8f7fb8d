#include "platform/OffTaskbar.h"

#include "platform/WindowStates.h"

#include <QPointer>
#include <QWidget>

namespace OffTaskbar {

void keep(QWidget* window)
{
    if (!window) return;
    QPointer<QWidget> watched = window;
    WindowStates::beforeEachMap(window, [watched] {
        // In the states it is mapped with: icewm gives a window its task-bar button as it maps it.
        WindowStates::addBeforeMap(watched, {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
        // Asked again once it is mapped, for a window manager that drops a state it did not set.
        QMetaObject::invokeMethod(
            watched,
            [watched] {
                if (watched)
                    WindowStates::ask(watched, true, "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER");
            },
            Qt::QueuedConnection);
    });
}

} // namespace OffTaskbar
