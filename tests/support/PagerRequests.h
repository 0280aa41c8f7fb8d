#pragma once
// What a pager or a task bar asks of the window manager on a test's display, from a connection of
// its own: how many desktops there are and which one is shown, and the closing of a window; with
// the window manager's own word on a window (WM_STATE) and on the desktops.

#include <QString>

struct xcb_connection_t;

class PagerRequests
{
public:
    PagerRequests() = default;
    PagerRequests(const PagerRequests&) = delete;
    PagerRequests& operator=(const PagerRequests&) = delete;
    ~PagerRequests();
    // False when the display cannot be reached.
    bool connect(const QString& display);

    // _NET_NUMBER_OF_DESKTOPS and _NET_CURRENT_DESKTOP as requests, and as the window manager has them
    // (-1 before it says).
    void askForDesktops(int count);
    void showDesktop(int desktop);
    int desktops();
    int currentDesktop();
    // _NET_CLOSE_WINDOW: the window manager sends the window its close message, as its close button does.
    void close(quint32 window);

    // WM_STATE: 0 withdrawn, 1 normal, 3 iconic; -1 where the window manager has written none.
    int wmState(quint32 window);
    // Mapped and shown on the screen.
    bool viewable(quint32 window);
    // Whether the frame around `upper` stands above the one around `lower` in the X server's own
    // stacking of the root's children: fluxbox leaves its _NET_CLIENT_LIST_STACKING as it was when it
    // raises a window.
    bool stackedOver(quint32 upper, quint32 lower);

private:
    quint32 atom(const char* name);
    int cardinal(quint32 window, const char* property);
    void askRoot(quint32 window, const char* type, quint32 first, quint32 second);
    // The root's child that holds the window (its frame); 0 when it is gone.
    quint32 frameOf(quint32 window);

    xcb_connection_t* connection_ = nullptr;
    quint32 root_ = 0;
};
