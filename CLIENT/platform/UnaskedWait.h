#pragma once
// Where the compositor gives the keyboard to every window that comes up, whatever the program tells
// it (Wayland; the X server of a wlroots compositor), a window shown unasked while the user works in
// another program would take the keys typed there. It waits instead, until the user comes to the
// program: shown as far as the program is concerned (a box's loop runs, it blocks what it blocks,
// code may close it), but kept off the screen, while the attention window (the main window) asks for
// attention. Once a window of the program is activated, or the user asks for one (the tray, a task
// bar), the waiting windows come up, oldest first, so that the newest is on top.

class QWidget;

namespace UnaskedWait {
// From the show event of a top-level window shown unasked, before it is mapped: whether it waits
// (Platform::unaskedMustWait).
bool holdBack(QWidget* window);
// Whether the window is waiting.
bool waiting(const QWidget* window);
// The user came to the program: the waiting windows come up now.
void userCame();
// The window that asks for attention while others wait. Not owned; nullptr for none.
void setAttentionWindow(QWidget* window);
// Where the window manager keeps no attention state (a wlroots compositor's X server), the window
// is marked urgent until a window of the program is activated. Nothing elsewhere.
void urgentUntilActivated(QWidget* window);
} // namespace UnaskedWait
