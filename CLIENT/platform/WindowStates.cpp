#include "platform/WindowStates.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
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

xcb_connection_t* connectionFor(QWidget* window)
{
    // Other platforms may answer for X11 too (offscreen does, without a connection).
    if (!window || !window->windowHandle() || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Sees the property changes of the program's windows before Qt does, for the callers waiting for one.
class StateWatch : public QAbstractNativeEventFilter
{
public:
    struct Waiting
    {
        xcb_window_t window;
        xcb_atom_t property;
        std::function<void()> then;
    };

    static StateWatch& instance()
    {
        static StateWatch* watch = [] {
            auto* w = new StateWatch;
            QCoreApplication::instance()->installNativeEventFilter(w);
            return w;
        }();
        return *watch;
    }

    void add(Waiting waiting) { waiting_.push_back(std::move(waiting)); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (waiting_.isEmpty() || type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        for (qsizetype i = 0; i < waiting_.size(); ++i) {
            if (waiting_[i].window != change->window || waiting_[i].property != change->atom) continue;
            // Run after Qt has taken the event in, outside its event handling.
            QMetaObject::invokeMethod(qApp, std::move(waiting_[i].then), Qt::QueuedConnection);
            waiting_.removeAt(i--);
        }
        return false;
    }

private:
    QList<Waiting> waiting_;
};

} // namespace

bool has(QWidget* window, const char* state)
{
    xcb_connection_t* connection = connectionFor(window);
    if (!connection) return false;
    const xcb_atom_t wanted = atom(connection, state);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(window->windowHandle()->winId()),
                         atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 1024),
        nullptr);
    bool found = false;
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
        found = std::find(atoms, atoms + count, wanted) != atoms + count;
    }
    std::free(reply);
    return found;
}

bool onNextChange(QWidget* window, std::function<void()> then)
{
    xcb_connection_t* connection = connectionFor(window);
    if (!connection) return false;
    StateWatch::instance().add({static_cast<xcb_window_t>(window->windowHandle()->winId()),
                                atom(connection, "_NET_WM_STATE"), std::move(then)});
    return true;
}

// The window manager owns the state of a mapped window: a client asks for a change by a message
// to the root window.
bool ask(QWidget* window, bool add, const char* state, const char* second)
{
    xcb_connection_t* connection = connectionFor(window);
    if (!connection || !window->isVisible()) return false;
    const QWindow* handle = window->windowHandle();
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
    xcb_connection_t* connection = connectionFor(window);
    if (!connection) return false;
    const QWindow* handle = window->windowHandle();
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
