#include "platform/KeyboardGuard.h"

#include "platform/Blocking.h"
#include "platform/WindowStates.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace KeyboardGuard {
namespace {

xcb_atom_t intern(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// The top-level window of the program that the X window belongs to, if any.
QWindow* ourWindow(xcb_window_t id)
{
    for (QWindow* w : QGuiApplication::allWindows()) {
        if (!w->handle() || static_cast<xcb_window_t>(w->winId()) != id) continue;
        while (w->parent())
            w = w->parent();
        return w;
    }
    return nullptr;
}

// The open modal window that keeps `w` from the user: an application-modal one blocks every other
// window, a window-modal one only the windows it is transient for.
QWindow* blockerOf(QWindow* w)
{
    return Blocking::blockerOf(w);
}

// A task bar's or pager's request to activate a window (_NET_ACTIVE_WINDOW, source 2) goes to the
// root window, where only a client that watches the root's children sees it: a connection of its
// own does, so that Qt's is not sent the stacking of every other program's window. It also reads
// every press of a pointer button (XInput 2's raw presses on the root, which no grab and no other
// client's selection keeps from it): a press on a window manager's frame reaches no window of ours.
class PagerWatch : public QObject
{
public:
    explicit PagerWatch(QObject* parent) : QObject(parent)
    {
        connection_ = xcb_connect(nullptr, nullptr);
        if (!connection_ || xcb_connection_has_error(connection_)) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        if (!screen) return;
        root_ = screen->root;
        activeWindow_ = intern(connection_, "_NET_ACTIVE_WINDOW");
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        watchPresses();
        xcb_flush(connection_);
        notifier_ = new QSocketNotifier(xcb_get_file_descriptor(connection_), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { read(); });
    }
    ~PagerWatch() override
    {
        if (connection_) xcb_disconnect(connection_);
    }

    void read();

    // Whether the window manager's offer of the keyboard at `time` to `window` answers the user's
    // press on that window's frame: a press came just before it, on that frame, which the window
    // manager had put on the screen (at `shownAt`) a while before the press: a window shown under the
    // pointer just after a press into another program is not the one pressed. The frame pressed is
    // the one under the pointer when the press is read, which the event loop does at once.
    bool pressedOnFrame(xcb_window_t window, xcb_timestamp_t time, std::optional<xcb_timestamp_t> shownAt);

private:
    void watchPresses()
    {
        const xcb_query_extension_reply_t* xi = xcb_get_extension_data(connection_, &xcb_input_id);
        if (!xi || !xi->present) return;
        // Raw events on the root need version 2.1 or later of the extension.
        xcb_input_xi_query_version_reply_t* version = xcb_input_xi_query_version_reply(
            connection_, xcb_input_xi_query_version(connection_, 2, 2), nullptr);
        const bool raw = version && (version->major_version > 2 ||
                                     (version->major_version == 2 && version->minor_version >= 1));
        std::free(version);
        if (!raw) return;
        xinput_ = xi->major_opcode;
        struct
        {
            xcb_input_event_mask_t head;
            uint32_t bits;
        } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS};
        xcb_input_xi_select_events(connection_, root_, 1, &mask.head);
    }

    // The window of the window manager's that holds `window` on the root (itself when unframed).
    xcb_window_t frameOf(xcb_window_t window) const
    {
        for (int depth = 0; depth < 8; ++depth) {
            xcb_query_tree_reply_t* tree =
                xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
            if (!tree) return XCB_WINDOW_NONE;
            const xcb_window_t parent = tree->parent;
            std::free(tree);
            if (parent == root_ || parent == XCB_WINDOW_NONE) return window;
            window = parent;
        }
        return XCB_WINDOW_NONE;
    }

    // The window on the root (a frame) under the pointer, none outside every window.
    xcb_window_t underPointer() const
    {
        xcb_query_pointer_reply_t* pointer =
            xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr);
        const xcb_window_t child = pointer ? pointer->child : xcb_window_t{XCB_WINDOW_NONE};
        std::free(pointer);
        return child;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_atom_t activeWindow_ = XCB_ATOM_NONE;
    uint8_t xinput_ = 0;
    // The last press of a pointer button anywhere on the screen: when, and on which window of the
    // root, as read as soon as it came.
    struct Press
    {
        xcb_timestamp_t time;
        xcb_window_t on;
    };
    std::optional<Press> pressed_;
    QSocketNotifier* notifier_ = nullptr;
};

class Guard : public QObject, public QAbstractNativeEventFilter
{
public:
    static Guard& instance()
    {
        static Guard* guard = new Guard(qApp);
        return *guard;
    }

