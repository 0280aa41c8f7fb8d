#pragma once
// Window services the client asks of the window manager: staying on top, the
// caption's close box, coming to the front, a place inside the screen. Changing a
// window flag keeps the window's place, size and visibility (Qt re-creates the
// native window); staying on top keeps the native window and its states.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>
#include <functional>

class QScreen;
class QWidget;

namespace WindowHelpers {
// Sets or clears one window flag; a no-op when it already has that value. False without a window.
bool setWindowFlagKeepingState(QWidget* window, Qt::WindowType flag, bool on);
// Qt::WindowStaysOnTopHint on or off, without a new mapping: a window on the screen keeps its place,
// its other states and the keyboard where it is. False without a window.
bool setOnTop(QWidget* window, bool onTop);
bool isOnTop(const QWidget* window);
// Shows or hides the caption's close box where the window manager honours it.
bool setCloseButtonShown(QWidget* window, bool shown);
// Brings the window to the front. Asked (UserInput: the user's input is being handled) or while a
// window of the program has the keyboard: raised and activated, and the program's windows take the
// keyboard again (KeyboardGuard::release). Unasked while another program has the keyboard: raised
// without it, every window of the program refusing it until the user comes (KeyboardGuard::hold),
// and the window asks for attention. At the program's start: left to the window manager. A hidden
// window stays hidden.
void bringToFront(QWidget* window);
// Shows the window and brings it to the front.
void showInFront(QWidget* window);
// Raises a shown window without activating it (one put on top, a box put back above one): the
// keyboard stays where it is. Asked, or at the program's start: raised. Unasked: where the window
// manager gives the keyboard to a window it raises, only the window that has the keyboard, or takes
// it from the active one anyway (the box that blocks it), is raised; elsewhere, raised.
void raiseKeepingTheKeyboard(QWidget* window);
// What a restore brings a window back from: every state but the normal one (the main window's
// Restore), or the minimised one only (a maximised window that is not minimised stays so). A
// minimised window comes back in its normal state either way.
enum class RestoreFrom
{
    AnyState,
    Minimised,
};
// The one restore of the program's windows: out of `from`'s states, shown if hidden (in the tray),
// and brought to the front. An un-minimise sends no show event, so it is decided here as the show
// watch decides a show, from UserInput alone: asked, restored and activated; unasked while another
// program has the keyboard, the guard holds before the restore is asked for (some window managers
// give the keyboard to each window they map or restore, whatever its user time), and the window
// asks for attention once on the screen.
void restore(QWidget* window, RestoreFrom from = RestoreFrom::AnyState);
// Whether the window is to ask for attention as it next comes on the screen.
bool asksForAttentionOnScreen(const QWidget* window);
// After a popup has closed: the window of the program that has the keyboard is the active one. Qt
// passes over a window's getting the keyboard while a popup is open, and over that window's getting
// it again as the popup lets go: the window would have the keyboard without being active.
void activateFocusedAfterPopup();
// The one call for attention of the program's windows: the window manager's attention state (else
// Qt's alert), and the urgency hint where the window manager keeps no such state.
void askForAttention(QWidget* window);
// Hides a minimised window (to the tray), so that it comes back in normal state when it is shown.
void hideMinimised(QWidget* window);

// Where the window's frame stands: from the window system's present frame margins (the
// widget's own copy dates from its last move or resize, and the frame may come after it).
QPoint framePosition(const QWidget* window);
// The window's outer size: its frame's once the window manager has framed it, before that
// its own size with the frame that `framed` (a window already shown) has.
QSize frameSize(const QWidget* window, const QWidget* framed = nullptr);
// Where a frame of that size goes so that no part of it lies outside `area`: moved in
// from each edge it would cross; one larger than the area keeps its top left corner in.
QPoint insideArea(const QRect& frame, const QRect& area);
// The screen a frame lands on; off every screen, that of `near`, else the primary one.
const QScreen* screenFor(const QRect& frame, const QWidget* near);
// Moves the window's frame to `frameTopLeft`, or as near as lies wholly inside the
// available area of the screen it lands on (without one: the screen of `owner`).
void moveInsideScreen(QWidget* window, QPoint frameTopLeft, const QWidget* owner = nullptr);
// Runs `then` once, at the first move or resize after which the window manager has framed
// the window. A later call replaces an earlier one that has not run yet.
void onceFramed(QWidget* window, std::function<void()> then);
// Moves the window's frame to the middle of `area`, kept inside the screen as above.
void centreIn(QWidget* window, const QRect& area, const QWidget* owner = nullptr);
} // namespace WindowHelpers
