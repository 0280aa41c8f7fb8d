#include "platform/KeyboardGuard.h"

#include "platform/Blocking.h"
#include "platform/KeyboardGuardSteps.h"
#include "platform/WindowManagerQuirks.h"
#include "platform/WindowStates.h"
#include "platform/X11Events.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <xcb/xcb.h>

namespace KeyboardGuard {
namespace {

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

// The X server's time now, read on a connection of its own (Qt's events must stay Qt's): the change
// of a property on a window nobody sees comes back with the server's time. 0 where that fails.
class ServerClock
{
public:
    ~ServerClock()
    {
        if (connection_) xcb_disconnect(connection_);
    }

    xcb_timestamp_t now()
    {
        if (!opened_) open();
        if (!window_ || xcb_connection_has_error(connection_)) {
            // Off X11 (no connection tried) nothing is said.
            if (connection_)
                X11Events::fallback("no X server time for the keyboard guard; offers are turned away");
            return 0;
        }
        xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window_, atom_, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(connection_);
        while (xcb_generic_event_t* raw = xcb_wait_for_event(connection_)) {
            const X11Events::Event event = X11Events::decode(raw, 0);
            std::free(raw);
            if (const auto* change = std::get_if<X11Events::PropertyChange>(&event)) return change->time;
        }
        return 0;
    }

    // Changes a property of the root window, where the window manager sees it, once the server's clock
    // has passed `time`: what the window manager stamps with the last event it saw from then on carries
    // a later time. The clock counts milliseconds, and a request within the same one would carry `time`.
    void stampAfter(xcb_timestamp_t time)
    {
        if (!window_ || time == 0) return;
        constexpr int kReads = 1000; // each a round trip: far more than a millisecond takes
        xcb_timestamp_t at = now();
        for (int reads = 1; at == time && reads < kReads; ++reads)
            at = now();
        xcb_change_property(connection_, XCB_PROP_MODE_APPEND, root_, atom_, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_delete_property(connection_, root_, atom_);
        xcb_flush(connection_);
    }

private:
    // Once, and only on X11.
    void open()
    {
        opened_ = true;
        if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
        connection_ = xcb_connect(nullptr, nullptr);
        if (!connection_ || xcb_connection_has_error(connection_)) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        if (!screen) return;
        root_ = screen->root;
        window_ = xcb_generate_id(connection_);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        atom_ = WindowStates::atom(connection_, "_ZT_SERVER_TIME");
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_atom_t atom_ = XCB_ATOM_NONE;
    bool opened_ = false;
};

class Guard : public QObject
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
            if (!watching_) watch();
            // Read as each hold begins: the window manager may have been replaced since the last.
            quirks_ = runningQuirks();
            held_ = true;
        }
        // Every window of the program, also one made again since (a change of its flags). Their new
        // hints are requests of the program's own too: its time is read after them.
        for (QWindow* w : QGuiApplication::topLevelWindows())
            refuse(w);
        ownRequestNow();
    }

    void passOn(QWindow* window)
    {
        if (!watching_) watch();
        if (connection_) giveKeyboard(window, clock_.now());
    }

    // Only where the window manager answers the program's raise with an offer stamped with its last
    // event: elsewhere a new own time, read as the program follows a restack the user's switch made,
    // would turn away the offer of that switch.
    void requested()
    {
        if (held_ && quirks_.offersAtItsLastPointerOrPropertyTime) ownRequestNow();
    }

    void release()
    {
        if (!held_) return;
        held_ = false;
        for (const QPointer<QWindow>& w : std::as_const(refusing_))
            if (w) w->setFlag(Qt::WindowDoesNotAcceptFocus, false);
        refusing_.clear();
    }

    // The user went to a window (a press into it, the window manager's switch, a task bar): `window`,
    // which the step named (the box where one blocks it), takes the keyboard as that would have given
    // it. Taken at the user's time, as a window that takes the keyboard itself does: the window
    // manager's offer was made to a window that refused it.
    void releaseFor(QWindow* window, xcb_timestamp_t time)
    {
        release();
        giveKeyboard(window, time);
    }

