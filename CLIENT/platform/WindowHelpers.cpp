#include "platform/WindowHelpers.h"

#include "platform/Blocking.h"
#include "platform/KeyboardGuard.h"
#include "platform/Platform.h"
#include "platform/UnaskedWait.h"
#include "platform/UserInput.h"
#include "platform/WindowManagerQuirks.h"
#include "platform/WindowStates.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace WindowHelpers {

namespace {
// The states Qt writes for Qt::WindowStaysOnTopHint.
constexpr const char* kAbove = "_NET_WM_STATE_ABOVE";
constexpr const char* kStaysOnTop = "_NET_WM_STATE_STAYS_ON_TOP";
} // namespace

bool setWindowFlagKeepingState(QWidget* window, Qt::WindowType flag, bool on)
{
    if (!window) return false;
    Qt::WindowFlags flags = window->windowFlags();
    if (flags.testFlag(flag) == on) return true;
    // Without CustomizeWindowHint the close box is there by default.
    if (flag == Qt::WindowCloseButtonHint && on && !flags.testFlag(Qt::CustomizeWindowHint)) return true;
    if (flag == Qt::WindowCloseButtonHint && !flags.testFlag(Qt::CustomizeWindowHint)) {
        // Without CustomizeWindowHint the window manager adds every button back.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    }
    flags.setFlag(flag, on);
    const bool visible = window->isVisible();
    const bool minimised = window->isMinimized();
    // The frame's place, not the inner geometry: a window that the window manager has not
    // framed yet has its inside where its frame was asked, and would come back framed
    // around that, one caption higher.
    const QPoint place = framePosition(window);
    const QSize size = window->size();
    window->setWindowFlags(flags);
    if (visible) {
        window->move(place);
        window->resize(size);
        if (minimised)
            window->showMinimized();
        else
            window->show();
    }
    return true;
}

bool setOnTop(QWidget* window, bool onTop)
{
    if (!window) return false;
    if (isOnTop(window) == onTop) return true;
    QWindow* handle = window->windowHandle();
    // Without a native window yet, Qt writes the state from the flag as it maps one.
    if (!handle) {
        window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        return true;
    }
    // The native window stays: a new flag through QWidget::setWindowFlags unmaps it and maps it
    // again, and a window manager that takes in the unmap after the new mapping drops every state
    // the window had (on top, the call for attention). The widget's flag and the native one change
    // together, so that neither Qt's next mapping nor its next change of the window's flags puts the
    // old state back; the native one's change asks the window manager, by a message to the root, for
    // the state of a window it has, with no mapping, no activation and no raise.
    // Fluxbox was seen to drop the call for attention with the change of layer: it is asked again.
    const bool calling = WindowStates::has(window, "_NET_WM_STATE_DEMANDS_ATTENTION");
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    window->overrideWindowFlags(flags);
    handle->setFlag(Qt::WindowStaysOnTopHint, onTop);
    // A window the window manager has not taken on (hidden, or its mapping on the way) is read as it
    // is mapped: its states are written on it.
    if (WindowStates::withdrawn(window)) {
        if (onTop)
            WindowStates::addBeforeMap(window, {kAbove, kStaysOnTop});
        else
            WindowStates::removeBeforeMap(window, {kAbove, kStaysOnTop});
    } else if (!onTop) {
        WindowStates::askNormalLayer(window);
    }
    if (calling) askForAttention(window);
    // A change of state fluxbox may answer with an offer of the keyboard, as it does a raise.
    KeyboardGuard::requested();
    return true;
}

bool isOnTop(const QWidget* window)
{
    return window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

bool setCloseButtonShown(QWidget* window, bool shown)
{
    return setWindowFlagKeepingState(window, Qt::WindowCloseButtonHint, shown);
}

namespace {
constexpr const char* kAttention = "_NET_WM_STATE_DEMANDS_ATTENTION";
const QString kAttentionWatch = QStringLiteral("WindowHelpers.attentionWhenExposed");
} // namespace

// Asked anew each time: Qt asks once until the window is activated, and a window manager may have
// dropped the state since (xfwm4 does, when it raises the window again).
void askForAttention(QWidget* window)
{
    if (!WindowStates::ask(window, true, kAttention)) QApplication::alert(window);
    UnaskedWait::urgentUntilActivated(window);
}

namespace {

// Where the compositor gives the keyboard to every window whatever its hints, a refusal of it
// (WM_HINTS input False) keeps no key from a window: under XWayland they come and are dropped.
// Unasked windows wait for the user there instead (UnaskedWait).
bool refusalKeepsTheKeyboard(QWidget* window)
{
    return !Platform::unaskedMustWait(window);
}

// A window about to be mapped or restored asks for attention at its first exposure: a call sent
// before the window manager has taken the window on is lost. Not once the program has the keyboard.
class AttentionWhenExposed : public QObject
{
public:
    AttentionWhenExposed(QWidget* widget, QWindow* handle) : QObject(handle), widget_(widget)
    {
        setObjectName(kAttentionWatch);
        handle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            if (widget_ && KeyboardGuard::elsewhere()) askForAttention(widget_);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> widget_;
};

void askForAttentionWhenExposed(QWidget* window)
{
    QWindow* handle = window->windowHandle();
    if (!handle || handle->findChild<AttentionWhenExposed*>(kAttentionWatch, Qt::FindDirectChildrenOnly)) return;
    new AttentionWhenExposed(window, handle);
}

void raiseAndActivate(QWidget* window)
{
    // The program's windows take the keyboard again.
    KeyboardGuard::release();
    // A window that already has the focus is in front: raising it again would only make the
    // window system repaint it, on every line that pops the window up. No activation is on its way.
    if (window->isVisible() && !window->isMinimized() && window->isActiveWindow()) return;
    window->raise();
    window->activateWindow();
}

// Whether the window has the keyboard, or takes the active window's anyway: raising it moves none.
bool keyboardStaysOnRaising(QWidget* window)
{
    if (KeyboardGuard::elsewhere()) return false;
    QWidget* active = QApplication::activeWindow();
    return active == window || Blocking::takesTheKeyboardOf(active) == window;
}

// The innermost last: it comes out on top.
void raiseOpenBoxes()
{
    QWidget* innermost = Blocking::innermost();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != innermost && Blocking::isBox(top) && top->isVisible()) top->raise();
    if (innermost && innermost->isVisible()) innermost->raise();
}

// The window manager stacks on its own time: under load fluxbox raises a window popped up from the
// tray after the program has put its boxes back above it. For a few seconds after the boxes were
// raised, a restacking that leaves the window above one of them raises them again, as unasked as
// the popup; a window manager that keeps the window there whatever it is asked is asked three times.
class BoxesStayOver
{
public:
    static void after(QWidget* window)
    {
        // One for the process, as long as it runs.
        static BoxesStayOver* const watch = new BoxesStayOver;
        watch->window_ = window;
        watch->lifts_ = kMostLifts;
        watch->until_.setRemainingTime(kWatchMs);
    }

private:
    BoxesStayOver()
    {
        WindowStates::onEachRestack(qApp, [this] { keepBoxesOver(); });
    }

    void keepBoxesOver()
    {
        QWidget* window = window_;
        if (!window || lifts_ == 0) return;
        if (until_.hasExpired() || !Blocking::blockerOf(window) || !window->isVisible() ||
            window->isMinimized()) {
            window_ = nullptr;
            return;
        }
        const auto openBox = [](const QWidget* top) {
            return Blocking::isBox(top) && top->isVisible() && !top->isMinimized();
        };
        if (!WindowStates::anyStacked(window, false, openBox)) return;
        --lifts_;
        if (refusalKeepsTheKeyboard(window)) KeyboardGuard::hold();
        raiseOpenBoxes();
        KeyboardGuard::requested();
    }

    static constexpr int kMostLifts = 3;
    static constexpr int kWatchMs = 5000;
    QPointer<QWidget> window_;
    int lifts_ = 0;
    QDeadlineTimer until_;
};

// The open boxes back above a blocked window just raised, the innermost last. Ownerless while the
// user was elsewhere (an owner would have them given the keyboard), they are not kept above it by the
// window manager: covered, the user would not see them, and closing one would give the keyboard to
// the window they block while the others stay open under it.
void raiseBoxesOver(QWidget* window)
{
    if (!Blocking::blockerOf(window)) return;
    raiseOpenBoxes();
    BoxesStayOver::after(window);
}

void raiseUnasked(QWidget* window)
{
    if (!WindowManagerQuirks::ofRunning(window).focusesWhatItRaises) {
        if (refusalKeepsTheKeyboard(window)) KeyboardGuard::hold();
        window->raise();
        raiseBoxesOver(window);
    }
    if (window->isVisible()) askForAttention(window);
    KeyboardGuard::requested();
}

// Some window managers give the keyboard to each window they map or restore, whatever its user time.
void refuseFocusWhileMapping(QWidget* window)
{
    if (!window->windowHandle()) return;
    // Only a window about to be mapped or restored, while another program has the keyboard.
    if (!KeyboardGuard::elsewhere() ||
        (window->isVisible() && !window->isMinimized() && window->windowHandle()->isExposed()))
        return;
    if (!refusalKeepsTheKeyboard(window)) return;
    KeyboardGuard::hold();
    // A withdrawn window carries the call in the states it is mapped with: Qt maps a hidden window
    // as it leaves the minimised state, before its show() rewrites those states on the window it
    // takes for unmapped (merging in what it reads there), and kwin, which calls for attention itself
    // as it maps one that may not take the keyboard, lost the state in that rewrite and took the
    // later calls for ones it had answered.
    if (!window->isVisible() && WindowStates::withdrawn(window) && !WindowStates::has(window, kAttention))
        WindowStates::addBeforeMap(window, {kAttention});
    askForAttentionWhenExposed(window);
}

// Every showing of a top-level window passes here, before the window is mapped: one that the user's
// input shows takes the keyboard itself as it comes on the screen (KeyboardGuard::shown); one that
// comes up unasked while another program has the keyboard is mapped without it (a user time of 0)
// and the guard holds; where the window manager gives every new window the keyboard, it waits for
// the user instead (UnaskedWait). Whatever shows it: the window registry, a box's loop, a plain
// show(). A restore of a minimised window sends no show event: restore() decides it the same way.
class UnaskedShows : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::Show || e->spontaneous() || !watched->isWidgetType()) return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip)
            return false;
        const UserInput::Origin origin = UserInput::origin();
        KeyboardGuard::shown(window, origin == UserInput::Origin::User);
        if (origin != UserInput::Origin::Other || !KeyboardGuard::elsewhere()) return false;
        if (UnaskedWait::holdBack(window)) return false;
        refuseFocusWhileMapping(window);
        QWindow* handle = window->windowHandle();
        if (!handle) return false;
        window->setAttribute(Qt::WA_ShowWithoutActivating, true);
        handle->setProperty("_q_showWithoutActivating", true);
        // Only for this showing: the widget hands the attribute to its native window, and never takes
        // it back there. Qt reads it as it maps the window, right after this event.
        QMetaObject::invokeMethod(
            window,
            [window] {
                window->setAttribute(Qt::WA_ShowWithoutActivating, false);
                if (QWindow* h = window->windowHandle()) h->setProperty("_q_showWithoutActivating", false);
            },
            Qt::QueuedConnection);
        return false;
    }
};

