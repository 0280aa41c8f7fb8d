#include "platform/ModalsAbove.h"

#include "platform/AppFilter.h"
#include "platform/Blocking.h"
#include "platform/KeyboardGuard.h"
#include "platform/WindowHelpers.h"
#include "platform/WindowStates.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace ModalsAbove {
namespace {

// Set on a window's native window while this watch keeps it in the top band.
const char* const kLifted = "ModalsAbove.lifted";
// Set on an on-top window from its showing until its first exposure.
const char* const kMapping = "ModalsAbove.mapping";

// On top as the program asked: the widget's own flag (the native one may be this watch's).
bool putOnTop(const QWidget* w)
{
    return w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

bool staysOnTop(const QWidget* w)
{
    return putOnTop(w) || (w->windowHandle() && w->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

bool shown(const QWidget* w)
{
    return w->isVisible() && !w->isMinimized();
}

bool anotherOnTopShown(const QWidget* window)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [window](const QWidget* w) {
        return w != window && shown(w) && staysOnTop(w);
    });
}

bool modal(const QWidget* w)
{
    return Blocking::isBox(w);
}

// A dialog the user works in (Program Options, a page): in the band only while it has the keyboard,
// so that it does not stay above other programs' windows afterwards.
bool modelessDialog(const QWidget* w)
{
    return w->windowType() == Qt::Dialog && !modal(w) && !putOnTop(w);
}

// Set on an owned window that enters the band once it is mapped.
const char* const kAloneOnMap = "ModalsAbove.aloneOnMap";

// Fluxbox keeps an owned window in its owner's layer, and moves the owner, and all else it owns,
// into the band with it, also when the window is mapped in the band.
bool ownerSharesLayer(QWidget* w)
{
    return w->windowHandle()->transientParent() &&
           WindowStates::windowManagerName(w) == QLatin1String("Fluxbox");
}

// There a window of the program enters the band on its own, owned by none as far as the window
// manager knows, and only once mapped (true until then). Qt keeps its owner (a modal window blocks
// it still); the band keeps it above.
bool aloneInBand(QWidget* w)
{
    QWindow* handle = w->windowHandle();
    if (!ownerSharesLayer(w)) return false;
    WindowStates::disown(w);
    if (handle->isExposed()) return false;
    handle->setProperty(kAloneOnMap, true);
    return true;
}

void setBand(QWidget* w, bool above)
{
    QWindow* handle = w->windowHandle();
    if (!handle) return;
    if (above && !modelessDialog(w) && aloneInBand(w)) above = false;
    // On the native window only: the widget's own flag stays as the program set it, and the next
    // showing decides again. Changing it there sets the window manager's state without a new window.
    if (handle->flags().testFlag(Qt::WindowStaysOnTopHint) != above) handle->setFlag(Qt::WindowStaysOnTopHint, above);
    handle->setProperty(kLifted, above && !putOnTop(w));
}

// Into the band anew, at its top: openbox leaves a window already in the band under one mapped over
// it when the program raises it, but puts a window that enters the band above the others there.
void intoBandOnTop(QWidget* w)
{
    if (w->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint)) setBand(w, false);
    setBand(w, true);
    // An unasked raise may not take the keyboard with it (xfwm4 gives it to what it raises).
    WindowHelpers::raiseKeepingTheKeyboard(w);
    // Where it raised nothing, the change of band is the program's own request still.
    KeyboardGuard::requested();
}

// An on-top window of the program has just been mapped or put on top: the window manager put it above
// the modal windows already open (a broadcast's box when a sticky message comes). They, and the dialog being
// worked in, join the band and come above it again, the innermost modal window last.
void liftOverOnTop()
{
    QWidget* innermost = Blocking::innermost();
    QWidget* active = QApplication::activeWindow();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (!shown(w) || putOnTop(w) || w == innermost || !w->windowHandle()) continue;
        if (!modal(w) && !(w == active && modelessDialog(w))) continue;
        intoBandOnTop(w);
    }
    if (innermost && shown(innermost) && !putOnTop(innermost) && innermost->windowHandle()) intoBandOnTop(innermost);
}

// Set on an on-top window owned by another window of the program while a modal window is open.
const char* const kSteppedDown = "ModalsAbove.steppedDown";

