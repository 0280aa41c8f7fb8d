#pragma once
// Asks the window manager to change the extended states (_NET_WM_STATE) of a window on the screen,
// for the few that Qt has no call for, or one that keeps its own idea of: Qt's call for attention
// goes out once, until the window is activated, although a window manager may drop the state sooner.
// It belongs to the X11 layer (X11Events.h): its messages and hints go through xcb-ewmh and xcb-icccm.

#include <QList>
#include <QMargins>
#include <QString>
#include <functional>
#include <optional>
#include <initializer_list>

class QObject;
class QWidget;

using xcb_connection_t = struct xcb_connection_t;

namespace WindowStates {
// The X server's atom of that name, asked of it once for the process (the X11 layer's one cache of
// them); XCB_ATOM_NONE (0) where that fails.
quint32 atom(xcb_connection_t* connection, const char* name);
// Asks for one or two states to be added or removed; false where there is no X11 display to ask
// (off the xcb platform, or the window not shown).
bool ask(QWidget* window, bool add, const char* state, const char* second = nullptr);
// Whether the window manager has set the state on the window (false off X11).
bool has(QWidget* window, const char* state);
// Runs `then` once, at the window manager's next change of the window's states: its answer to a
// request made before, and so to every request sent before that one. Never runs off X11, nor once
// `context` is gone.
void onNextChange(QWidget* window, QObject* context, std::function<void()> then);
// Sets the state that the window manager gives the window when it is next mapped (WM_HINTS) to
// the normal one. Qt sets it to iconic when it minimises a window, and leaves it so when the window
// is hidden and shown again: the window manager would minimise it as it comes up. False off X11.
bool mapNormallyNext(QWidget* window);
// Sets or clears the urgency hint (WM_HINTS), the call for attention of window managers that keep no
// attention state (a wlroots compositor's X server). False off X11.
bool setUrgent(QWidget* window, bool urgent);
// Whether the window manager's own word on the window (WM_STATE) has it minimised to its button
// now; none off X11. A state change that Qt reports may be older than that word.
std::optional<bool> iconic(QWidget* window);
// Whether the window manager has let go of the window (WM_STATE gone or withdrawn, or the window gone
// from its list of managed windows, _NET_CLIENT_LIST, whatever WM_STATE it left): only then may the
// program write the window's states itself, for its next mapping. False off X11.
bool withdrawn(QWidget* window);
// Asks the window manager to put a window on the screen back in the normal layer (_WIN_LAYER), where
// it keeps one: icewm holds a window mapped on top in its on-top layer whatever removal of
// _NET_WM_STATE_ABOVE it is asked. False off X11, or where the window manager keeps no layer on it.
bool askNormalLayer(QWidget* window);
// Asks the window manager to minimise a mapped window (WM_CHANGE_STATE), whatever state Qt last
// heard of it: Qt sends nothing for a state it believes the window is in already. False off X11.
bool iconify(QWidget* window);
// Takes a window on the screen off it and maps it again at once, as a new window to the window
// manager: the one way to bring it forward with the keyboard where the window manager focuses and
// raises a window only as it maps it or the user goes to it (wlroots wm). False off X11.
bool mapAgain(QWidget* window);
// The frame the window manager says it puts around the window (_NET_FRAME_EXTENTS: left, right, top,
// bottom); none off X11, or before it has said. Qt's own margins may be read between a reparent
// and the move into the frame, or take in a frame's invisible borders (metacity).
std::optional<QMargins> frameExtents(const QWidget* window);
// Calls `then` (queued, outside the X event's handling) with each top-level window of the program
// whose frame extents the window manager has just set, for as long as the process runs. Nothing
// off X11.
void onFrameExtentsSet(std::function<void(QWidget*)> then);
// Calls `then` at each change of the window manager's own word on the window (WM_STATE, which only
// it writes), saying whether it now has the window minimised to its button, until `context` is
// gone; before Qt hears of the change. Qt's window state is no such word: Qt moves it for its own
// requests too, and passes a change on only when it differs from the last it passed on. Replaces
// the window's earlier watch; false off X11, where nothing is watched.
bool watchIconic(QWidget* window, QObject* context, std::function<void(bool iconic)> then);

// For a window about to be mapped (from its show event, once Qt has made the native window): what
// the window manager reads as it takes the window on. Some read a state only then (icewm gives a
// window its task-bar button as it maps it, whatever a later request says), and a window's type and
// Motif hints decide its frame's buttons there. False off X11.
// Adds the states to those the window will be mapped with (Qt merges its own into them).
bool addBeforeMap(QWidget* window, std::initializer_list<const char*> states);
// Takes the states off those the window will be mapped with.
bool removeBeforeMap(QWidget* window, std::initializer_list<const char*> states);
// Its window types (_NET_WM_WINDOW_TYPE), the preferred first; kept when Qt makes the native
// window anew. Only the types Qt knows by name: "toolbar".
bool setType(QWidget* window, const char* type);
// The program's windows that the window manager stacks (no popup, no tooltip), bottom to top, as the
// X server stacks the frames that hold them; empty off X11. A window manager's list of its stacking
// (_NET_CLIENT_LIST_STACKING) may keep the order the windows came in (fluxbox's does).
QList<quint32> stackingOrder();
// Whether a window of the program that `which` picks, other than `window`, stands above it (else
// below it) in that order; false while `window` is not in it.
bool anyStacked(const QWidget* window, bool above, const std::function<bool(const QWidget*)>& which);
// Runs `then` after each change of the X server's stacking of the windows on the screen (a frame
// raised, lowered, mapped or unmapped, the program's or another's), once for a burst of them, until
// `context` is gone. Never runs off X11.
void onEachRestack(QObject* context, std::function<void()> then);
// Runs `then` for each request to activate a window (_NET_ACTIVE_WINDOW) that a program sends to
// the root window, where only a client that watches the root's children sees it: the window, who
// asked (1 a program, 2 a task bar or pager) and the request's time. On the same connection of its
// own as the restacking, so that Qt's is not sent every other program's window changes.
void onActivationRequest(QObject* context, std::function<void(quint32 window, quint32 source, quint32 time)> then);
// The name the running window manager gives itself (_NET_WM_NAME of its check window): "KWin",
// "Openbox", "Metacity", "Xfwm4", "IceWM ..."; empty off X11 or without one.
QString windowManagerName(QWidget* window);
// Whether the window manager has the window iconic (WM_STATE) without having minimised it: fluxbox,
// kwin and openbox mark each window of a desktop the user leaves iconic, as they mark a minimised one,
// and Qt 6.4 reports both as minimised under fluxbox and kwin. Only a minimised window is
// _NET_WM_STATE_HIDDEN, which metacity and xfwm4 set just after the iconic state. False off X11, for
// a window that is not iconic (Qt's own minimise still on its way), and where the window manager has
// no hidden state.
bool iconicNotMinimised(QWidget* window);
// Whether the window manager lets the user do the action on the window (_NET_WM_ALLOWED_ACTIONS:
// "_NET_WM_ACTION_RESIZE"); none off X11, or before it has said.
std::optional<bool> allows(QWidget* window, const char* action);
// Takes the state off the window each time the window manager sets it, for as long as the window
// lasts (some set _NET_WM_STATE_DEMANDS_ATTENTION on a window that they map without the keyboard).
void keepOff(QWidget* window, const char* state);
// Tells the window manager, until the window's next mapping, that the window is owned by the
// program's group (WM_TRANSIENT_FOR the root) rather than by the window Qt named, also when called
// from its show event: fluxbox keeps an owned window in its owner's layer, and moves the owner, and
// all else it owns, with it, but takes a window of the group for one of its own. Qt keeps the owner
// for the window's modality. False off X11.
bool disown(QWidget* window);
// Runs `beforeMap` at each showing of the window, before its native window is mapped (Qt makes
// the native window anew when a stays-on-top flag changes, without these properties).
void beforeEachMap(QWidget* window, std::function<void()> beforeMap);
} // namespace WindowStates