void watchShows()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->installEventFilter(new UnaskedShows);
}
Q_COREAPP_STARTUP_FUNCTION(watchShows)
} // namespace

void bringToFront(QWidget* window)
{
    if (!window) return;
    switch (UserInput::origin()) {
    case UserInput::Origin::User:
        // Whatever waits for the user comes up first, and this window over it.
        UnaskedWait::userCame();
        raiseAndActivate(window);
        return;
    case UserInput::Origin::Start:
        return;
    case UserInput::Origin::Other:
        if (KeyboardGuard::elsewhere())
            raiseUnasked(window);
        else
            raiseAndActivate(window);
        return;
    }
}

void restore(QWidget* window, RestoreFrom from)
{
    if (!window) return;
    // Refused before the restore is asked for: the window-state change comes too late for it.
    if (UserInput::origin() == UserInput::Origin::Other) refuseFocusWhileMapping(window);
    // Mapped again without a show event: the user's restore takes the keyboard on the screen as the
    // user's show does, also where the window manager turns the activation away (openbox, after a
    // task bar's request for the task-bar window, which never takes the keyboard).
    const bool fromMinimised = window->isVisible() && window->isMinimized();
    if (from == RestoreFrom::AnyState)
        window->setWindowState(window->windowState() &
                               ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    else if (window->isMinimized())
        window->setWindowState(window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    if (fromMinimised) KeyboardGuard::shown(window, UserInput::handling());
    showInFront(window);
}

bool asksForAttentionOnScreen(const QWidget* window)
{
    const QWindow* handle = window ? window->windowHandle() : nullptr;
    return handle && handle->findChild<AttentionWhenExposed*>(kAttentionWatch, Qt::FindDirectChildrenOnly);
}

void activateFocusedAfterPopup()
{
    if (QApplication::activeWindow() || QApplication::activePopupWidget()) return;
    const QWindow* focus = QGuiApplication::focusWindow();
    if (!focus) return;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == focus) QApplication::setActiveWindow(top);
}

void raiseKeepingTheKeyboard(QWidget* window)
{
    if (!window || !window->isVisible()) return;
    // Other window managers leave the keyboard where it is as they raise a window.
    if (UserInput::origin() == UserInput::Origin::Other &&
        WindowManagerQuirks::ofRunning(window).focusesWhatItRaises && !keyboardStaysOnRaising(window))
        return;
    window->raise();
    KeyboardGuard::requested();
}

void showInFront(QWidget* window)
{
    if (!window) return;
    window->show();
    bringToFront(window);
}

void hideMinimised(QWidget* window)
{
    if (!window) return;
    window->hide();
    WindowStates::mapNormallyNext(window);
}

QPoint framePosition(const QWidget* window)
{
    if (!window) return {};
    const QWindow* handle = window->windowHandle();
    if (window->isWindow() && handle && handle->handle()) return handle->framePosition();
    return window->pos();
}

QSize frameSize(const QWidget* window, const QWidget* framed)
{
    if (!window) return {};
    const QSize own = window->frameGeometry().size();
    if (own != window->size() || !framed) return own;
    // Not framed yet: a window placed before it is shown gets its frame only then.
    const QSize extra = framed->frameGeometry().size() - framed->size();
    return own + QSize(std::max(0, extra.width()), std::max(0, extra.height()));
}

QPoint insideArea(const QRect& frame, const QRect& area)
{
    if (area.isEmpty()) return frame.topLeft();
    auto within = [](int at, int length, int first, int span) {
        at = std::min(at, first + span - length);
        return std::max(at, first);
    };
    return {within(frame.x(), frame.width(), area.x(), area.width()),
            within(frame.y(), frame.height(), area.y(), area.height())};
}

const QScreen* screenFor(const QRect& frame, const QWidget* near)
{
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen && near) screen = near->screen();
    return screen ? screen : QGuiApplication::primaryScreen();
}

