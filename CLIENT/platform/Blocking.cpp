#include "platform/Blocking.h"

#include "platform/AppFilter.h"
#include "platform/KeyboardGuard.h"
#include "platform/UserInput.h"
#include "platform/WindowHelpers.h"
#include "platform/WindowManagerQuirks.h"
#include "platform/WindowStates.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace Blocking {
namespace {

struct Box
{
    QPointer<QWidget> box;
    QList<QPointer<QWidget>> blocks;
};

// The open boxes, oldest first.
std::vector<Box>& boxes()
{
    static std::vector<Box> open;
    return open;
}

void forget(const QWidget* box)
{
    auto& open = boxes();
    open.erase(std::remove_if(open.begin(), open.end(),
                              [box](const Box& b) { return b.box.isNull() || b.box == box; }),
               open.end());
}

// A window that nothing blocks, as Qt leaves them: menus, tooltips, the desktop.
bool neverBlocked(const QWidget* w)
{
    const Qt::WindowType type = w->windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop;
}

QList<QPointer<QWidget>> visibleWindowsBut(const QWidget* box)
{
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != box && w->isVisible() && !neverBlocked(w)) windows << w;
    return windows;
}

// The innermost box that blocks the window directly.
QWidget* directBlocker(const QWidget* window)
{
    const auto& open = boxes();
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if (it->box && it->blocks.contains(window)) return it->box;
    return nullptr;
}

// The top-level widget a receiver of the window system's events belongs to.
QWidget* topLevelOf(QObject* receiver)
{
    if (receiver->isWidgetType()) return static_cast<QWidget*>(receiver)->window();
    auto* window = qobject_cast<QWindow*>(receiver);
    if (!window) return nullptr;
    while (window->parent())
        window = window->parent();
    for (const Box& b : boxes())
        for (const QPointer<QWidget>& w : b.blocks)
            if (w && w->windowHandle() == window) return w;
    return nullptr;
}

// Input that a blocked window does not get from the window system.
bool eaten(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

// Input with which the user goes to a window: the box that blocks it is brought forward instead. A
// press of the left, middle or right button, as the keyboard guard counts one (a wheel's notch comes
// as a wheel event), not into a window that never takes the keyboard (the preview): the user stays
// where they are.
bool goesToTheWindow(const QEvent* e, const QWidget* window)
{
    if (window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)) return false;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
        return static_cast<const QMouseEvent*>(e)->button() &
               (Qt::LeftButton | Qt::MiddleButton | Qt::RightButton);
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        return true;
    default:
        return false;
    }
}

// A shortcut (a menu's accelerator, an action's key) of a blocked window, or any while a blocked
// window is active.
bool blockedShortcut(QObject* receiver)
{
    if (const QWidget* active = QApplication::activeWindow(); active && blockerOf(active)) return true;
    QList<QObject*> owners;
    if (auto* action = qobject_cast<QAction*>(receiver))
        owners = action->associatedObjects();
    else if (auto* shortcut = qobject_cast<QShortcut*>(receiver))
        owners << shortcut->parent();
    else
        owners << receiver;
    QList<QWidget*> windows;
    for (QObject* o : owners)
        if (o && o->isWidgetType()) windows << static_cast<QWidget*>(o)->window();
    return !windows.isEmpty() &&
           std::all_of(windows.begin(), windows.end(), [](const QWidget* w) { return blockerOf(w); });
}

void bringBlockerForward(const QWidget* window)
{
    if (QWidget* blocker = blockerOf(window)) WindowHelpers::bringToFront(blocker);
}

// A window that the user's input opened while a box is open (the private chat a box's Yes opens),
// from its show until it is first active: its activation is on its way.
QPointer<QWidget>& openedByTheUser()
{
    static QPointer<QWidget> window;
    return window;
}

