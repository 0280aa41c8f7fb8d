#include "platform/X11Events.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QList>
#include <QSet>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace X11Events {
namespace {

// Set in every event another client sent (SendEvent).
constexpr quint8 kSentBit = 0x80;

// XInput 2's events are longer than the core's 32 bytes: xcb puts its full sequence after the first
// 32 and the rest of the event after that, as xcb's structs lay it out (Qt moves it back to the
// wire's layout only as it handles the event, after its filters). Read one field at a time: the
// event need not be aligned.
template <class Field> Field fieldAt(const void* event, std::size_t offset)
{
    Field value{};
    std::memcpy(&value, static_cast<const char*>(event) + offset, sizeof value);
    return value;
}

Event decodeXInput(const xcb_generic_event_t* event, quint8 xinputOpcode)
{
    const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    if (xinputOpcode == 0 || ge->extension != xinputOpcode || ge->event_type != XCB_INPUT_BUTTON_PRESS)
        return {};
    using Press = xcb_input_button_press_event_t;
    ButtonPress press;
    press.window = fieldAt<xcb_window_t>(event, offsetof(Press, event));
    press.time = fieldAt<xcb_timestamp_t>(event, offsetof(Press, time));
    press.button = fieldAt<quint32>(event, offsetof(Press, detail));
    press.sent = event->response_type & kSentBit;
    // The flags lie past the first 32 bytes and xcb's full sequence: read only where the event's
    // length (in 4-byte units past the first 32) reaches them.
    constexpr std::size_t kPastFullSequence = sizeof(quint32);
    const std::size_t end = 32 + std::size_t(ge->length) * 4 + kPastFullSequence;
    if (offsetof(Press, flags) + sizeof(quint32) <= end)
        press.emulated =
            fieldAt<quint32>(event, offsetof(Press, flags)) & XCB_INPUT_POINTER_EVENT_FLAGS_POINTER_EMULATED;
    return press;
}

} // namespace

Event decode(const void* xcbEvent, quint8 xinputOpcode)
{
    const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
    const bool sent = event->response_type & kSentBit;
    switch (event->response_type & ~kSentBit) {
    case XCB_CLIENT_MESSAGE: {
        const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event);
        ClientMessage message{m->window, m->type, m->format, {}, sent};
        std::memcpy(message.data.data(), m->data.data32, sizeof message.data);
        return message;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        return PropertyChange{p->window, p->atom, p->time, p->state == XCB_PROPERTY_DELETE, sent};
    }
    case XCB_MAP_NOTIFY: {
        const auto* m = reinterpret_cast<const xcb_map_notify_event_t*>(event);
        return MapChange{m->event, m->window, true, sent};
    }
    case XCB_UNMAP_NOTIFY: {
        const auto* u = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
        return MapChange{u->event, u->window, false, sent};
    }
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: {
        // The same layout for both.
        const auto* f = reinterpret_cast<const xcb_focus_in_event_t*>(event);
        return FocusChange{f->event, (event->response_type & ~kSentBit) == XCB_FOCUS_IN, f->detail, f->mode,
                           sent};
    }
    case XCB_BUTTON_PRESS: {
        const auto* b = reinterpret_cast<const xcb_button_press_event_t*>(event);
        return ButtonPress{b->event, b->time, b->detail, sent, false};
    }
    case XCB_EXPOSE: {
        const auto* x = reinterpret_cast<const xcb_expose_event_t*>(event);
        return Exposure{x->window, sent};
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto* c = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        return Restack{c->event, c->window, sent};
    }
    case XCB_CIRCULATE_NOTIFY: {
        const auto* c = reinterpret_cast<const xcb_circulate_notify_event_t*>(event);
        return Restack{c->event, c->window, sent};
    }
    case XCB_GE_GENERIC:
        return decodeXInput(event, xinputOpcode);
    default:
        return {};
    }
}

namespace {

template <class E> using Handlers = QList<std::function<bool(const E&)>>;

class Dispatcher : public QAbstractNativeEventFilter
{
public:
    static Dispatcher& instance()
    {
        static Dispatcher* const dispatcher = new Dispatcher;
        dispatcher->install();
        return *dispatcher;
    }

    template <class E> Handlers<E>& handlers() { return std::get<Handlers<E>>(handlers_); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t") return false;
        if (!connectionRead_) readConnection();
        return std::visit([this](const auto& event) { return deliver(event); }, decode(message, xinput_));
    }

private:
    // Once there is an application to install in.
    void install()
    {
        if (installed_ || !QCoreApplication::instance()) return;
        installed_ = true;
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    // At the first event, once Qt's connection is surely up.
    void readConnection()
    {
        connectionRead_ = true;
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (!connection) {
            fallback("no X connection from Qt; XInput 2's presses are not read");
            return;
        }
        if (const xcb_query_extension_reply_t* xi = xcb_get_extension_data(connection, &xcb_input_id);
            xi && xi->present)
            xinput_ = xi->major_opcode;
    }

    bool deliver(const std::monostate&) { return false; }
    bool deliver(const Restack&) { return false; }

    template <class E> bool deliver(const E& event)
    {
        const Handlers<E>& list = handlers<E>();
        // A handler may subscribe another one as it runs: each is copied before it is called.
        for (qsizetype i = 0; i < list.size(); ++i)
            if (const auto handler = list[i]; handler(event)) return true;
        return false;
    }

    std::tuple<Handlers<ClientMessage>, Handlers<PropertyChange>, Handlers<MapChange>, Handlers<FocusChange>,
               Handlers<ButtonPress>, Handlers<Exposure>>
        handlers_;
    bool installed_ = false;
    bool connectionRead_ = false;
    quint8 xinput_ = 0;
};

template <class E> void subscribe(std::function<bool(const E&)> handler)
{
    if (handler) Dispatcher::instance().handlers<E>().push_back(std::move(handler));
}

} // namespace

void onClientMessage(std::function<bool(const ClientMessage&)> handler)
{
    subscribe(std::move(handler));
}

void onPropertyChange(std::function<bool(const PropertyChange&)> handler)
{
    subscribe(std::move(handler));
}

void onMapChange(std::function<bool(const MapChange&)> handler)
{
    subscribe(std::move(handler));
}

void onFocusChange(std::function<bool(const FocusChange&)> handler)
{
    subscribe(std::move(handler));
}

void onButtonPress(std::function<bool(const ButtonPress&)> handler)
{
    subscribe(std::move(handler));
}

void onExposure(std::function<bool(const Exposure&)> handler)
{
    subscribe(std::move(handler));
}

void fallback(const char* what)
{
    static QSet<QByteArray> said;
    const QByteArray line(what);
    if (said.contains(line)) return;
    said.insert(line);
    std::fprintf(stderr, "x11: %s\n", what);
}

} // namespace X11Events