void moveInsideScreen(QWidget* window, QPoint frameTopLeft, const QWidget* owner)
{
    if (!window) return;
    const QRect frame(frameTopLeft, frameSize(window, owner));
    const QScreen* screen = screenFor(frame, owner);
    window->move(screen ? insideArea(frame, screen->availableGeometry()) : frameTopLeft);
}

namespace {
class FramedWatch : public QObject
{
public:
    FramedWatch(QWidget* window, std::function<void()> then) : QObject(window), then_(std::move(then))
    {
        setObjectName(QStringLiteral("WindowHelpers.onceFramed"));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* window = static_cast<QWidget*>(watched);
        if ((e->type() == QEvent::Move || e->type() == QEvent::Resize) &&
            window->frameGeometry().size() != window->size()) {
            window->removeEventFilter(this);
            deleteLater();
            if (const auto then = std::exchange(then_, nullptr)) then();
        }
        return false;
    }

private:
    std::function<void()> then_;
};
} // namespace

void onceFramed(QWidget* window, std::function<void()> then)
{
    if (!window) return;
    delete window->findChild<FramedWatch*>(QStringLiteral("WindowHelpers.onceFramed"),
                                           Qt::FindDirectChildrenOnly);
    new FramedWatch(window, std::move(then));
}

void centreIn(QWidget* window, const QRect& area, const QWidget* owner)
{
    if (!window) return;
    const QSize size = frameSize(window, owner);
    moveInsideScreen(
        window,
        {area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2},
        owner);
}

} // namespace WindowHelpers
