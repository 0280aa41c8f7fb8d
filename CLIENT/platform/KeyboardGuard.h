#pragma once
// The one owner of the rule that the keyboard belongs to the program the user works in. While
// another program has it and something the user did not ask for is shown, restored or raised, every
// top-level window of this program refuses the keyboard (Qt::WindowDoesNotAcceptFocus on the native
// window: WM_HINTS input False), also each window shown meanwhile, and the window manager's offers
// of the keyboard (WM_TAKE_FOCUS) that the program's own requests caused are turned away. Whatever
// way the user goes to a window of the program ends it, and that window (or the box that blocks
// it) takes the keyboard: a press of the left, middle or right button into it (not one another
// program sent, nor one made up from a scroll or a touch); the window manager's offer that follows the user's own
// key switch, a click on a caption, a task bar's or pager's activation (its time is later than the
// program's last request and the window manager's answers to it); a real FocusIn; an activation
// the user asked for (the tray, a menu). The program reads no other program's input. The hold has
// no time limit.

#include <cstdint>

class QWidget;

namespace KeyboardGuard {
// Whether another program has the keyboard: no window of this program is active, or the X server
// took the keyboard from them since it last gave it to one or the user asked for one. Not while a
// window the user's input showed is on its way to the screen (a few seconds at most), where it takes
// the keyboard.
bool elsewhere();
// For an unasked show, restore or raise: while another program has the keyboard, every window of
// the program refuses it until the user gives it one. True when the guard holds.
bool hold();
// Whether the guard holds.
bool held();
// After an unasked request of the program's own to the window manager while the guard holds (a raise,
// a change of a window's state or band), once sent: it counts as the program's, not the user's, like
// the hold itself. The window manager may answer it with an offer of the keyboard (fluxbox answers a
// raise so), stamped with the last event it saw, which may come after the time read as the hold began.
// Only under such a window manager: elsewhere nothing changes.
void requested();
// The user's own request: the guard ends and the windows take the keyboard again.
void release();
// The window manager gave a window of the program the keyboard: it goes on to `window` (the box that
// blocks it) at the X server's time now, later than the window manager's own focus, which a request
// with an older time would lose to (metacity, after a pager's request without a time).
void passOn(QWidget* window);
// Every show of a top-level window, before it is mapped (the show watch's, which decides `asked`).
// One the user's input shows, neither minimised nor one that never takes the keyboard, takes the
// keyboard itself (the X server's focus) as it comes on the screen, at the server's time of the show:
// the window manager may focus it only a while later, or first hand the keyboard back to the other
// program as the box the user answered goes, and the keys typed meanwhile would go there; a window
// the user went to since keeps it. Any other show takes back an earlier one's that never came on the
// screen, and so does a hide.
void shown(QWidget* window, bool asked);
// Whether the window is to take the keyboard itself as it next comes on the screen.
bool takesTheKeyboardOnScreen(const QWidget* window);
// The window manager's offers of the keyboard (WM_TAKE_FOCUS) while the hold lasts. One follows the
// user's own going to the window (a key switch, a click on the caption, a task bar) when its time,
// the user's key or click, is later than every show, restore or raise of the program's own. Those
// the program's own requests caused carry an older time (the last input the window manager saw) or
// the request's own; one without a time (0) is nobody's, and none is the user's before the program's
// own time is known. (A window manager that answers a raise with a fresh time gets no unasked
// raise; one that stamps its offers with the last event it saw, never a key's, is shown a later one
// after each of the program's own times: WindowManagerQuirks.)
class Offers
{
public:
    // The X server's time at one of the program's own requests; an earlier one leaves it.
    void ownRequestAt(uint32_t serverTime);
    bool usersOffer(uint32_t time) const;

private:
    // Server times wrap after 49 days: `a` is later than `b` when less than half the range ahead.
    static bool later(uint32_t a, uint32_t b);
    uint32_t ownUntil_ = 0;
};
} // namespace KeyboardGuard
