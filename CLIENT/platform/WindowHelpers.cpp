#include "platform/WindowHelpers.h"

#include <QWidget>

namespace WindowHelpers {

bool setWindowFlagKeepingState(QWidget* window, Qt::WindowType flag, bool on)
{
    if (!window) return false;
    Qt::WindowFlags flags = window->windowFlags();
    if (flags.testFlag(flag) == on) return true;
    // Without CustomizeWindowHint the close box is there by default.
    if (flag == Qt::WindowCloseButtonHint && on && !flags.testFlag(Qt::CustomizeWindowHint)) return true;
    if (flag == Qt::WindowCloseButtonHint && !flags.testFlag(Qt::CustomizeWindowHint)) {
        // Without CustomizeWindowHint the window manager adds every button back.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    }
    flags.setFlag(flag, on);
    const bool visible = window->isVisible();
    const bool minimised = window->isMinimized();
    const QRect geometry = window->geometry();
    window->setWindowFlags(flags);
    if (visible) {
        window->setGeometry(geometry);
        if (minimised)
            window->showMinimized();
        else
            window->show();
    }
    return true;
}

bool setOnTop(QWidget* window, bool onTop)
{
    return setWindowFlagKeepingState(window, Qt::WindowStaysOnTopHint, onTop);
}

bool isOnTop(const QWidget* window)
{
    return window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

bool setCloseButtonShown(QWidget* window, bool shown)
{
    return setWindowFlagKeepingState(window, Qt::WindowCloseButtonHint, shown);
}

void bringToFront(QWidget* window)
{
    if (!window) return;
    // A window that already has the focus is in front: raising it again would only make the
    // window system repaint it, on every line that pops the window up.
    if (window->isVisible() && !window->isMinimized() && window->isActiveWindow()) return;
    window->raise();
    window->activateWindow();
}

} // namespace WindowHelpers