    // At the user's time, once Qt has taken in the event that asked for it.
    void giveKeyboard(QWindow* window, xcb_timestamp_t time)
    {
        QMetaObject::invokeMethod(
            this,
            [this, target = QPointer<QWindow>(window), time] {
                // One that never takes the keyboard (the task-bar window) gets none: the user came
                // for another. (The guard's own refusal is not that.)
                if (!target || !target->isVisible() || !target->handle() ||
                    (target->flags().testFlag(Qt::WindowDoesNotAcceptFocus) && !refusing_.contains(target)))
                    return;
                xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT,
                                    static_cast<xcb_window_t>(target->winId()), time);
                xcb_flush(connection_);
                target->requestActivate();
            },
            Qt::QueuedConnection);
    }

    // A show the user's input asked for (`asked`), or any other, which takes back an earlier one's
    // that never came on the screen: an unasked window never takes the keyboard itself.
    void shown(QWidget* window, bool asked)
    {
        QWindow* handle = window->windowHandle();
        forgetOnScreen(handle);
        if (!asked || !handle || window->isMinimized() ||
            window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
            return;
        if (!watching_) watch();
        // The X server's time as the user's input is handled: later than the click that opened the
        // window and than what the window manager did with the keyboard for it (the box it focused
        // on the click), earlier than wherever the user goes next.
        onScreen_.append({handle, clock_.now()});
    }

    // A window the user's input showed or restored is still on its way to the screen, where it takes
    // the keyboard: the program is where the user is. Only on X11, where its first exposure ends the
    // wait, and for a while at most: one minimised meanwhile, or never mapped, is not coming.
    bool coming() const
    {
        return connection_ && std::any_of(onScreen_.begin(), onScreen_.end(), [](const OnScreen& o) {
                   return o.window && o.window->isVisible() && o.window->windowState() != Qt::WindowMinimized &&
                          !o.coming.hasExpired();
               });
    }

    bool takesOnScreen(const QWindow* window) const
    {
        return window && std::any_of(onScreen_.begin(), onScreen_.end(),
                                     [window](const OnScreen& o) { return o.window == window; });
    }

    bool mapped(const X11Events::MapChange& map)
    {
        if (!held_ || !map.mapped) return false;
        // The window manager has put a window on the screen: what it offers for that, at the time
        // of the last event it saw (a property the program wrote as it mapped the window, maybe),
        // came before now.
        if (ourWindow(map.window)) ownRequestNow();
        return false;
    }

    bool focused(const X11Events::FocusChange& f)
    {
        if (!held_ || !f.in) return false;
        // The window system gave a window of the program the keyboard after all: it has it now.
        if (f.detail != XCB_NOTIFY_DETAIL_POINTER && ourWindow(f.window)) release();
        return false;
    }

    bool told(const X11Events::ClientMessage& m)
    {
        if (!held_) return false;
        // Qt asks the window manager to activate a window modal to Qt that it maps (a dialog's own
        // box), past the refusal, and sees its own request on the root window as the activation
        // done: neither happened.
        constexpr uint32_t kFromApplication = 1;
        if (m.type == activeWindow_ && m.data[0] == kFromApplication && ourWindow(m.window)) return true;
        if (m.type != protocols_ || m.data[0] != takeFocus_) return false;
        const xcb_timestamp_t time = m.data[1];
        return carryOut(onOffer(held_, offers_, time, target(m.window)), time);
    }

    // A press in a window, the core's or XInput 2's (Qt's pointer events).
    bool pressed(const X11Events::ButtonPress& press)
    {
        return carryOut(onPress(held_, press, target(press.window)), press.time);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Hidden before it came on the screen: its next showing decides anew.
        if (e->type() == QEvent::Hide && !onScreen_.isEmpty() && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow())
            forgetOnScreen(static_cast<QWidget*>(watched)->windowHandle());
        // A window shown while the guard holds refuses as well, before it is mapped.
        if (held_ && e->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && widget->windowHandle()) refuse(widget->windowHandle());
        }
        return false;
    }

private:
    explicit Guard(QObject* parent) : QObject(parent) {}