    bool held() const { return held_; }
    // Before any hold: a task bar's activation of a blocked window is read from the start too.
    void start()
    {
        if (!watching_) watch();
    }

    void hold()
    {
        if (!held_) {
            held_ = true;
            if (!watching_) watch();
        }
        // Every window of the program, also one made again since (a change of its flags).
        for (QWindow* w : QGuiApplication::topLevelWindows())
            refuse(w);
    }

    void release()
    {
        if (!held_) return;
        held_ = false;
        for (const QPointer<QWindow>& w : std::as_const(refusing_))
            if (w) w->setFlag(Qt::WindowDoesNotAcceptFocus, false);
        refusing_.clear();
    }

    // The user pressed into the window, or had a task bar activate it: it takes the keyboard as that
    // would have given it (a modal window, where one blocks the rest). Taken at the user's time, as a
    // window that takes the keyboard itself does: the window manager's offer then was turned away (or
    // made to a window that refused it), and some refuse a program's request to be activated.
    void releaseFor(QWindow* pressed, xcb_timestamp_t time)
    {
        release();
        QWindow* blocker = blockerOf(pressed);
        giveKeyboard(blocker ? blocker : pressed, time);
    }

    // At the user's time, once Qt has taken in the event that asked for it.
    void giveKeyboard(QWindow* window, xcb_timestamp_t time)
    {
        QMetaObject::invokeMethod(
            this,
            [this, target = QPointer<QWindow>(window), time] {
                if (!target || !target->isVisible() || !target->handle()) return;
                xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT,
                                    static_cast<xcb_window_t>(target->winId()), time);
                xcb_flush(connection_);
                target->requestActivate();
            },
            Qt::QueuedConnection);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & 0x7f;
        // The window manager sets WM_STATE as it puts a window on the screen or takes it off.
        if (kind == XCB_PROPERTY_NOTIFY) {
            const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (p->atom == wmState_ && ourWindow(p->window)) stateChanged_[p->window] = p->time;
            return false;
        }
        if (kind == XCB_DESTROY_NOTIFY) {
            stateChanged_.remove(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
            return false;
        }
        if (!held_) return false;
        if (kind == XCB_FOCUS_IN) {
            // The window system gave a window of the program the keyboard after all: it has it now.
            const auto* f = reinterpret_cast<const xcb_focus_in_event_t*>(event);
            if (f->detail != XCB_NOTIFY_DETAIL_POINTER && ourWindow(f->event)) release();
            return false;
        }
        if (kind == XCB_CLIENT_MESSAGE) {
            const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event);
            // Qt asks the window manager to activate a modal window it maps, past the refusal, and
            // sees its own request on the root window as the activation done: neither happened.
            constexpr uint32_t kFromApplication = 1;
            if (m->type == activeWindow_ && m->data.data32[0] == kFromApplication && ourWindow(m->window))
                return true;
            QWindow* offered =
                m->type == protocols_ && m->data.data32[0] == takeFocus_ ? ourWindow(m->window) : nullptr;
            if (!offered) return false;
            // A pager's request that made the window manager offer it, and the presses before it, are
            // read first: they are the user's (the request ends the guard).
            if (pager_) pager_->read();
            // The user's press on the window's frame (its caption, its border), which the window
            // manager answers with this offer at the press's time: it takes the keyboard as offered.
            if (held_ && pager_ && pager_->pressedOnFrame(m->window, m->data.data32[1], shownAt(m->window))) {
                releaseFor(offered, m->data.data32[1]);
                return true;
            }
            // Qt would pass the offer on to a modal window, which would ask for the keyboard.
            if (held_)
                QMetaObject::invokeMethod(
                    this, [this, id = m->window] { askForAttention(id); }, Qt::QueuedConnection);
            return held_;
        }
        if (kind == XCB_BUTTON_PRESS) {
            const auto* press = reinterpret_cast<const xcb_button_press_event_t*>(event);
            if (QWindow* w = ourWindow(press->event)) releaseFor(w, press->time);
        } else if (kind == XCB_GE_GENERIC && xinput_) {
            // XInput 2's press (Qt's pointer events): its time and event window after the common head.
            const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
            constexpr uint16_t kButtonPress = 4;
            if (reinterpret_cast<const uint8_t*>(event)[1] == xinput_ && ge->event_type == kButtonPress) {
                uint32_t time = 0, id = 0;
                std::memcpy(&time, reinterpret_cast<const char*>(event) + 12, sizeof time);
                std::memcpy(&id, reinterpret_cast<const char*>(event) + 24, sizeof id);
                if (QWindow* w = ourWindow(id)) releaseFor(w, time);
            }
        }
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // A window shown while the guard holds refuses as well, before it is mapped.
        if (held_ && e->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && widget->windowHandle()) refuse(widget->windowHandle());
        }
        return false;
    }

