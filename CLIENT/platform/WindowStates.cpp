#include "platform/WindowStates.h"

#include "platform/X11Events.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <utility>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>

namespace WindowStates {

// Each name is asked of the X server once: the popups of a busy channel ask for the same few. An
// atom is the server's, whichever connection asked.
xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    static QHash<QByteArray, xcb_atom_t> known;
    const QByteArray key(name);
    if (const auto it = known.constFind(key); it != known.constEnd()) return *it;
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(key.size()), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    if (a == XCB_ATOM_NONE) {
        X11Events::fallback("an atom could not be interned; taken as none");
        return a;
    }
    known.insert(key, a);
    return a;
}

namespace {

// Which of the display's screens xcb-ewmh sends to: the first, as Qt's windows are on it.
constexpr int kScreen = 0;

// The 32-bit items of a window's property, at most `count` of them; none where it is missing.
QList<quint32> property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
                        quint32 count)
{
    QList<quint32> items;
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, type, 0, count), &error);
    if (error) X11Events::fallback("a window's property could not be read; taken as missing");
    std::free(error);
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
        items = QList<quint32>(data, data + xcb_get_property_value_length(reply) / int(sizeof(quint32)));
    }
    std::free(reply);
    return items;
}

xcb_window_t idOf(const QWidget* window)
{
    return static_cast<xcb_window_t>(window->windowHandle()->winId());
}

// Qt's connection; none off X11 (other platforms may answer for X11 too: offscreen does, without one).
xcb_connection_t* qtConnection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) X11Events::fallback("no X connection from Qt; the window manager is asked nothing");
    return connection;
}

xcb_connection_t* connectionFor(const QWidget* window)
{
    return window && window->windowHandle() ? qtConnection() : nullptr;
}

// xcb-ewmh's atoms and screens for Qt's connection, set up at its first use; none where that failed.
xcb_ewmh_connection_t* ewmhOf(xcb_connection_t* connection)
{
    static xcb_ewmh_connection_t ewmh{};
    static xcb_connection_t* setUp = nullptr;
    static xcb_connection_t* failed = nullptr;
    if (connection == setUp) return &ewmh;
    if (connection == failed) return nullptr;
    if (setUp) xcb_ewmh_connection_wipe(&ewmh);
    setUp = nullptr;
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(connection, &ewmh);
    if (!cookies || !xcb_ewmh_init_atoms_replies(&ewmh, cookies, nullptr)) {
        failed = connection;
        X11Events::fallback("xcb-ewmh could not set up its atoms; the window manager is asked nothing");
        return nullptr;
    }
    setUp = connection;
    return &ewmh;
}

// One watch of its kind for the process, told of each property change from its first use.
template <class Watch>
Watch& subscribedOnce()
{
    static Watch* watch = [] {
        auto* w = new Watch;
        X11Events::onPropertyChange(
            [w](const X11Events::PropertyChange& change) { return w->changed(change); });
        return w;
    }();
    return *watch;
}

// Sees the property changes of the program's windows before Qt does, for the callers waiting for one.
class StateWatch
{
public:
    struct Waiting
    {
        xcb_window_t window;
        xcb_atom_t property;
        QPointer<QObject> context; // gone: nobody waits any more
        std::function<void()> then;
    };

    static StateWatch& instance() { return subscribedOnce<StateWatch>(); }

    // A window manager that never answers leaves its waits behind: they go with their context.
    void add(Waiting waiting)
    {
        waiting_.removeIf([](const Waiting& w) { return !w.context; });
        waiting_.push_back(std::move(waiting));
    }

    bool changed(const X11Events::PropertyChange& change)
    {
        if (waiting_.isEmpty()) return false;
        for (qsizetype i = 0; i < waiting_.size(); ++i) {
            Waiting& w = waiting_[i];
            if (w.context && (w.window != change.window || w.property != change.atom)) continue;
            // Run after Qt has taken the event in, outside its event handling, while its context lasts.
            if (w.context) QMetaObject::invokeMethod(w.context, std::move(w.then), Qt::QueuedConnection);
            waiting_.removeAt(i--);
        }
        return false;
    }

private:
    QList<Waiting> waiting_;
};

