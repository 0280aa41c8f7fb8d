#pragma once
// Keeps a window off the task bar and the pager while it stays an ordinary window. On X11 the
// one flag that does this, Qt::Tool, also makes a window without a parent a utility window
// transient for its program's group, and some window managers (xfwm4) then stack it with that
// group's windows: a window meant to stay above all others falls behind the next program.

class QWidget;

namespace OffTaskbar {
// Each time the window is shown, asks the window manager to leave it out of the task bar and the
// pager (_NET_WM_STATE_SKIP_TASKBAR, _NET_WM_STATE_SKIP_PAGER). Nothing to do off X11.
void keep(QWidget* window);
} // namespace OffTaskbar
