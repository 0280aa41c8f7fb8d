#pragma once
// The program's own modality. A box (a message box, an input, file or colour dialog, a window in its
// modal loop) blocks the top-level windows that were visible when it came, earlier boxes included, or
// only the one window that a box over a window names; a window shown afterwards (the private chat a
// Yes opens) is not blocked. A blocked window gets no input from the window system: its presses, keys,
// wheel, context menu, shortcuts and the window manager's close are eaten, and a press (of the left,
// middle or right button) or a key into it, or its activation, activates the innermost box blocking
// it instead; not a press into a window that never takes the keyboard.
// The boxes are shown non-modal to Qt: Qt's modality blocks every window shown later too, and Qt asks
// the window manager to activate each modal window it maps, taking the keyboard from another program.

class QWidget;
class QWindow;

namespace Blocking {
// From now until it is hidden or destroyed, `box` blocks `only`, or without it every visible top-level
// window but itself. Called before the box is shown.
void begin(QWidget* box, QWidget* only = nullptr);
// Whether the window is an open box (from begin until it is hidden).
bool isBox(const QWidget* window);
// The innermost open box that blocks the window, or null.
QWidget* blockerOf(const QWidget* window);
// The same for a top-level widget's native window.
QWindow* blockerOf(const QWindow* window);
// The window that takes the keyboard the window manager gave a blocked window: a window the user
// opened while a box was open, as long as its activation is on its way (the private chat a box's Yes
// opened: the window manager hands the keyboard on as the answered box goes, and may do so after the
// chat's own activation, which Qt has not heard of yet); else the innermost box that blocks it. Null
// for a window that nothing blocks.
QWidget* takesTheKeyboardOf(const QWidget* window);
// The newest open box, or null.
QWidget* innermost();
} // namespace Blocking
