/*
 * Plays a window manager over one xcb connection. The constructor connects, asks for the root
 * window's events and, given a name, announces it through properties; events then wait on the
 * connection until take hands them over. The other methods set properties or the stacking order on
 * a given window and flush, so that the request leaves at once rather than with some later call.
 */
#include "support/BareWindowManager.h"

#include <cstdlib>
#include <cstring>

BareWindowManager::BareWindowManager(const QString& display, const QByteArray& name)
{
    connection_ = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    // A failed xcb_connect still returns an object, never null, so the destructor can disconnect
    // it either way; ok_ stays false.
    if (xcb_connection_has_error(connection_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    // Qt sends some of its requests (WM_CHANGE_STATE) to those that follow the root window's own
    // structure, others to those that follow its children's.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    if (!name.isEmpty()) {
        // Clients follow the root's property to this window and expect the same property on it,
        // pointing to itself, before they believe the name. It lies at -1, -1 and takes input
        // only, so nothing shows.
        const xcb_window_t check = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, check, root_, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t supporting = atom("_NET_SUPPORTING_WM_CHECK");
        for (const xcb_window_t on : {root_, check})
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, on, supporting, XCB_ATOM_WINDOW, 32, 1, &check);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, check, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
                            uint32_t(name.size()), name.constData());
    }
    // Set up before the test goes on.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    // The reply waited for above proves that the server has worked through the requests before it.
    // A refused request does not break the connection: its error comes out of take, with
    // response_type 0.
    ok_ = !xcb_connection_has_error(connection_);
}

BareWindowManager::~BareWindowManager()
{
    xcb_disconnect(connection_);
}

void BareWindowManager::take(const std::function<void(const xcb_generic_event_t&)>& handle)
{
    // Does not wait for events. Each one is freed once handle returns, so handle must copy what it
    // wants to keep.
    while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) {
        handle(*e);
        std::free(e);
    }
}

void BareWindowManager::setWmState(xcb_window_t window, uint32_t state)
{
    const xcb_atom_t wmState = atom("WM_STATE");
    const uint32_t value[] = {state, XCB_WINDOW_NONE};
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, wmState, wmState, 32, 2, value);
    xcb_flush(connection_);
}

void BareWindowManager::raise(xcb_window_t window)
{
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(connection_);
}

void BareWindowManager::setFrameExtents(xcb_window_t window, uint32_t left, uint32_t right, uint32_t top,
                                        uint32_t bottom)
{
    const uint32_t value[] = {left, right, top, bottom};
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL,
                        32, 4, value);
    xcb_flush(connection_);
}

xcb_atom_t BareWindowManager::atom(const char* name)
{
    // The 0 makes the server create a name it does not know yet, so XCB_ATOM_NONE comes back only
    // when there is no reply.
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
}
