/*
 * Looks at and drives the windows of an X display over an xcb connection of its own. A successful
 * connect() comes first: it sets the connection and the root window that the queries work from.
 * Queries wait for the server's reply, and a window that has gone yields an empty list, 0, -1 or a
 * null rectangle instead of an error. Property reads mostly pass through windowList(), and wishes
 * to the window manager through askRoot(), which returns before the manager has acted. Callers
 * therefore poll a query with waitFor() to see the outcome.
 */
#include "support/XWindows.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

XWindows::~XWindows()
{
    // A connection that failed to open must be disconnected too, since xcb_connect returns an
    // object even then; null means connect() was never called.
    if (connection_) xcb_disconnect(connection_);
}

bool XWindows::connect(const QString& display)
{
    connection_ = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(connection_)) return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    if (!screen) return false;
    root_ = screen->root;
    return true;
}

// The server makes the atom when it does not know the name yet, so 0 means that the request
// failed, not that the name is new.
quint32 XWindows::atom(const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const quint32 a = reply ? reply->atom : 0;
    std::free(reply);
    return a;
}

// Reads a property of 32-bit values whatever its type, so it serves for atoms and numbers as well
// as window ids. A missing property has format 0 and gives an empty list, just like an empty one.
// At most 4096 values are read; the rest would be cut off.
QList<quint32> XWindows::windowList(quint32 window, const char* property)
{
    QList<quint32> values;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, window, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
        nullptr);
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
        // The length is in bytes: 12 bytes make 3 values. The list copies them, so the reply can
        // be freed below.
        values = QList<quint32>(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

// The first value, or -1 without one. A stored 0xFFFFFFFF also comes out as -1.
int XWindows::cardinal(quint32 window, const char* property)
{
    const QList<quint32> values = windowList(window, property);
    return values.isEmpty() ? -1 : int(values.first());
}

// A program may keep its user time on a separate window, named by a property of the main one;
// without that property the time is read from the window itself.
int XWindows::userTime(quint32 window)
{
    const QList<quint32> timeWindow = windowList(window, "_NET_WM_USER_TIME_WINDOW");
    return cardinal(timeWindow.isEmpty() ? window : timeWindow.first(), "_NET_WM_USER_TIME");
}

bool XWindows::windowManagerRunning()
{
    return connection_ && !windowList(root_, "_NET_SUPPORTING_WM_CHECK").isEmpty();
}

// The checked request waits for the server's answer, so the setting has been handled when this
// returns. An error is freed and otherwise ignored.
void XWindows::keyRepeatOff()
{
    if (!connection_) return;
    const uint32_t off = XCB_AUTO_REPEAT_MODE_OFF;
    std::free(xcb_request_check(connection_,
                                xcb_change_keyboard_control_checked(connection_, XCB_KB_AUTO_REPEAT_MODE, &off)));
}

QList<quint32> XWindows::stacking()
{
    // In the X server's stacking of their frames: fluxbox keeps the list in the order the windows
    // came, whatever their stacking.
    const QList<quint32> managed = windowList(root_, "_NET_CLIENT_LIST_STACKING");
    // The server lists children from bottom to top, so a higher index means nearer the viewer.
    const QList<quint32> bottomUp = children(root_);
    QList<std::pair<qsizetype, quint32>> placed;
    // A window that closed meanwhile has top level 0, which is not among the root's children, and
    // is left out.
    for (const quint32 window : managed)
        if (const qsizetype at = bottomUp.indexOf(topLevelOf(window)); at >= 0) placed.append({at, window});
    // With frames at 7, 2 and 5, windows A, B and C come out as B, C, A. Windows sharing one frame
    // have equal places and keep the manager's order, hence the stable sort.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<quint32> stack;
    for (const auto& p : placed)
        stack << p.second;
    return stack;
}

// Climbs from parent to parent until the next one is the root: the result is the frame, or the
// window itself when it has none. The root itself, a vanished window or more than 16 levels give
// 0.
quint32 XWindows::topLevelOf(quint32 window)
{
    for (int depth = 0; window && depth < 16; ++depth) {
        xcb_query_tree_reply_t* reply =
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
        const quint32 parent = reply ? reply->parent : 0;
        std::free(reply);
        if (parent == root_) return window;
        window = parent;
    }
    return 0;
}

quint32 XWindows::activeWindow()
{
    const QList<quint32> active = windowList(root_, "_NET_ACTIVE_WINDOW");
    return active.isEmpty() ? 0 : active.first();
}

// Besides a window id this can be 0 (no focus) or 1 (focus follows the pointer's root), both
// values of the X protocol.
quint32 XWindows::inputFocus()
{
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
    const quint32 focus = reply ? reply->focus : 0;
    std::free(reply);
    return focus;
}

// Finds out by trying: the server refuses the grab while another client holds one. A missing reply
// counts as grabbed. A grab that succeeds is brief, yet the focused window may get focus events
// from it.
bool XWindows::keyboardGrabbed()
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    xcb_grab_keyboard_reply_t* reply =
        xcb_grab_keyboard_reply(connection_,
                                xcb_grab_keyboard(connection_, 0, screen->root, XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr);
    const bool grabbed = !reply || reply->status != XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    // Ungrabbing has no effect if the grab was refused. It has no reply to wait for, so the flush
    // sends it on its way.
    xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
    xcb_flush(connection_);
    return grabbed;
}

QStringList XWindows::states(quint32 window)
{
    return atomNames(window, "_NET_WM_STATE");
}

QStringList XWindows::supported()
{
    return atomNames(root_, "_NET_SUPPORTED");
}

// The window without its frame, in root coordinates. The server gives a position relative to the
// parent, so the origin is translated: at 4,24 inside a borderless frame at 100,50 it is 104,74.
QRect XWindows::geometry(quint32 window)
{
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    if (!g) return {};
    xcb_translate_coordinates_reply_t* t = xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr);
    const QRect rect = t ? QRect(t->dst_x, t->dst_y, g->width, g->height) : QRect();
    std::free(t);
    std::free(g);
    return rect;
}

