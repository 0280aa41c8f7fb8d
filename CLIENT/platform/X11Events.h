#pragma once
// The X11 layer, for what Qt has no call or event for. Its pieces:
// - X11Events (here): the one reader of the X server's events on Qt's connection, installed once as
//   Qt's native event filter; it decodes each event into a typed one and hands it to the program's
//   subscribers before Qt handles it. The connections of the layer's own (WindowStates' root watch,
//   KeyboardGuard's clock) decode theirs with the same decode().
// - WindowStates: the one atom cache (WindowStates::atom), the window manager's states and
//   properties, and the messages to it (xcb-ewmh, xcb-icccm).
// - KeyboardGuard: the keyboard rule; WindowManagerQuirks: the table of each window manager's quirk
//   and the code path that follows it.
// Where the layer falls back (no X connection on X11, a request that failed), it says so once on
// stderr (fallback()). Off X11 nothing is read and nothing is said.

#include <QtGlobal>
#include <array>
#include <functional>
#include <variant>

namespace X11Events {
// `sent`: another client sent the event (SendEvent): the window manager's WM_PROTOCOLS messages, a
// program's request to the root window.
struct ClientMessage
{
    quint32 window = 0;
    quint32 type = 0;
    quint8 format = 0;
    std::array<quint32, 5> data{};
    bool sent = false;

    bool operator==(const ClientMessage&) const = default;
};

struct PropertyChange
{
    quint32 window = 0;
    quint32 atom = 0;
    quint32 time = 0;
    bool deleted = false;
    bool sent = false;

    bool operator==(const PropertyChange&) const = default;
};

// MapNotify or UnmapNotify: `window` was mapped or unmapped, `event` is the window told of it (the
// window itself, or its parent for a watch of the parent's children).
struct MapChange
{
    quint32 event = 0;
    quint32 window = 0;
    bool mapped = false;
    bool sent = false;

    bool operator==(const MapChange&) const = default;
};

// FocusIn or FocusOut (XCB_NOTIFY_DETAIL_*, XCB_NOTIFY_MODE_*).
struct FocusChange
{
    quint32 window = 0;
    bool in = false;
    quint8 detail = 0;
    quint8 mode = 0;
    bool sent = false;

    bool operator==(const FocusChange&) const = default;
};

// A pointer button pressed in a window: the core event, or XInput 2's (what Qt selects where the
// server has it). `button`: 1 to 3 the left, middle and right ones, 4 to 7 the wheel's notches.
// `emulated`: XInput 2's press made up from another event the window gets too (a smooth scroll's
// notch, a touch), XIPointerEmulated.
struct ButtonPress
{
    quint32 window = 0;
    quint32 time = 0;
    quint32 button = 0;
    bool sent = false;
    bool emulated = false;

    bool operator==(const ButtonPress&) const = default;
};

// Expose: part of the window is to be drawn. The first after a mapping comes once the window is
// viewable (the window manager's frame mapped around it), when the keyboard may go to it.
struct Exposure
{
    quint32 window = 0;
    bool sent = false;

    bool operator==(const Exposure&) const = default;
};

// ConfigureNotify or CirculateNotify: a window moved, resized or restacked.
struct Restack
{
    quint32 event = 0;
    quint32 window = 0;
    bool sent = false;

    bool operator==(const Restack&) const = default;
};

using Event = std::variant<std::monostate, ClientMessage, PropertyChange, MapChange, FocusChange, ButtonPress,
                           Exposure, Restack>;

// An event as xcb read it (an xcb_generic_event_t); `xinputOpcode` is the XInput extension's major
// opcode on that connection (0: none, and no XInput 2 event is decoded). Any other event: monostate.
Event decode(const void* xcbEvent, quint8 xinputOpcode);

// The events read on Qt's connection, each before Qt handles it, for as long as the process runs.
// A handler runs inside Qt's event handling: it may change a window's properties and hints, or the
// X server's input focus, at once, but what shows, hides, raises or activates a window through Qt it
// does later (queued). True from a handler takes the event: neither Qt nor a later handler sees it.
void onClientMessage(std::function<bool(const ClientMessage&)> handler);
void onPropertyChange(std::function<bool(const PropertyChange&)> handler);
void onMapChange(std::function<bool(const MapChange&)> handler);
void onFocusChange(std::function<bool(const FocusChange&)> handler);
void onButtonPress(std::function<bool(const ButtonPress&)> handler);
void onExposure(std::function<bool(const Exposure&)> handler);

// One line on stderr, "x11: <what>", the first time the layer takes that fallback in the process.
void fallback(const char* what);
} // namespace X11Events