    struct OnScreen
    {
        QPointer<QWindow> window;
        xcb_timestamp_t time = 0;
        // How long the program counts as where the user is while the window is on its way.
        QDeadlineTimer coming{kComingMs};
    };
    // Far longer than a window manager takes to map a window, even on a busy machine; short enough
    // that a window it never maps (a box of a minimised owner, one on another desktop) does not leave
    // the program taken for the one with the keyboard.
    static constexpr int kComingMs = 3000;

    void forgetOnScreen(QWindow* window)
    {
        onScreen_.removeIf([window](const OnScreen& o) { return !o.window || o.window == window; });
    }

    // The window the user's input showed is on the screen (its first exposure: mapped inside its
    // frame, which the window manager may map a while after the window itself; before, the X server
    // gives it no keyboard): it takes the keyboard at once, as the window manager would give it, so
    // that keys typed from then on go there also where the window manager focuses it a while later,
    // or has handed the keyboard on since the show, as the box the user answered went. At the show's
    // time: the X server keeps the focus of a window the user went to after it. A refusing window
    // (the guard held since) or one a box blocks is left alone; without the server's time nothing
    // is taken.
    void takeOnScreen(xcb_window_t id)
    {
        QWindow* window = ourWindow(id);
        // The top-level's own exposure, not a native child's: the focus goes to the window itself.
        if (!window || static_cast<xcb_window_t>(window->winId()) != id) return;
        const auto it = std::find_if(onScreen_.begin(), onScreen_.end(),
                                     [window](const OnScreen& o) { return window && o.window == window; });
        if (it == onScreen_.end()) return;
        const xcb_timestamp_t time = it->time;
        forgetOnScreen(window);
        if (time == 0 || !connection_ || window->flags().testFlag(Qt::WindowDoesNotAcceptFocus) ||
            Blocking::blockerOf(window))
            return;
        // The X server's focus alone, which it keeps from a window the user went to since: an
        // activation asked of the window manager would take the keyboard back from there. Qt and the
        // window manager hear of the focus from the server.
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, id, time);
        xcb_flush(connection_);
    }

    // A request of the program's own, or the window manager's doing for it: what the window manager
    // offers up to now answers it, not the user.
    void ownRequestNow()
    {
        // Once the X server has taken in what the program asked on Qt's connection (a raise, new
        // hints), so that the window manager has seen it before any event later than this time: an
        // offer that answers it carries the time of an earlier event, and is not taken for the user's.
        if (connection_)
            std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        const xcb_timestamp_t own = clock_.now();
        offers_.ownRequestAt(own);
        // A window manager that stamps its offers with the last pointer or property event it saw, never
        // with the key of its own switch, is shown a later one: the offer that follows the user's
        // switch then comes after the program's own time, whatever the user typed in meanwhile.
        if (quirks_.offersAtItsLastPointerOrPropertyTime) clock_.stampAfter(own);
    }

    Target target(xcb_window_t id) const
    {
        QWindow* w = ourWindow(id);
        if (!w) return {};
        return {w, refusing_.contains(w), Blocking::blockerOf(w)};
    }

    bool carryOut(const Step& step, xcb_timestamp_t time)
    {
        switch (step.action) {
        case Step::Action::Nothing:
            break;
        case Step::Action::Release:
            releaseFor(step.window, time);
            break;
        case Step::Action::AskForAttention:
            QMetaObject::invokeMethod(
                this, [w = QPointer<QWindow>(step.window)] { askForAttention(w); }, Qt::QueuedConnection);
            break;
        }
        return step.taken;
    }

    static WindowManagerQuirks runningQuirks()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle()) return WindowManagerQuirks::ofRunning(top);
        return {};
    }

    void watch()
    {
        watching_ = true;
        qApp->installEventFilter(this);
        if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (!connection) return;
        connection_ = connection;
        protocols_ = WindowStates::atom(connection, "WM_PROTOCOLS");
        takeFocus_ = WindowStates::atom(connection, "WM_TAKE_FOCUS");
        activeWindow_ = WindowStates::atom(connection, "_NET_ACTIVE_WINDOW");
        X11Events::onMapChange([this](const X11Events::MapChange& m) { return mapped(m); });
        X11Events::onFocusChange([this](const X11Events::FocusChange& f) { return focused(f); });
        X11Events::onClientMessage([this](const X11Events::ClientMessage& m) { return told(m); });
        X11Events::onButtonPress([this](const X11Events::ButtonPress& p) { return pressed(p); });
        X11Events::onExposure([this](const X11Events::Exposure& x) {
            if (!x.sent && !onScreen_.isEmpty()) takeOnScreen(x.window);
            return false;
        });
        // A task bar's or pager's: the window manager offers the keyboard to the window as it stood,
        // refusing. It is taken at the request's time.
        WindowStates::onActivationRequest(this, [this](quint32 id, quint32 source, quint32 time) {
            constexpr quint32 kFromPager = 2;
            carryOut(onActivationRequest(held_, source == kFromPager, target(id)), time);
        });
    }

    // A window manager that offered a window the keyboard counts it as the one with the keyboard, and
    // turns away a call for attention sent before (metacity does): it is sent again.
    static void askForAttention(const QWindow* w)
    {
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

    bool held_ = false;
    bool watching_ = false;
    QList<QPointer<QWindow>> refusing_;
    QList<OnScreen> onScreen_;
    ServerClock clock_;
    Offers offers_;
    WindowManagerQuirks quirks_;
    xcb_connection_t* connection_ = nullptr;
    xcb_atom_t protocols_ = XCB_ATOM_NONE;
    xcb_atom_t takeFocus_ = XCB_ATOM_NONE;
    xcb_atom_t activeWindow_ = XCB_ATOM_NONE;
};