// Compares the rectangles of the windows without their frames, and just those in the manager's
// list: a frame's edge or an unmanaged popup lying over the window does not count.
bool XWindows::inFullView(quint32 window)
{
    if (!viewable(window)) return false;
    const QList<quint32> stack = stacking();
    const qsizetype at = stack.indexOf(window);
    if (at < 0) return false;
    const QRect rect = geometry(window);
    for (qsizetype i = at + 1; i < stack.size(); ++i)
        if (viewable(stack[i]) && geometry(stack[i]).intersects(rect)) return false;
    return true;
}

QStringList XWindows::allowedActions(quint32 window)
{
    return atomNames(window, "_NET_WM_ALLOWED_ACTIONS");
}

QList<quint32> XWindows::children(quint32 window)
{
    QList<quint32> ids;
    xcb_query_tree_reply_t* reply = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
    if (reply) {
        const xcb_window_t* c = xcb_query_tree_children(reply);
        ids = QList<quint32>(c, c + xcb_query_tree_children_length(reply));
    }
    std::free(reply);
    return ids;
}

QString XWindows::name(quint32 window)
{
    QString text;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
        nullptr);
    if (reply && reply->format == 8)
        text = QString::fromLatin1(static_cast<const char*>(xcb_get_property_value(reply)),
                                   xcb_get_property_value_length(reply));
    std::free(reply);
    return text;
}

// Searches the window tree level by level. 0 means a task pane without visible buttons, -1 that no
// such pane was found.
int XWindows::taskBarButtons()
{
    // icewm makes each part of its task bar a window of its own, named after the part.
    QList<quint32> pending = {root_};
    while (!pending.isEmpty()) {
        const quint32 w = pending.takeFirst();
        if (w != root_ && name(w) == QLatin1String("TaskPane")) {
            int shown = 0;
            for (const quint32 button : children(w))
                if (viewable(button)) ++shown;
            return shown;
        }
        pending += children(w);
    }
    return -1;
}

QStringList XWindows::atomNames(quint32 window, const char* property)
{
    QStringList names;
    for (const quint32 a : windowList(window, property)) {
        xcb_get_atom_name_reply_t* reply =
            xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, a), nullptr);
        if (reply)
            names << QString::fromLatin1(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
        std::free(reply);
    }
    return names;
}