void noteShown(QObject* receiver)
{
    if (!receiver->isWidgetType() || !UserInput::handling()) return;
    auto* w = static_cast<QWidget*>(receiver);
    // Only one whose activation is on its way: not one shown minimised, nor one that never takes the
    // keyboard (the preview), which would keep every blocked window's activation from its box.
    if (w->isWindow() && !neverBlocked(w) && !isBox(w) && !blockerOf(w) && !w->isMinimized() &&
        !w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
        openedByTheUser() = w;
}

class Filter : public QObject
{
protected:
    bool eventFilter(QObject* receiver, QEvent* e) override
    {
        if (boxes().empty()) return false;
        if (e->type() == QEvent::Shortcut) return blockedShortcut(receiver);
        if (e->type() == QEvent::Show && !e->spontaneous()) {
            noteShown(receiver);
            return false;
        }
        if (e->type() == QEvent::WindowActivate) {
            if (receiver == openedByTheUser()) openedByTheUser() = nullptr;
            activated(receiver);
            return false;
        }
        // Only the window system's: code that sends a window an event goes through. A close from code
        // reaches the native window as the window system's too, and its widget as code's.
        if (!e->spontaneous() || !eaten(e->type())) return false;
        if (e->type() == QEvent::Close && !receiver->isWidgetType()) return false;
        QWidget* top = topLevelOf(receiver);
        if (!top || !blockerOf(top)) return false;
        if (goesToTheWindow(e, top)) bringBlockerForward(top);
        e->ignore();
        return true;
    }

private:
    // The window manager gave a blocked window the keyboard (the user went to it, or it fell to it
    // as another window closed): it goes on, unless another window has it by then.
    static void activated(QObject* receiver)
    {
        if (!receiver->isWidgetType()) return;
        auto* w = static_cast<QWidget*>(receiver);
        if (!w->isWindow() || !blockerOf(w)) return;
        QMetaObject::invokeMethod(
            w,
            [window = QPointer<QWidget>(w)] {
                if (!window || !window->isActiveWindow()) return;
                if (QWidget* taker = takesTheKeyboardOf(window)) {
                    // Where the window manager would take back the keyboard given to the box at once
                    // and leave it under the window, taking the keys meanwhile unseen, it maps the
                    // box again, as a new window, which it raises with the keyboard.
                    // Only a box on the screen: one still waiting for the user comes up of itself.
                    if (isBox(taker) && taker->windowHandle() && taker->windowHandle()->isExposed() &&
                        !taker->isMinimized() && WindowManagerQuirks::ofRunning(taker).focusesOnlyWhatItMaps) {
                        WindowStates::mapAgain(taker);
                        return;
                    }
                    WindowHelpers::bringToFront(taker);
                    KeyboardGuard::passOn(taker);
                }
            },
            Qt::QueuedConnection);
    }
};

void installFilter()
{
    installAppFilterOnce<Filter>();
}

// Ends the box's blocking once it is hidden, after the application's filters have seen the hide
// (the stacking of the boxes reads it as a box's).
class EndWhenHidden : public QObject
{
public:
    explicit EndWhenHidden(QWidget* box) : QObject(box) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* box = static_cast<QWidget*>(watched);
        // A minimised window gets a hide event too, but stays visible.
        if (e->type() == QEvent::Hide && !box->isVisible()) {
            forget(box);
            box->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};

} // namespace

void begin(QWidget* box, QWidget* only)
{
    if (!box) return;
    installFilter();
    forget(box);
    // Not findChildren: without a meta-object of its own it would take every child for one.
    for (QObject* child : box->children())
        if (auto* old = dynamic_cast<EndWhenHidden*>(child)) {
            box->removeEventFilter(old);
            old->deleteLater();
        }
    QList<QPointer<QWidget>> blocks;
    if (only)
        blocks << only;
    else
        blocks = visibleWindowsBut(box);
    boxes().push_back({box, blocks});
    new EndWhenHidden(box);
}

bool isBox(const QWidget* window)
{
    const auto& open = boxes();
    return window &&
           std::any_of(open.begin(), open.end(), [window](const Box& b) { return b.box == window; });
}

QWidget* blockerOf(const QWidget* window)
{
    if (!window) return nullptr;
    QWidget* blocker = directBlocker(window);
    // A box blocked in its turn (a window that a box over a window names, itself a box) passes it on.
    for (int depth = 0; blocker && depth < 16; ++depth) {
        QWidget* outer = directBlocker(blocker);
        if (!outer || outer == window) break;
        blocker = outer;
    }
    return blocker;
}

QWindow* blockerOf(const QWindow* window)
{
    if (!window) return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window) {
            QWidget* blocker = blockerOf(w);
            return blocker ? blocker->windowHandle() : nullptr;
        }
    return nullptr;
}

QWidget* takesTheKeyboardOf(const QWidget* window)
{
    QWidget* blocker = blockerOf(window);
    if (!blocker) return nullptr;
    if (QWidget* opened = openedByTheUser(); opened && opened->isVisible() && !blockerOf(opened))
        return opened;
    return blocker;
}

QWidget* innermost()
{
    const auto& open = boxes();
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if (it->box) return it->box;
    return nullptr;
}

} // namespace Blocking