bool isIconic(xcb_connection_t* connection, xcb_window_t window)
{
    constexpr quint32 kIconicState = 3;
    const xcb_atom_t wmState = atom(connection, "WM_STATE");
    const QList<quint32> state = property(connection, window, wmState, wmState, 1);
    return !state.isEmpty() && state.first() == kIconicState;
}

// Follows the window manager's WM_STATE of the windows that ask for it.
class IconicWatch
{
public:
    struct Watching
    {
        QPointer<QWidget> window; // its native window may be made anew
        QPointer<QObject> context;
        std::function<void(bool)> then;
    };

    static IconicWatch& instance() { return subscribedOnce<IconicWatch>(); }

    void add(Watching watching)
    {
        watching_.removeIf(
            [&](const Watching& w) { return !w.context || !w.window || w.window == watching.window; });
        watching_.push_back(std::move(watching));
    }

    bool changed(const X11Events::PropertyChange& change)
    {
        if (watching_.isEmpty()) return false;
        for (const Watching& w : QList<Watching>(watching_)) {
            if (!w.context || !w.window || !w.window->windowHandle()) continue;
            xcb_connection_t* connection = connectionFor(w.window);
            if (!connection || change.window != idOf(w.window)) continue;
            const xcb_atom_t wmState = atom(connection, "WM_STATE");
            if (change.atom != wmState) continue;
            w.then(isIconic(connection, change.window));
        }
        return false;
    }

private:
    QList<Watching> watching_;
};

} // namespace

bool has(QWidget* window, const char* state)
{
    xcb_connection_t* connection = connectionFor(window);
    return connection && property(connection, idOf(window), atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 1024)
                             .contains(atom(connection, state));
}

void onNextChange(QWidget* window, QObject* context, std::function<void()> then)
{
    if (xcb_connection_t* connection = connectionFor(window))
        StateWatch::instance().add({idOf(window), atom(connection, "_NET_WM_STATE"), context, std::move(then)});
}

// The window manager owns the state of a mapped window: a client asks for a change by a message
// to the root window, which xcb-ewmh sends as ICCCM and EWMH have it sent.
namespace {
// For a window on the screen; none off X11, for a hidden window, or without xcb-ewmh.
xcb_ewmh_connection_t* toTell(QWidget* window)
{
    xcb_connection_t* connection = connectionFor(window);
    return connection && window->isVisible() ? ewmhOf(connection) : nullptr;
}
} // namespace

