#include "platform/WindowHelpers.h"

#include "platform/WindowStates.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace WindowHelpers {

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
    return setWindowFlagKeepingState(window, Qt::WindowStaysOnTopHint, onTop);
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
const QString kFocusRefusal = QStringLiteral("WindowHelpers.focusRefusal");
constexpr const char* kAttention = "_NET_WM_STATE_DEMANDS_ATTENTION";

// Asked anew each time: Qt asks once until the window is activated, and a window manager may have
// dropped the state since (xfwm4 does, when it raises the window again).
void askForAttention(QWidget* window)
{
    if (!WindowStates::ask(window, true, kAttention)) QApplication::alert(window);
}

// Holds Qt::WindowDoesNotAcceptFocus (WM_HINTS input False) on the native window while the window
// manager handles a map, a restore or a raise that the user did not ask for: some give the keyboard
// to every window they map or restore whatever its user time, some to a window that raises itself.
// Set on the native window only: the widget's flags would re-create it, and hide it. At the window's
// first exposure the window manager has put it on the screen or uncovered it; the call for attention
// goes out then (one sent before the window manager has taken the window on is lost), and the
// refusal ends when the window manager has answered it, and so every request sent before it. A
// press into the window ends it too, and gives the window the keyboard the press would have given
// it; without an exposure or an answer, it ends after a while.
class FocusRefusal : public QObject
{
public:
    FocusRefusal(QWidget* widget, QWindow* handle)
        : QObject(handle), widget_(widget)
    {
        setObjectName(kFocusRefusal);
        handle->setFlag(Qt::WindowDoesNotAcceptFocus, true);
        handle->installEventFilter(this);
        // Longer than a loaded window manager takes to map a window, short enough that a switch to the
        // window of the window manager's own (a task bar, a key) soon gives it the keyboard again.
        timer_.setSingleShot(true);
        timer_.callOnTimeout(this, [this] { end(); });
        timer_.start(2000);
    }

    static FocusRefusal* of(QWindow* handle)
    {
        return handle ? handle->findChild<FocusRefusal*>(kFocusRefusal, Qt::FindDirectChildrenOnly) : nullptr;
    }

    void end()
    {
        // Once: a later end (the answer after the timer's) must not clear a refusal begun since.
        if (ended_) return;
        ended_ = true;
        auto* handle = static_cast<QWindow*>(parent());
        handle->removeEventFilter(this);
        handle->setFlag(Qt::WindowDoesNotAcceptFocus, false);
        setObjectName(QString());
        timer_.stop();
        deleteLater();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* handle = static_cast<QWindow*>(watched);
        if (e->type() == QEvent::Expose && handle->isExposed() && !exposed_) {
            exposed_ = true;
            if (!widget_ || QApplication::activeWindow()) {
                end();
                return false;
            }
            // Qt asks for the keyboard for a modal window once it is mapped: the window manager takes
            // that request before its answer to the call for attention. A state it has already set
            // brings no answer.
            if (!WindowStates::has(widget_, kAttention) && WindowStates::ask(widget_, true, kAttention)) {
                WindowStates::onNextChange(widget_, this, [this] { end(); });
                return false;
            }
            end();
            askForAttention(widget_);
        } else if (e->type() == QEvent::MouseButtonPress) {
            end();
            handle->requestActivate();
        }
        return false;
    }

private:
    QPointer<QWidget> widget_;
    QTimer timer_;
    bool exposed_ = false;
    bool ended_ = false;
};

void refuseFocus(QWidget* window)
{
    QWindow* handle = window->windowHandle();
    // A window that never takes the keyboard keeps its flag: the refusal's end would clear it.
    if (!handle || handle->flags().testFlag(Qt::WindowDoesNotAcceptFocus) || FocusRefusal::of(handle)) return;
    new FocusRefusal(window, handle);
}
} // namespace

// How long an activation the user asked for may take to arrive (the window manager's round trip).
constexpr int kAskedActivationMs = 2000;
const char* const kAskedAt = "_zt_askedActivationAt";

void bringToFront(QWidget* window)
{
    if (!window) return;
    // The user's own request: the window takes the keyboard again.
    if (FocusRefusal* refusal = FocusRefusal::of(window->windowHandle())) refusal->end();
    window->setProperty(kAskedAt, QDateTime::currentMSecsSinceEpoch());
    // A window that already has the focus is in front: raising it again would only make the
    // window system repaint it, on every line that pops the window up.
    if (window->isVisible() && !window->isMinimized() && window->isActiveWindow()) return;
    window->raise();
    window->activateWindow();
}

void bringToFrontUnasked(QWidget* window)
{
    if (!window) return;
    if (QApplication::activeWindow()) {
        bringToFront(window);
        return;
    }
    // An activation the user asked for is on its way (a resize of the restore runs this): a refusal
    // now would turn it away.
    const QVariant askedAt = window->property(kAskedAt);
    if (askedAt.isValid() && QDateTime::currentMSecsSinceEpoch() - askedAt.toLongLong() < kAskedActivationMs) return;
    if (window->isVisible()) refuseFocus(window);
    window->raise();
    if (window->isVisible()) askForAttention(window);
}

void refuseFocusWhileMapping(QWidget* window)
{
    if (!window || !window->windowHandle()) return;
    // Only a window about to be mapped or restored, while another program has the keyboard.
    if (QApplication::activeWindow() ||
        (window->isVisible() && !window->isMinimized() && window->windowHandle()->isExposed()))
        return;
    refuseFocus(window);
}

void beforeShowingUnasked(QWidget* window)
{
    if (!window || QApplication::activeWindow()) return;
    // The refusal goes on the native window, made now for a window never shown.
    if (!window->windowHandle()) window->winId();
    refuseFocusWhileMapping(window);
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
}

void showUnasked(QWidget* window)
{
    if (!window) return;
    beforeShowingUnasked(window);
    window->show();
    // Only for this showing: the widget hands the attribute to its native window, and never
    // takes it back there.
    window->setAttribute(Qt::WA_ShowWithoutActivating, false);
    if (QWindow* handle = window->windowHandle()) handle->setProperty("_q_showWithoutActivating", false);
}

void showInFront(QWidget* window, bool asked)
{
    if (!window) return;
    if (asked) {
        window->show();
        bringToFront(window);
        return;
    }
    showUnasked(window);
    bringToFrontUnasked(window);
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
