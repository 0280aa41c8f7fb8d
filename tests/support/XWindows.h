#pragma once
// A connection of a test's own to an X display: what the window manager says of the windows
// there (their stacking, the active one, their states), windows of "another program" that the
// test puts on the screen, and what a pager or a task bar asks of the window manager. Window ids
// are the clients' own windows, as xdotool gives them.

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

struct xcb_connection_t;

class XWindows
{
public:
    XWindows() = default;
    XWindows(const XWindows&) = delete;
    XWindows& operator=(const XWindows&) = delete;
    ~XWindows();
    // False when the display cannot be reached.
    bool connect(const QString& display);

    // A window manager that follows the extended hints runs on the display.
    bool windowManagerRunning();
    // Turns the server's key repeat off, which a window manager may turn on as it starts (metacity).
    void keyRepeatOff();
    // The managed windows (_NET_CLIENT_LIST_STACKING) from the bottom up, as the X server stacks
    // their frames.
    QList<quint32> stacking();
    // The active window (_NET_ACTIVE_WINDOW), 0 for none.
    quint32 activeWindow();
    // The window that has the X server's input focus, 0 for none.
    quint32 inputFocus();
    // Whether another client holds the keyboard (a window manager's key switch does until it has seen
    // its modifier let go): a grab of the test's own, let go at once, says so.
    bool keyboardGrabbed();
    // The names of the window's _NET_WM_STATE atoms.
    QStringList states(quint32 window);
    // The names of what the window manager says it supports (_NET_SUPPORTED): fluxbox, with no
    // pager, has no _NET_WM_STATE_SKIP_PAGER and takes it off a window.
    QStringList supported();
    // Where the window stands on the screen (its own rectangle, without a frame); empty when gone.
    QRect geometry(quint32 window);
    // Whether the window is mapped and no window stacked above it (_NET_CLIENT_LIST_STACKING) overlaps it.
    bool inFullView(quint32 window);
    // The names of the actions the window manager allows on the window (_NET_WM_ALLOWED_ACTIONS):
    // kwin, openbox, xfwm4, metacity and icewm leave out those that the frame has no button or menu
    // item for, _NET_WM_ACTION_MINIMIZE and _NET_WM_ACTION_MAXIMIZE_HORZ and _VERT among them.
    QStringList allowedActions(quint32 window);
    // The buttons on icewm's task bar: the shown children of its task pane; -1 without one.
    int taskBarButtons();
    // Where the window's frame stands on the root window: the window itself grown by the frame the
    // window manager says it put around it (_NET_FRAME_EXTENTS). Empty when the window is gone.
    QRect frame(quint32 window);
    // Maps a plain window of a program of its own (its own connection, group and class) there.
    quint32 createWindow(const QString& title, const QRect& rect);
    // Asks the window manager to activate the window, as a pager or a task bar does.
    void activate(quint32 window);
    // _NET_NUMBER_OF_DESKTOPS and _NET_CURRENT_DESKTOP as requests, and as the window manager has them
    // (-1 before it says).
    void askForDesktops(int count);
    void showDesktop(int desktop);
    int desktops();
    int currentDesktop();
    // _NET_CLOSE_WINDOW: the window manager sends the window its close message, as its close button does.
    void closeAsPager(quint32 window);
    // WM_STATE: 0 withdrawn, 1 normal, 3 iconic; -1 where the window manager has written none.
    int wmState(quint32 window);
    // Mapped and shown on the screen.
    bool viewable(quint32 window);
    // The user time the window gave the window manager (_NET_WM_USER_TIME, on the window that
    // _NET_WM_USER_TIME_WINDOW names where it names one): 0 for a window mapped not to take the
    // keyboard; -1 where it gave none.
    int userTime(quint32 window);

    // Polls until the condition holds or the time is up; says whether it held.
    static bool waitFor(const std::function<bool()>& condition, int milliseconds = 10000);

private:
    quint32 atom(const char* name);
    QList<quint32> windowList(quint32 window, const char* property);
    QStringList atomNames(quint32 window, const char* property);
    // The property's first 32-bit value, -1 when it has none.
    int cardinal(quint32 window, const char* property);
    // A client message about the window, sent to the root as a pager sends it.
    void askRoot(quint32 window, const char* type, quint32 first, quint32 second);
    QList<quint32> children(quint32 window);
    // The window's ancestor that is a child of the root (its frame), 0 when gone.
    quint32 topLevelOf(quint32 window);
    QString name(quint32 window);

    xcb_connection_t* connection_ = nullptr;
    quint32 root_ = 0;
};

// Where `above` stands over `below` in the stacking (both there).
bool stackedAbove(const QList<quint32>& stacking, quint32 above, quint32 below);