QRect XWindows::frame(quint32 window)
{
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr);
    QRect rect;
    if (geometry && origin) rect = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    std::free(geometry);
    std::free(origin);
    const QList<quint32> extents = windowList(window, "_NET_FRAME_EXTENTS"); // left, right, top, bottom
    // The casts come before the minus because the extents are unsigned. A 200x100 window at 104,74
    // with extents 4, 4, 24, 4 gives 208x128 at 100,50. Without extents the bare window is
    // returned.
    if (!rect.isEmpty() && extents.size() == 4)
        rect.adjust(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
    return rect;
}

// The window belongs to this connection and goes when the object disconnects. It may not be on
// screen yet on return, as a window manager handles the mapping in its own time.
quint32 XWindows::createWindow(const QString& title, const QRect& rect)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    const xcb_window_t window = xcb_generate_id(connection_);
    const quint32 values[] = {screen->white_pixel};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root_, static_cast<int16_t>(rect.x()),
                      static_cast<int16_t>(rect.y()), static_cast<uint16_t>(rect.width()),
                      static_cast<uint16_t>(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL, values);
    const QByteArray name = title.toUtf8();
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(name.size()), name.constData());
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"),
                        8, static_cast<uint32_t>(name.size()), name.constData());
    static const char wmClass[] = "other\0Other";
    // WM_CLASS holds two strings, each ended by a zero byte; sizeof counts the last one too, 12
    // bytes in all.
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof wmClass, wmClass);
    // Placed where it was asked, as a program that gives its place does.
    const quint32 hints[18] = {1u | 4u, static_cast<quint32>(rect.x()),
                               static_cast<quint32>(rect.y())}; // US/PPosition
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    // It takes the keyboard when given it, as a program's window says (WM_HINTS: input True).
    const quint32 wmHints[9] = {1u, 1u};
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9,
                        wmHints);
    // Mapped last, so that the manager finds the title, class and hints in place when it takes the
    // window on.
    xcb_map_window(connection_, window);
    xcb_flush(connection_);
    return window;
}

// The message is about `window` but goes to the root, with the event mask by which a window
// manager receives such requests. Data fields beyond the two given stay zero.
void XWindows::askRoot(quint32 window, const char* type, quint32 first, quint32 second)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom(type);
    message.data.data32[0] = first;
    message.data.data32[1] = second;
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
}

// The source a pager gives: no focus-stealing rule holds its request back.
constexpr quint32 kFromPager = 2;

void XWindows::activate(quint32 window)
{
    askRoot(window, "_NET_ACTIVE_WINDOW", kFromPager, XCB_CURRENT_TIME);
}

void XWindows::askForDesktops(int count)
{
    askRoot(root_, "_NET_NUMBER_OF_DESKTOPS", quint32(count), 0);
}

void XWindows::showDesktop(int desktop)
{
    askRoot(root_, "_NET_CURRENT_DESKTOP", quint32(desktop), XCB_CURRENT_TIME);
}

int XWindows::desktops()
{
    return cardinal(root_, "_NET_NUMBER_OF_DESKTOPS");
}

int XWindows::currentDesktop()
{
    return cardinal(root_, "_NET_CURRENT_DESKTOP");
}

void XWindows::closeAsPager(quint32 window)
{
    // Here the time comes first and the source second, the reverse of activate().
    askRoot(window, "_NET_CLOSE_WINDOW", XCB_CURRENT_TIME, kFromPager);
}

// 1 is normal, 3 iconic and 0 withdrawn, as ICCCM numbers them; -1 means that the property is not
// there.
int XWindows::wmState(quint32 window)
{
    return cardinal(window, "WM_STATE");
}

// Viewable means mapped along with its ancestors; a window wholly covered by others still counts.
bool XWindows::viewable(quint32 window)
{
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
    const bool shown = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return shown;
}

// The condition is tried before the time is looked at, so one that already holds succeeds even
// with 0 milliseconds. A slow condition can stretch the wait past the limit.
bool XWindows::waitFor(const std::function<bool()>& condition, int milliseconds)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > milliseconds) return false;
        // A test's own windows answer the window manager meanwhile.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

// Expects a list from bottom to top, as stacking() gives: in {5, 9, 7}, 7 is above 5. A window not
// in the list makes it false.
bool stackedAbove(const QList<quint32>& stacking, quint32 above, quint32 below)
{
    const qsizetype a = stacking.indexOf(above), b = stacking.indexOf(below);
    return a >= 0 && b >= 0 && a > b;
}
