#include "platform/WindowManagerQuirks.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

namespace {
QByteArray property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, type, 0, 64), nullptr);
    QByteArray value;
    if (reply && reply->type == type)
        value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    std::free(reply);
    return value;
}
} // namespace

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

WindowManagerQuirks WindowManagerQuirks::named(const QByteArray& name)
{
    WindowManagerQuirks quirks;
    quirks.name = name;
    quirks.focusesWhatItRaises = name.compare("xfwm4", Qt::CaseInsensitive) == 0;
    return quirks;
}

WindowManagerQuirks WindowManagerQuirks::ofRunning(xcb_connection_t* connection)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) return {};
    const QByteArray check =
        property(connection, screen->root, internAtom(connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    if (check.size() < 4) return {};
    xcb_window_t manager = XCB_WINDOW_NONE;
    std::memcpy(&manager, check.constData(), sizeof manager);
    return named(property(connection, manager, internAtom(connection, "_NET_WM_NAME"), internAtom(connection, "UTF8_STRING")));
}

WindowManagerQuirks WindowManagerQuirks::ofRunning()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 && x11->connection() ? ofRunning(x11->connection()) : WindowManagerQuirks{};
}