// An on-top window owned by another of the program's windows (the find dialog, owned by the main
// window) leaves the top band while a modal window is open there: openbox raises it with its owner
// when the user activates that one, over the box that blocks it, and takes no raise of the box back
// over it then. Blocked by the modal window meanwhile, it has nothing to offer.
// Only one that the window manager has on top: fluxbox keeps an owned window in its owner's layer,
// whatever state it is mapped with, and moves the owner with it when it is put on top later. Stepped
// back up, it would leave the main window on top of every other program's window.
void stepDownOwned(const QWidget* modalWindow)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        QWindow* handle = w->windowHandle();
        if (w == modalWindow || !handle || !shown(w) || !putOnTop(w) || modal(w) || !handle->transientParent()) continue;
        if (!handle->property(kSteppedDown).toBool() && !WindowStates::has(w, "_NET_WM_STATE_ABOVE"))
            continue;
        // There it is in the band on its own, below a modal window mapped after it.
        if (ownerSharesLayer(w)) continue;
        if (handle->flags().testFlag(Qt::WindowStaysOnTopHint)) handle->setFlag(Qt::WindowStaysOnTopHint, false);
        handle->setProperty(kSteppedDown, true);
    }
}

// Once no modal window is open, back in the band the program put them in.
void stepUpOwned()
{
    if (Blocking::innermost()) return;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        QWindow* handle = w->windowHandle();
        if (!handle || !handle->property(kSteppedDown).toBool()) continue;
        handle->setProperty(kSteppedDown, false);
        if (putOnTop(w)) handle->setFlag(Qt::WindowStaysOnTopHint, true);
    }
}

// An on-top window about to be mapped, or put on top on the screen: the modal windows come above it
// at its exposure.
void mappingOnTop(QWidget* w)
{
    w->windowHandle()->setProperty(kMapping, true);
    aloneInBand(w);
}

// The window manager stacks on its own time: under load openbox raises a window mapped over a
// modal window after the program has put the modal window back on top. While the innermost modal
// window is in the top band, each change of the stacking order that leaves another window of the
// program above it puts it at the top of the band again; within the band it passes no other
// program's window.
class StackingWatch
{
public:
    static void install()
    {
        // One for the process, as long as it runs.
        static StackingWatch* const watch = new StackingWatch;
        Q_UNUSED(watch);
    }

private:
    StackingWatch()
    {
        WindowStates::onEachRestack(qApp, [this] { keepModalOnTop(); });
    }

    void keepModalOnTop()
    {
        QWidget* modalWindow = Blocking::innermost();
        if (modalWindow != watched_) {
            watched_ = modalWindow;
            lifts_ = 0;
        }
        // A window manager that keeps one of ours above it whatever it is asked is not asked forever.
        if (!modalWindow || !shown(modalWindow) || !modalWindow->windowHandle() || lifts_ >= kMostLifts ||
            !modalWindow->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint) || putOnTop(modalWindow))
            return;
        if (!WindowStates::anyStacked(modalWindow, true, [](const QWidget* w) { return shown(w); })) return;
        ++lifts_;
        intoBandOnTop(modalWindow);
    }

    static constexpr int kMostLifts = 10;
    QPointer<QWidget> watched_;
    int lifts_ = 0;
};

class ShowWatch : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (!w->isWindow() || !w->windowHandle()) return false;
            switch (e->type()) {
            case QEvent::Show:
                // The show event comes before the native window is mapped; a box's blocking has begun
                // by then.
                if (putOnTop(w) && !modal(w)) {
                    mappingOnTop(w);
                } else if (modal(w)) {
                    setBand(w, putOnTop(w) || anotherOnTopShown(w));
                    stepDownOwned(w);
                }
                break;
            case QEvent::WindowActivate:
                if (modelessDialog(w) && anotherOnTopShown(w)) {
                    setBand(w, true);
                    WindowHelpers::raiseKeepingTheKeyboard(w);
                }
                break;
            case QEvent::Hide:
                // After the modal loop has let go of it.
                if (modal(w)) QTimer::singleShot(0, qApp, stepUpOwned);
                [[fallthrough]];
            case QEvent::WindowDeactivate:
                // Back to the band the program asked for once the user works elsewhere.
                if (modelessDialog(w) && w->windowHandle()->property(kLifted).toBool()) setBand(w, false);
                break;
            default:
                break;
            }
            return false;
        }
        if (e->type() == QEvent::Expose) {
            auto* handle = qobject_cast<QWindow*>(watched);
            if (handle && handle->isExposed() && handle->property(kAloneOnMap).toBool()) {
                handle->setProperty(kAloneOnMap, false);
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->windowHandle() == handle && shown(w)) intoBandOnTop(w);
            }
            if (handle && handle->isExposed() && handle->property(kMapping).toBool()) {
                handle->setProperty(kMapping, false);
                liftOverOnTop();
            }
        }
        return false;
    }
};

} // namespace

void putOnTopWhileShown(QWidget* window)
{
    if (!window || !window->isVisible() || !window->windowHandle() || !putOnTop(window) || modal(window)) return;
    if (!window->windowHandle()->isExposed()) {
        mappingOnTop(window);
        return;
    }
    aloneInBand(window);
    liftOverOnTop();
}

void install()
{
    installAppFilterOnce<ShowWatch>();
    StackingWatch::install();
}

} // namespace ModalsAbove
