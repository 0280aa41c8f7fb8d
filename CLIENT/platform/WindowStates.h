#pragma once
// Asks the window manager to change the extended states (_NET_WM_STATE) of a window on the screen,
// for the few that Qt has no call for, or one that keeps its own idea of: Qt's call for attention
// goes out once, until the window is activated, although a window manager may drop the state sooner.

#include <functional>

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
} // namespace WindowStates
