#include "platform/OffTaskbar.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <cstring>
#include <xcb/xcb.h>

namespace OffTaskbar {
namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return a;
}

// The window manager owns the state of a mapped window: a client asks for a change by a message
// to the root window. Qt may make the native window anew when it is shown (a changed stays-on-top
// flag does), so the message goes to the one that is there once shown.
void askToSkip(QWidget* window)
{
    // Other platforms may answer for X11 too (offscreen does, without a connection).
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const QWindow* handle = window->windowHandle();
    if (!x11 || !x11->connection() || !handle || !window->isVisible()) return;
    xcb_connection_t* connection = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) return;
    static const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    static const xcb_atom_t skipTaskbar = atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    static const xcb_atom_t skipPager = atom(connection, "_NET_WM_STATE_SKIP_PAGER");
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(handle->winId());
    message.type = state;
    message.data.data32[0] = 1; // add
    message.data.data32[1] = skipTaskbar;
    message.data.data32[2] = skipPager;
    message.data.data32[3] = 1; // from an application
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

class ShowWatch : public QObject
{
public:
    explicit ShowWatch(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // The show event comes before the native window is mapped: the message waits for it.
        if (e->type() == QEvent::Show) {
            QPointer<QWidget> window = static_cast<QWidget*>(watched);
            QMetaObject::invokeMethod(
                this,
                [window] {
                    if (window) askToSkip(window);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

void keep(QWidget* window)
{
    if (window) new ShowWatch(window);
}

} // namespace OffTaskbar
