#pragma once
// Asks the window manager to change the extended states (_NET_WM_STATE) of a window on the screen,
// for the few that Qt has no call for, or one that keeps its own idea of: Qt's call for attention
// goes out once, until the window is activated, although a window manager may drop the state sooner.

#include <functional>
#include <optional>

class QObject;
class QWidget;

namespace WindowStates {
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
// Whether the window manager's own word on the window (WM_STATE) has it minimised to its button
// now; none off X11. A state change that Qt reports may be older than that word.
std::optional<bool> iconic(QWidget* window);
// Calls `then` at each change of the window manager's own word on the window (WM_STATE, which only
// it writes), saying whether it now has the window minimised to its button, until `context` is
// gone; before Qt hears of the change. Qt's window state is no such word: Qt moves it for its own
// requests too, and passes a change on only when it differs from the last it passed on. Replaces
// the window's earlier watch; false off X11, where nothing is watched.
bool watchIconic(QWidget* window, QObject* context, std::function<void(bool iconic)> then);
} // namespace WindowStates
