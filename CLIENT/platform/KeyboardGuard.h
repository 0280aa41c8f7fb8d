#pragma once
// The one owner of the rule that the keyboard belongs to the program the user works in. While
// another program has it and something the user did not ask for is shown, restored or raised, every
// top-level window of this program refuses the keyboard (Qt::WindowDoesNotAcceptFocus on the native
// window: WM_HINTS input False), also each window shown meanwhile, and the window manager's offers
// of the keyboard (WM_TAKE_FOCUS) that the program's own requests caused are turned away. Whatever
// way the user goes to a window of the program ends it, and that window (or the box that blocks
// it) takes the keyboard: a press into it; the window manager's offer that follows the user's own
// key switch, a click on a caption, a task bar's or pager's activation (its time is later than the
// program's last request and the window manager's answers to it); a real FocusIn; an activation
// the user asked for (the tray, a menu). The program reads no other program's input. The hold has
// no time limit.

class QWidget;

namespace KeyboardGuard {
// Whether another program has the keyboard: no window of this program is active, or the X server
// took the keyboard from them since it last gave it to one or the user asked for one.
bool elsewhere();
// For an unasked show, restore or raise: while another program has the keyboard, every window of
// the program refuses it until the user gives it one. True when the guard holds.
bool hold();
// Whether the guard holds.
bool held();
// The user's own request: the guard ends and the windows take the keyboard again.
void release();
} // namespace KeyboardGuard
