#pragma once
// Window services the client asks of the window manager: staying on top, the
// caption's close box, coming to the front. Changing a window flag keeps the
// window's place, size and visibility (Qt re-creates the native window).

#include <Qt>

class QWidget;

namespace WindowHelpers {
// Sets or clears one window flag; a no-op when it already has that value. False without a window.
bool setWindowFlagKeepingState(QWidget* window, Qt::WindowType flag, bool on);
// Qt::WindowStaysOnTopHint on or off.
bool setOnTop(QWidget* window, bool onTop);
bool isOnTop(const QWidget* window);
// Shows or hides the caption's close box where the window manager honours it.
bool setCloseButtonShown(QWidget* window, bool shown);
// raise() and activateWindow(); a hidden window stays hidden.
void bringToFront(QWidget* window);
} // namespace WindowHelpers