bool ask(QWidget* window, bool add, const char* state, const char* second)
{
    xcb_ewmh_connection_t* ewmh = toTell(window);
    if (!ewmh) return false;
    xcb_connection_t* connection = ewmh->connection;
    const xcb_atom_t other = second ? atom(connection, second) : xcb_atom_t{XCB_ATOM_NONE};
    xcb_ewmh_request_change_wm_state(ewmh, kScreen, idOf(window),
                                     add ? XCB_EWMH_WM_STATE_ADD : XCB_EWMH_WM_STATE_REMOVE,
                                     atom(connection, state), other, XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
    xcb_flush(connection);
    return true;
}

bool askNormalLayer(QWidget* window)
{
    xcb_ewmh_connection_t* ewmh = toTell(window);
    if (!ewmh) return false;
    xcb_connection_t* connection = ewmh->connection;
    const xcb_atom_t layer = atom(connection, "_WIN_LAYER");
    if (property(connection, idOf(window), layer, XCB_ATOM_CARDINAL, 1).isEmpty()) return false;
    // The older desktop hints' own request, for which xcb-ewmh has no call.
    constexpr uint32_t kNormalLayer = 4;
    const uint32_t data[] = {kNormalLayer, XCB_CURRENT_TIME};
    xcb_ewmh_send_client_message(connection, idOf(window), ewmh->screens[kScreen]->root, layer, sizeof data,
                                 data);
    xcb_flush(connection);
    return true;
}

bool iconify(QWidget* window)
{
    xcb_ewmh_connection_t* ewmh = toTell(window);
    if (!ewmh) return false;
    // ICCCM's request, for which xcb-icccm has no call.
    const uint32_t iconic = XCB_ICCCM_WM_STATE_ICONIC;
    xcb_ewmh_send_client_message(ewmh->connection, idOf(window), ewmh->screens[kScreen]->root,
                                 atom(ewmh->connection, "WM_CHANGE_STATE"), sizeof iconic, &iconic);
    xcb_flush(ewmh->connection);
    return true;
}

bool mapAgain(QWidget* window)
{
    xcb_ewmh_connection_t* ewmh = toTell(window);
    if (!ewmh) return false;
    xcb_connection_t* connection = ewmh->connection;
    const xcb_window_t id = idOf(window);
    const xcb_window_t root = ewmh->screens[kScreen]->root;
    xcb_unmap_window(connection, id);
    // The withdrawal as ICCCM has it: a window manager that reparents hears of the unmap only so.
    xcb_unmap_notify_event_t unmapped{};
    unmapped.response_type = XCB_UNMAP_NOTIFY;
    unmapped.event = root;
    unmapped.window = id;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&unmapped));
    xcb_map_window(connection, id);
    xcb_flush(connection);
    return true;
}

std::optional<QMargins> frameExtents(const QWidget* window)
{
    xcb_connection_t* connection = connectionFor(window);
    if (!connection || !window->windowHandle()) return std::nullopt;
    const QList<quint32> e =
        property(connection, idOf(window), atom(connection, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 4);
    if (e.size() != 4) return std::nullopt;
    return QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3]));
}

void onFrameExtentsSet(std::function<void(QWidget*)> then)
{
    xcb_connection_t* connection = qtConnection();
    if (!connection) return;
    const xcb_atom_t extents = atom(connection, "_NET_FRAME_EXTENTS");
    X11Events::onPropertyChange([extents, then = std::move(then)](const X11Events::PropertyChange& change) {
        if (change.deleted || change.atom != extents) return false;
        if (QPointer<QWidget> window = QWidget::find(change.window))
            QMetaObject::invokeMethod(qApp, [window, then] { if (window) then(window); }, Qt::QueuedConnection);
        return false;
    });
}

namespace {
// Rewrites a window's WM_HINTS with one change; Qt's other hints are kept, and a window without any
// gets only the change.
template<typename Change>
bool changeHints(QWidget* window, Change change)
{
    xcb_connection_t* connection = connectionFor(window);
    if (!connection) return false;
    xcb_icccm_wm_hints_t hints{};
    xcb_generic_error_t* error = nullptr;
    if (!xcb_icccm_get_wm_hints_reply(connection, xcb_icccm_get_wm_hints(connection, idOf(window)), &hints,
                                      &error))
        hints = {};
    if (error) X11Events::fallback("a window's WM_HINTS could not be read; written with the change alone");
    std::free(error);
    if (!change(hints)) return true;
    xcb_icccm_set_wm_hints(connection, idOf(window), &hints);
    xcb_flush(connection);
    return true;
}
} // namespace

bool mapNormallyNext(QWidget* window)
{
    return changeHints(window, [](xcb_icccm_wm_hints_t& hints) {
        xcb_icccm_wm_hints_set_normal(&hints);
        return true;
    });
}

bool setUrgent(QWidget* window, bool urgent)
{
    return changeHints(window, [urgent](xcb_icccm_wm_hints_t& hints) {
        if (((hints.flags & XCB_ICCCM_WM_HINT_X_URGENCY) != 0) == urgent) return false;
        hints.flags ^= XCB_ICCCM_WM_HINT_X_URGENCY;
        return true;
    });
}