private:
    explicit Guard(QObject* parent) : QObject(parent) {}

    void watch()
    {
        watching_ = true;
        qApp->installEventFilter(this);
        if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (!connection) return;
        connection_ = connection;
        protocols_ = intern(connection, "WM_PROTOCOLS");
        takeFocus_ = intern(connection, "WM_TAKE_FOCUS");
        activeWindow_ = intern(connection, "_NET_ACTIVE_WINDOW");
        wmState_ = intern(connection, "WM_STATE");
        if (const xcb_query_extension_reply_t* xi = xcb_get_extension_data(connection, &xcb_input_id);
            xi && xi->present)
            xinput_ = xi->major_opcode;
        qApp->installNativeEventFilter(this);
        pager_ = new PagerWatch(this);
    }

    // A window manager that offered a window the keyboard counts it as the one with the keyboard, and
    // turns away a call for attention sent before (metacity does): it is sent again.
    static void askForAttention(xcb_window_t id)
    {
        QWindow* w = ourWindow(id);
        if (!w || !KeyboardGuard::elsewhere()) return;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == w && top->isVisible() && !top->isMinimized())
                WindowStates::ask(top, true, "_NET_WM_STATE_DEMANDS_ATTENTION");
    }

    void refuse(QWindow* w)
    {
        // A window that never takes the keyboard keeps its flag: the release would clear it.
        if (!w || w->flags().testFlag(Qt::WindowDoesNotAcceptFocus)) return;
        w->setFlag(Qt::WindowDoesNotAcceptFocus, true);
        refusing_.append(w);
    }

    // When the window manager last changed the window's WM_STATE, as the X server counts time.
    std::optional<xcb_timestamp_t> shownAt(xcb_window_t window) const
    {
        const auto it = stateChanged_.find(window);
        return it == stateChanged_.end() ? std::nullopt : std::optional(it.value());
    }

    bool held_ = false;
    bool watching_ = false;
    QHash<xcb_window_t, xcb_timestamp_t> stateChanged_;
    QList<QPointer<QWindow>> refusing_;
    xcb_connection_t* connection_ = nullptr;
    xcb_atom_t protocols_ = XCB_ATOM_NONE;
    xcb_atom_t takeFocus_ = XCB_ATOM_NONE;
    xcb_atom_t activeWindow_ = XCB_ATOM_NONE;
    xcb_atom_t wmState_ = XCB_ATOM_NONE;
    uint8_t xinput_ = 0;
    PagerWatch* pager_ = nullptr;
};

