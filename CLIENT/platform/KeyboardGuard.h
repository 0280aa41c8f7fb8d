#pragma once
// The one owner of the rule that the keyboard belongs to the program the user works in. While
// another program has it and something the user did not ask for is shown, restored or raised, every
// top-level window of this program refuses the keyboard (Qt::WindowDoesNotAcceptFocus on the native
// window: WM_HINTS input False, and Qt's own activation requests refused), also each window shown
// meanwhile, and the window manager's offers of the keyboard (WM_TAKE_FOCUS, which Qt would pass on
// to a modal box) are turned away. Only the user ends it: a press into any window of the program
// (which then takes the keyboard as the press would have given it), a press on a window's frame
// (its caption or border) that the window manager answers at once with an offer of the keyboard
// (read through XInput 2.1's raw presses; without them a frame's press does not end it), an
// activation the user asked for (the tray, a menu), or a task bar's or pager's activation of one
// of its windows. The hold itself has no time limit: a window manager may hand the keyboard over
// late. A key switch of the window manager's own (Alt+Tab) to a window of the program does not end
// it; a press does.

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