std::optional<bool> iconic(QWidget* window)
{
    xcb_connection_t* connection = connectionFor(window);
    if (!connection) return std::nullopt;
    return isIconic(connection, idOf(window));
}

bool withdrawn(QWidget* window)
{
    xcb_connection_t* connection = connectionFor(window);
    if (!connection) return false;
    constexpr quint32 kWithdrawnState = 0;
    const xcb_atom_t wmState = atom(connection, "WM_STATE");
    const QList<quint32> state = property(connection, idOf(window), wmState, wmState, 1);
    if (state.isEmpty() || state.first() == kWithdrawnState) return true;
    constexpr quint32 kIconicState = 3;
    if (state.first() != kIconicState) return false;
    // Fluxbox lets go of a window hidden while minimised and leaves its WM_STATE iconic: the list of
    // the windows it manages has it no more. (A window manager without that list is taken at its word.)
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) return false;
    const xcb_atom_t clientList = atom(connection, "_NET_CLIENT_LIST");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, screen->root, clientList, XCB_ATOM_WINDOW, 0, 0), nullptr);
    const bool listed = reply && reply->type == XCB_ATOM_WINDOW;
    std::free(reply);
    return listed &&
           !property(connection, screen->root, clientList, XCB_ATOM_WINDOW, 65536).contains(idOf(window));
}

bool watchIconic(QWidget* window, QObject* context, std::function<void(bool iconic)> then)
{
    if (!connectionFor(window)) return false;
    IconicWatch::instance().add({window, context, std::move(then)});
    return true;
}

namespace {
xcb_connection_t* connectionForNative(QWidget* window)
{
    if (window && !window->windowHandle()) window->winId();
    return connectionFor(window);
}

} // namespace

namespace {
class ShowWatch : public QObject
{
public:
    ShowWatch(QWidget* window, std::function<void()> beforeMap) : QObject(window), beforeMap_(std::move(beforeMap))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Sent after the native window is made, before it is mapped.
        if (e->type() == QEvent::Show) beforeMap_();
        return false;
    }

private:
    std::function<void()> beforeMap_;
};
} // namespace

bool disown(QWidget* window)
{
    xcb_connection_t* connection = connectionFor(window);
    if (!connection) return false;
    // Owned by the root window: by the program's group (ICCCM), which fluxbox takes for no owner. A
    // window manager may take no notice of the property's deletion.
    const auto takeBack = [window] {
        xcb_connection_t* c = connectionFor(window);
        const xcb_screen_t* screen = c ? xcb_setup_roots_iterator(xcb_get_setup(c)).data : nullptr;
        if (!screen) return;
        xcb_icccm_set_wm_transient_for(c, idOf(window), screen->root);
        xcb_flush(c);
    };
    // Before any request that follows for a mapped window; once more after the mapping when called
    // from the show event, as Qt writes the owner with the mapping.
    takeBack();
    QMetaObject::invokeMethod(window, takeBack, Qt::QueuedConnection);
    return true;
}

void beforeEachMap(QWidget* window, std::function<void()> beforeMap)
{
    if (window) new ShowWatch(window, std::move(beforeMap));
}

namespace {
bool changeBeforeMap(QWidget* window, bool add, std::initializer_list<const char*> states)
{
    xcb_connection_t* connection = connectionForNative(window);
    xcb_ewmh_connection_t* ewmh = connection ? ewmhOf(connection) : nullptr;
    if (!ewmh) return false;
    QList<quint32> atoms =
        property(connection, idOf(window), atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 1024);
    for (const char* state : states) {
        const xcb_atom_t a = atom(connection, state);
        if (!add)
            atoms.removeAll(a);
        else if (!atoms.contains(a))
            atoms.push_back(a);
    }
    xcb_ewmh_set_wm_state(ewmh, idOf(window), static_cast<uint32_t>(atoms.size()), atoms.data());
    xcb_flush(connection);
    return true;
}
} // namespace