void PagerWatch::read()
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        if (xinput_ && (event->response_type & 0x7f) == XCB_GE_GENERIC) {
            const auto* raw = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event);
            // Buttons 1 to 3: the wheel's notches (4 to 7) press nothing.
            if (raw->extension == xinput_ && raw->event_type == XCB_INPUT_RAW_BUTTON_PRESS &&
                raw->detail >= 1 && raw->detail <= 3)
                pressed_ = Press{raw->time, underPointer()};
        }
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event);
            constexpr uint32_t kFromPager = 2;
            // The window manager offers it the keyboard as it stood: refusing. It is taken at the request's
            // time.
            QWindow* w =
                m->type == activeWindow_ && m->data.data32[0] == kFromPager ? ourWindow(m->window) : nullptr;
            if (w && Guard::instance().held()) Guard::instance().releaseFor(w, m->data.data32[1]);
            // A box that blocks only that window: the window manager gives the window the keyboard, and
            // Qt, which passes an application-modal box's on, leaves it there, where typing goes nowhere.
            else if (QWindow* blocker = w ? blockerOf(w) : nullptr;
                     blocker && blocker->modality() == Qt::WindowModal)
                Guard::instance().giveKeyboard(blocker, m->data.data32[1]);
        }
        std::free(event);
    }
}

bool PagerWatch::pressedOnFrame(xcb_window_t window, xcb_timestamp_t time,
                                std::optional<xcb_timestamp_t> shownAt)
{
    // The window managers here send the press's own time, or one a few milliseconds later (kwin).
    constexpr xcb_timestamp_t kAnswerMs = 250;
    if (!pressed_ || !shownAt || time - pressed_->time > kAnswerMs) return false;
    // The window was on the screen a while before the press: not shown at or after it (within a
    // minute, as server times wrap), nor so shortly before that the press was meant for what it
    // covered.
    constexpr xcb_timestamp_t kAfterMs = 60000, kSettledMs = 300;
    if (*shownAt - pressed_->time <= kAfterMs || pressed_->time - *shownAt < kSettledMs) return false;
    const xcb_window_t frame = frameOf(window);
    if (frame == XCB_WINDOW_NONE || pressed_->on != frame) return false;
    // One press answers one offer.
    pressed_.reset();
    return true;
}

// Qt takes a window of the program as active for a while after its FocusOut, in case a FocusIn to
// another of them follows: a window shown unasked meanwhile would take the keyboard from the program
// the user went over to. The X server's own word is kept: whether the keyboard left the program's
// windows since it last came to one of them, or since the user last asked for one (whose activation
// may still be on its way while the keyboard is elsewhere).
class FocusWatch : public QAbstractNativeEventFilter
{
public:
    static FocusWatch& instance()
    {
        static FocusWatch* watch = new FocusWatch;
        return *watch;
    }

    bool left() const { return left_; }
    void asked() { left_ = false; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & 0x7f;
        if (kind != XCB_FOCUS_IN && kind != XCB_FOCUS_OUT) return false;
        // The same layout for both.
        const auto* f = reinterpret_cast<const xcb_focus_in_event_t*>(event);
        // The pointer's window is told of focus that is not its own; a grab (a menu's, the window
        // manager's key switch) moves no focus.
        const QWindow* w = f->detail == XCB_NOTIFY_DETAIL_POINTER ? nullptr : ourWindow(f->event);
        if (!w) return false;
        if (kind == XCB_FOCUS_IN) left_ = false;
        // A window closing (a box answered) hands the keyboard on to the next one of the program.
        else if (w->isVisible() && f->detail != XCB_NOTIFY_DETAIL_INFERIOR &&
                 (f->mode == XCB_NOTIFY_MODE_NORMAL || f->mode == XCB_NOTIFY_MODE_WHILE_GRABBED))
            left_ = true;
        return false;
    }

private:
    FocusWatch() { qApp->installNativeEventFilter(this); }

    bool left_ = false;
};

// From the start: the FocusOut that matters comes before any window is shown unasked.
void watchFocus()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    FocusWatch::instance();
    // Once the window system is up.
    QMetaObject::invokeMethod(
        qApp, [] { Guard::instance().start(); }, Qt::QueuedConnection);
}
Q_COREAPP_STARTUP_FUNCTION(watchFocus)

} // namespace

bool elsewhere()
{
    return !QApplication::activeWindow() || FocusWatch::instance().left();
}

bool hold()
{
    if (!elsewhere()) return false;
    Guard::instance().hold();
    return true;
}

bool held()
{
    return Guard::instance().held();
}

void release()
{
    FocusWatch::instance().asked();
    Guard::instance().release();
}

} // namespace KeyboardGuard