// Qt takes a window of the program as active for a while after its FocusOut, in case a FocusIn to
// another of them follows: a window shown unasked meanwhile would take the keyboard from the program
// the user went over to. The X server's own word is kept: whether the keyboard left the program's
// windows since it last came to one of them, or since the user last asked for one (whose activation
// may still be on its way while the keyboard is elsewhere).
class FocusWatch
{
public:
    static FocusWatch& instance()
    {
        static FocusWatch* watch = new FocusWatch;
        return *watch;
    }

    bool left() const { return left_; }
    void asked() { left_ = false; }

    bool changed(const X11Events::FocusChange& f)
    {
        // The pointer's window is told of focus that is not its own; a grab (a menu's, the window
        // manager's key switch) moves no focus.
        const QWindow* w = f.detail == XCB_NOTIFY_DETAIL_POINTER ? nullptr : ourWindow(f.window);
        if (!w) return false;
        if (f.in) left_ = false;
        // A window closing (a box answered) hands the keyboard on to the next one of the program.
        else if (w->isVisible() && f.detail != XCB_NOTIFY_DETAIL_INFERIOR &&
                 (f.mode == XCB_NOTIFY_MODE_NORMAL || f.mode == XCB_NOTIFY_MODE_WHILE_GRABBED))
            left_ = true;
        return false;
    }

private:
    FocusWatch()
    {
        X11Events::onFocusChange([this](const X11Events::FocusChange& f) { return changed(f); });
    }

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

void Offers::ownRequestAt(uint32_t serverTime)
{
    if (serverTime != 0 && (ownUntil_ == 0 || later(serverTime, ownUntil_))) ownUntil_ = serverTime;
}

bool Offers::usersOffer(uint32_t time) const
{
    return time != 0 && ownUntil_ != 0 && later(time, ownUntil_);
}

bool Offers::later(uint32_t a, uint32_t b)
{
    return a != b && a - b < 0x80000000u;
}

bool elsewhere()
{
    if (Guard::instance().coming()) return false;
    return !QApplication::activeWindow() || FocusWatch::instance().left();
}

bool hold()
{
    if (!elsewhere()) return false;
    Guard::instance().hold();
    return Guard::instance().held();
}

bool held()
{
    return Guard::instance().held();
}

void requested()
{
    Guard::instance().requested();
}

void passOn(QWidget* window)
{
    if (window && window->windowHandle()) Guard::instance().passOn(window->windowHandle());
}

void release()
{
    FocusWatch::instance().asked();
    Guard::instance().release();
}

void shown(QWidget* window, bool asked)
{
    if (window) Guard::instance().shown(window, asked);
}

bool takesTheKeyboardOnScreen(const QWidget* window)
{
    return window && window->windowHandle() && Guard::instance().takesOnScreen(window->windowHandle());
}

} // namespace KeyboardGuard