bool addBeforeMap(QWidget* window, std::initializer_list<const char*> states)
{
    return changeBeforeMap(window, true, states);
}

bool removeBeforeMap(QWidget* window, std::initializer_list<const char*> states)
{
    return changeBeforeMap(window, false, states);
}

bool setType(QWidget* window, const char* type)
{
    xcb_connection_t* connection = connectionForNative(window);
    xcb_ewmh_connection_t* ewmh = connection ? ewmhOf(connection) : nullptr;
    if (!ewmh || qstrcmp(type, "toolbar") != 0) return false;
    // Qt writes the types from this property of the window each time it makes the native window.
    constexpr int kQtToolbarType = 0x8;
    window->windowHandle()->setProperty("_q_xcb_wm_window_type", kQtToolbarType);
    xcb_atom_t types[] = {atom(connection, "_NET_WM_WINDOW_TYPE_TOOLBAR"),
                          atom(connection, "_NET_WM_WINDOW_TYPE_NORMAL")};
    xcb_ewmh_set_wm_window_type(ewmh, idOf(window), 2, types);
    xcb_flush(connection);
    return true;
}

namespace {
// The parent of each window, and whether it is an override-redirect one (a popup, a tooltip), asked
// all at once: one round trip for them all.
struct Placed
{
    xcb_window_t parent = XCB_WINDOW_NONE;
    bool overrideRedirect = false;
};

QList<Placed> parentsOf(xcb_connection_t* connection, const QList<xcb_window_t>& windows, bool withAttributes)
{
    QList<xcb_query_tree_cookie_t> trees;
    QList<xcb_get_window_attributes_cookie_t> attributes;
    for (const xcb_window_t w : windows) {
        trees << xcb_query_tree(connection, w);
        if (withAttributes) attributes << xcb_get_window_attributes(connection, w);
    }
    QList<Placed> placed(windows.size());
    for (qsizetype i = 0; i < windows.size(); ++i) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, trees[i], nullptr);
        placed[i].parent = tree ? tree->parent : xcb_window_t{XCB_WINDOW_NONE};
        std::free(tree);
        if (!withAttributes) continue;
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(connection, attributes[i], nullptr);
        placed[i].overrideRedirect = a && a->override_redirect;
        std::free(a);
    }
    return placed;
}

// The child of the root that holds each window (the window manager's frame around it, or the window
// itself), given the window's parent; none for a window gone. Walked up a level at a time for all
// of them together.
QList<xcb_window_t> rootChildrenOf(xcb_connection_t* connection, xcb_window_t root,
                                   QList<xcb_window_t> windows, QList<xcb_window_t> parents)
{
    QList<xcb_window_t> found(windows.size(), XCB_WINDOW_NONE);
    QList<qsizetype> open(windows.size());
    std::iota(open.begin(), open.end(), 0);
    // Deeper than any window manager nests its frames.
    for (int depth = 0; depth < 8 && !open.isEmpty(); ++depth) {
        QList<qsizetype> higher;
        QList<xcb_window_t> asked;
        for (const qsizetype i : std::as_const(open)) {
            if (parents[i] == root) {
                found[i] = windows[i];
            } else if (parents[i] != XCB_WINDOW_NONE) {
                windows[i] = parents[i];
                higher << i;
                asked << windows[i];
            }
        }
        const QList<Placed> next = parentsOf(connection, asked, false);
        for (qsizetype k = 0; k < higher.size(); ++k)
            parents[higher[k]] = next[k].parent;
        open = higher;
    }
    return found;
}
} // namespace

