#pragma once
// Which windowing platform the client runs on, and what follows from it. X11 wherever an X server
// answers (XWayland in a Wayland session): window places, boxes centred on their owner, the on-top
// preview and the keyboard rule need it. Wayland only where no X server is there, unless the user
// chose a platform (QT_QPA_PLATFORM or -platform).

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace Platform {

// What the choice depends on: the environment's values and the command line.
struct Environment
{
    QByteArray qpaPlatform;        // QT_QPA_PLATFORM
    QByteArray display;            // DISPLAY
    QByteArray waylandDisplay;     // WAYLAND_DISPLAY
    bool platformArgument = false; // -platform given on the command line
};

// The platform to ask Qt for ("xcb" or "wayland"), or none to leave Qt's own choice: the user's,
// or Qt's failure where nothing is there. `xServerAnswers` is asked only where the choice turns on
// it; a DISPLAY whose server is gone does not keep the program from Wayland.
const char* choose(const Environment& env,
                   const std::function<bool(const QByteArray& display)>& xServerAnswers);
// Whether an X server takes a connection at `display` now.
bool xServerAnswers(const QByteArray& display);
// The process's arguments with "-platform NAME" added where the choice is X11 or Wayland, for
// QApplication, followed by a null. An argument and not the environment, so that the programs the
// client starts (plug-ins, a browser) make their own choice.
std::vector<char*> argumentsWithChoice(int argc, char** argv);

// Whether a window's place on the screen can be read on the platform named: not on Wayland, where
// every window reads 0,0. Offscreen keeps the places it is given.
bool readsWindowPlaces(QStringView platformName);
// For the running platform, or as a test sets it.
bool readsWindowPlaces();
void setReadsWindowPlacesForTest(std::optional<bool> reads);

// Whether a window the user did not ask for must wait, unshown, until the user comes to the
// program (UnaskedWait): where the compositor gives every new window the keyboard whatever it is
// told (Wayland; on X11 a window manager that does, `focusesEveryWindow`: a wlroots compositor's X
// server), while no window of the program is active. X11 elsewhere honours a window shown without
// activation; offscreen there is no other program.
bool unaskedMustWait(QStringView platformName, bool programActive, bool focusesEveryWindow = false);
// For the running platform (or the one a test names), whether the program has the keyboard now
// (KeyboardGuard::elsewhere) and the window manager of `window`'s display.
bool unaskedMustWait(QWidget* window);
// The platform name that unaskedMustWait(window) reads in place of the running one; none for that.
void setPlatformNameForTest(std::optional<QString> name);

} // namespace Platform
