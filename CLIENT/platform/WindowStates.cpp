#include "platform/WindowStates.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace WindowStates {
namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return a;
}

} // namespace

// The window manager owns the state of a mapped window: a client asks for a change by a message
// to the root window.
bool ask(QWidget* window, bool add, const char* state, const char* second)
{
    // Other platforms may answer for X11 too (offscreen does, without a connection).
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb")) return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const QWindow* handle = window->windowHandle();
    if (!x11 || !x11->connection() || !handle || !window->isVisible()) return false;
    xcb_connection_t* connection = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(handle->winId());
    message.type = atom(connection, "_NET_WM_STATE");
    message.data.data32[0] = add ? 1 : 0;
    message.data.data32[1] = atom(connection, state);
    message.data.data32[2] = second ? atom(connection, second) : 0;
    message.data.data32[3] = 1; // from an application
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    return true;
}

bool mapNormallyNext(QWidget* window)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb")) return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const QWindow* handle = window->windowHandle();
    if (!x11 || !x11->connection() || !handle) return false;
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(handle->winId());
    // flags, input, initial state, icon pixmap, icon window, icon x and y, icon mask, window group
    enum { kFlags = 0, kInitialState = 2, kFields = 9 };
    constexpr quint32 kStateHint = 1u << 1, kNormalState = 1;
    quint32 hints[kFields] = {};
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, kFields), nullptr);
    if (reply && reply->format == 32)
        std::memcpy(hints, xcb_get_property_value(reply),
                    std::min<size_t>(sizeof hints, size_t(xcb_get_property_value_length(reply))));
    std::free(reply);
    hints[kFlags] |= kStateHint;
    hints[kInitialState] = kNormalState;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, kFields,
                        hints);
    xcb_flush(connection);
    return true;
}

} // namespace WindowStates