QList<quint32> stackingOrder()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return {};
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    const xcb_screen_t* screen = connection ? xcb_setup_roots_iterator(xcb_get_setup(connection)).data : nullptr;
    if (!screen) return {};
    // The program's windows that have a native one.
    QList<xcb_window_t> ours;
    for (const QWindow* w : QGuiApplication::topLevelWindows())
        if (w->handle()) ours << static_cast<xcb_window_t>(w->winId());
    const xcb_query_tree_cookie_t rootTree = xcb_query_tree(connection, screen->root);
    const QList<Placed> own = parentsOf(connection, ours, true);
    xcb_query_tree_reply_t* reply = xcb_query_tree_reply(connection, rootTree, nullptr);
    if (!reply) return {};
    const xcb_window_t* children = xcb_query_tree_children(reply);
    const QList<xcb_window_t> bottomUp(children, children + xcb_query_tree_children_length(reply));
    std::free(reply);

    // Those the window manager stacks: no popup, no tooltip.
    QList<xcb_window_t> managed, parents;
    for (qsizetype i = 0; i < ours.size(); ++i) {
        if (own[i].overrideRedirect || own[i].parent == XCB_WINDOW_NONE) continue;
        managed << ours[i];
        parents << own[i].parent;
    }
    const QList<xcb_window_t> frames = rootChildrenOf(connection, screen->root, managed, parents);
    QList<std::pair<qsizetype, quint32>> placed;
    for (qsizetype i = 0; i < managed.size(); ++i)
        if (const qsizetype at = bottomUp.indexOf(frames[i]); at >= 0) placed.append({at, managed[i]});
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<quint32> order;
    for (const auto& p : std::as_const(placed))
        order << p.second;
    return order;
}

bool anyStacked(const QWidget* window, bool above, const std::function<bool(const QWidget*)>& which)
{
    const QList<quint32> order = stackingOrder();
    const QWindow* handle = window->windowHandle();
    const qsizetype at = handle ? order.indexOf(quint32(handle->winId())) : -1;
    if (at < 0) return false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [&](const QWidget* w) {
        if (w == window || !w->windowHandle() || !which(w)) return false;
        const qsizetype i = order.indexOf(quint32(w->windowHandle()->winId()));
        return i >= 0 && (above ? i > at : i < at);
    });
}

namespace {
// The X server's restacking of the root's children (a frame raised, lowered, mapped or unmapped),
// read on a connection of its own: Qt's is not sent the moves of every other program's window, and
// would take a configure of a child of the root for a change of the screens.
class RootWatch : public QObject
{
public:
    struct Waiting
    {
        QPointer<QObject> context;
        std::function<void()> then;
    };

    // One for the process, from its first use; null where there is no X server to watch.
    static RootWatch* instance()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
        static RootWatch* const watch = [] {
            auto* w = new RootWatch(qApp);
            return w->connection_ ? w : nullptr;
        }();
        return watch;
    }

    void add(Waiting waiting)
    {
        waiting_.removeIf([](const Waiting& w) { return !w.context; });
        waiting_.push_back(std::move(waiting));
    }

    struct Asking
    {
        QPointer<QObject> context;
        std::function<void(quint32, quint32, quint32)> then;
    };
    void add(Asking asking)
    {
        asking_.removeIf([](const Asking& a) { return !a.context; });
        asking_.push_back(std::move(asking));
    }

private:
    explicit RootWatch(QObject* parent) : QObject(parent)
    {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = connection && !xcb_connection_has_error(connection)
                                         ? xcb_setup_roots_iterator(xcb_get_setup(connection)).data
                                         : nullptr;
        if (!screen) {
            X11Events::fallback(
                "no X connection for the root watch; restacking and task bars' requests go unseen");
            if (connection) xcb_disconnect(connection);
            return;
        }
        connection_ = connection;
        activeWindow_ = atom(connection_, "_NET_ACTIVE_WINDOW");
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
        auto* notifier =
            new QSocketNotifier(xcb_get_file_descriptor(connection_), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, notifier] {
            read();
            // The X server gone: nothing more to read.
            if (xcb_connection_has_error(connection_)) notifier->setEnabled(false);
        });
    }
    ~RootWatch() override
    {
        if (connection_) xcb_disconnect(connection_);
    }

    void read()
    {
        bool restacked = false;
        while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_)) {
            const X11Events::Event event = X11Events::decode(raw, 0);
            std::free(raw);
            if (std::holds_alternative<X11Events::Restack>(event) ||
                std::holds_alternative<X11Events::MapChange>(event))
                restacked = true;
            const auto* m = std::get_if<X11Events::ClientMessage>(&event);
            if (m && m->type == activeWindow_)
                for (const Asking& a : QList<Asking>(asking_))
                    if (a.context) a.then(m->window, m->data[0], m->data[1]);
        }
        if (!restacked || pending_) return;
        // Once for a burst of them, after Qt has read what came on its own connection meanwhile.
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            for (const Waiting& w : QList<Waiting>(waiting_))
                if (w.context) w.then();
        });
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_atom_t activeWindow_ = XCB_ATOM_NONE;
    QList<Waiting> waiting_;
    QList<Asking> asking_;
    bool pending_ = false;
};
} // namespace

