/*
 * Talks to the X server over its own connection: requests go out as client messages through
 * askRoot, and the window manager's state is read back from window properties through cardinal.
 * connect must succeed first, since it sets the connection and the root window that the rest use.
 * A request returns without waiting for its effect, so a caller has to poll for the new value.
 */
#include "support/PagerRequests.h"

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

PagerRequests::~PagerRequests()
{
    if (connection_) xcb_disconnect(connection_);
}

bool PagerRequests::connect(const QString& display)
{
    // xcb_connect returns an object even when it fails, and that too must be disconnected; keeping
    // it in the member leaves this to the destructor.
    connection_ = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(connection_)) return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    if (!screen) return false;
    root_ = screen->root;
    return true;
}

quint32 PagerRequests::atom(const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const quint32 a = reply ? reply->atom : 0;
    std::free(reply);
    return a;
}

int PagerRequests::cardinal(quint32 window, const char* property)
{
    const xcb_atom_t name = atom(property);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
        nullptr);
    // Stays -1 when the property is missing, empty or not made of 32-bit items. The request asks
    // for one 4-byte unit, hence the test for 4 bytes.
    int value = -1;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        value = int(*static_cast<const quint32*>(xcb_get_property_value(reply)));
    std::free(reply);
    return value;
}

void PagerRequests::askRoot(quint32 window, const char* type, quint32 first, quint32 second)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom(type);
    message.data.data32[0] = first;
    message.data.data32[1] = second;
    // Sent to the root with both substructure masks, the event reaches the window manager; the
    // window concerned is named only inside the message.
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
}

void PagerRequests::askForDesktops(int count)
{
    askRoot(root_, "_NET_NUMBER_OF_DESKTOPS", quint32(count), 0);
}

void PagerRequests::showDesktop(int desktop)
{
    askRoot(root_, "_NET_CURRENT_DESKTOP", quint32(desktop), XCB_CURRENT_TIME);
}

int PagerRequests::desktops()
{
    return cardinal(root_, "_NET_NUMBER_OF_DESKTOPS");
}

int PagerRequests::currentDesktop()
{
    return cardinal(root_, "_NET_CURRENT_DESKTOP");
}

void PagerRequests::close(quint32 window)
{
    constexpr quint32 kFromPager = 2;
    askRoot(window, "_NET_CLOSE_WINDOW", XCB_CURRENT_TIME, kFromPager);
}

int PagerRequests::wmState(quint32 window)
{
    return cardinal(window, "WM_STATE");
}

bool PagerRequests::viewable(quint32 window)
{
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
    const bool shown = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return shown;
}

quint32 PagerRequests::frameOf(quint32 window)
{
    // Climbs from parent to parent: for client 30 in frame 20 under the root it returns 20, and a
    // window directly under the root returns itself. The root's own parent is 0, which ends the
    // loop.
    while (window) {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
        if (!tree) return 0;
        const quint32 parent = tree->parent;
        std::free(tree);
        if (parent == root_) return window;
        window = parent;
    }
    return 0;
}

bool PagerRequests::stackedOver(quint32 upper, quint32 lower)
{
    const quint32 up = frameOf(upper), low = frameOf(lower);
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
    if (!tree || !up || !low) {
        std::free(tree);
        return false;
    }
    // Bottom to top.
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    int upAt = -1, lowAt = -1;
    for (int i = 0; i < count; ++i) {
        if (children[i] == up) upAt = i;
        if (children[i] == low) lowAt = i;
    }
    std::free(tree);
    // With low at 1 and up at 4 this is true. It is false for two windows in one frame, and when
    // either frame has gone since it was looked up.
    return upAt > lowAt && lowAt >= 0;
}
