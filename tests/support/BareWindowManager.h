#pragma once
// The window manager's part, played by a test on a display that has none: it follows the root
// window's structure (maps and unmaps of its windows, the requests that clients send the window
// manager there) and may say it runs under a name, so that a test tries the answers of one this
// machine does not have. Only what a test hands it is answered.

#include <QByteArray>
#include <QString>
#include <functional>
#include <xcb/xcb.h>

class BareWindowManager
{
public:
    // `name`: the name it says it runs under (_NET_SUPPORTING_WM_CHECK); none says nothing.
    explicit BareWindowManager(const QString& display, const QByteArray& name = {});
    ~BareWindowManager();
    BareWindowManager(const BareWindowManager&) = delete;
    BareWindowManager& operator=(const BareWindowManager&) = delete;

    bool ok() const { return ok_; }
    // Each event come so far, in order.
    void take(const std::function<void(const xcb_generic_event_t&)>& handle);
    void setWmState(xcb_window_t window, uint32_t state);
    // Raises a window over all others, as a window manager does on its own time.
    void raise(xcb_window_t window);
    // The frame it says it put around a window (_NET_FRAME_EXTENTS), though it draws none.
    void setFrameExtents(xcb_window_t window, uint32_t left, uint32_t right, uint32_t top, uint32_t bottom);
    xcb_atom_t atom(const char* name);

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    bool ok_ = false;
};