void onEachRestack(QObject* context, std::function<void()> then)
{
    if (RootWatch* watch = RootWatch::instance()) watch->add(RootWatch::Waiting{context, std::move(then)});
}

void onActivationRequest(QObject* context, std::function<void(quint32, quint32, quint32)> then)
{
    if (RootWatch* watch = RootWatch::instance()) watch->add(RootWatch::Asking{context, std::move(then)});
}

QString windowManagerName(QWidget* window)
{
    xcb_connection_t* connection = connectionForNative(window);
    if (!connection) return {};
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) return {};
    const QList<quint32> check =
        property(connection, screen->root, atom(connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 1);
    if (check.isEmpty()) return {};
    QString name;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, check.first(), atom(connection, "_NET_WM_NAME"), XCB_GET_PROPERTY_TYPE_ANY, 0,
                         256),
        nullptr);
    if (reply && reply->format == 8)
        name = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                 xcb_get_property_value_length(reply));
    std::free(reply);
    return name;
}

bool iconicNotMinimised(QWidget* window)
{
    xcb_connection_t* connection = connectionFor(window);
    if (!connection || !isIconic(connection, idOf(window))) return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t hidden = atom(connection, "_NET_WM_STATE_HIDDEN");
    if (!screen ||
        !property(connection, screen->root, atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 4096)
             .contains(hidden))
        return false;
    return !property(connection, idOf(window), atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 1024)
                .contains(hidden);
}

std::optional<bool> allows(QWidget* window, const char* action)
{
    xcb_connection_t* connection = connectionFor(window);
    if (!connection) return std::nullopt;
    const QList<quint32> actions =
        property(connection, idOf(window), atom(connection, "_NET_WM_ALLOWED_ACTIONS"), XCB_ATOM_ATOM, 1024);
    if (actions.isEmpty()) return std::nullopt;
    return actions.contains(atom(connection, action));
}

namespace {
// Sees the changes of the kept windows' states, for as long as each window lasts.
class KeptOff
{
public:
    struct Kept
    {
        QPointer<QWidget> window;
        QByteArray state;
    };

    static KeptOff& instance() { return subscribedOnce<KeptOff>(); }

    void add(QWidget* window, const char* state)
    {
        kept_.removeIf([](const Kept& k) { return !k.window; });
        kept_.push_back({window, QByteArray(state)});
    }

    bool changed(const X11Events::PropertyChange& change)
    {
        if (kept_.isEmpty()) return false;
        for (const Kept& k : std::as_const(kept_)) {
            xcb_connection_t* connection = connectionFor(k.window);
            if (!connection || idOf(k.window) != change.window ||
                change.atom != atom(connection, "_NET_WM_STATE"))
                continue;
            // Asked after Qt has taken the event in, outside its event handling.
            QMetaObject::invokeMethod(
                k.window,
                [window = k.window, state = k.state] {
                    if (window && has(window, state.constData())) ask(window, false, state.constData());
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QList<Kept> kept_;
};
} // namespace

void keepOff(QWidget* window, const char* state)
{
    if (window && state) KeptOff::instance().add(window, state);
}

} // namespace WindowStates
