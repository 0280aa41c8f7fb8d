#include "platform/UnaskedWait.h"

#include "platform/AppFilter.h"
#include "platform/KeyboardGuard.h"
#include "platform/Platform.h"
#include "platform/WindowHelpers.h"
#include "platform/WindowManagerQuirks.h"
#include "platform/WindowStates.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace UnaskedWait {
namespace {

using Windows = std::vector<QPointer<QWidget>>;

// Oldest first.
Windows& waitingWindows()
{
    static Windows windows;
    return windows;
}

Windows& urgentWindows()
{
    static Windows windows;
    return windows;
}

QPointer<QWidget>& attentionWindow()
{
    static QPointer<QWidget> window;
    return window;
}

void forget(Windows& windows, const QWidget* window)
{
    windows.erase(std::remove_if(windows.begin(), windows.end(),
                                 [window](const QPointer<QWidget>& w) { return w.isNull() || w == window; }),
                  windows.end());
}

bool contains(const Windows& windows, const QWidget* window)
{
    return window && std::find(windows.begin(), windows.end(), window) != windows.end();
}

// A waiting window hidden before it came up (code closed it, its box ended) waits no more: it does
// not come up later.
class HiddenWhileWaiting : public QObject
{
public:
    explicit HiddenWhileWaiting(QWidget* window) : QObject(window) { window->installEventFilter(this); }

    static void unwatch(QWidget* window)
    {
        // Not findChildren: without a meta-object of its own it would take every child for one.
        for (QObject* child : window->children())
            if (auto* watch = dynamic_cast<HiddenWhileWaiting*>(child)) {
                window->removeEventFilter(watch);
                watch->deleteLater();
            }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* window = static_cast<QWidget*>(watched);
        // A minimised window gets a hide event too, but stays visible.
        if (e->type() == QEvent::Hide && !window->isVisible()) {
            unwatch(window);
            forget(waitingWindows(), window);
            window->setAttribute(Qt::WA_DontShowOnScreen, false);
        }
        return false;
    }
};

// While a waiting window is hidden to be shown again on the screen, no watch of the program sees the
// hide: to them it stays shown (a box's loop would end, and its blocking). The application's filter
// installed last comes first.
class HideUnseen : public QObject
{
public:
    explicit HideUnseen(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~HideUnseen() override { qApp->removeEventFilter(this); }
    HideUnseen(const HideUnseen&) = delete;
    HideUnseen& operator=(const HideUnseen&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        return watched == window_ && (e->type() == QEvent::Hide || e->type() == QEvent::HideToParent);
    }

private:
    QWidget* window_;
};

void bringUp(QWidget* window)
{
    HiddenWhileWaiting::unwatch(window);
    // Qt maps a window only as it is shown: one shown off the screen is shown again.
    {
        const HideUnseen unseen(window);
        window->hide();
    }
    window->setAttribute(Qt::WA_DontShowOnScreen, false);
    window->show();
}

void clearUrgency()
{
    Windows urgent;
    urgent.swap(urgentWindows());
    for (const QPointer<QWidget>& w : urgent)
        if (w) WindowStates::setUrgent(w, false);
}

// The user comes to the program as a window of it is activated: once the activation is taken in, the
// waiting windows come up, unless the user has left again meanwhile.
class Activations : public QObject
{
public:
    static void watch() { installAppFilterOnce<Activations>(); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::WindowActivate || !watched->isWidgetType() ||
            !static_cast<QWidget*>(watched)->isWindow())
            return false;
        clearUrgency();
        if (!waitingWindows().empty())
            QMetaObject::invokeMethod(
                this,
                [] {
                    if (!KeyboardGuard::elsewhere()) userCame();
                },
                Qt::QueuedConnection);
        return false;
    }
};

void askForAttention()
{
    QWidget* window = attentionWindow();
    if (!window || !window->isVisible() || waiting(window)) return;
    WindowHelpers::askForAttention(window);
}

} // namespace

bool holdBack(QWidget* window)
{
    if (!window || !Platform::unaskedMustWait(window)) return false;
    if (waiting(window)) return true;
    // Qt does not map a window that is not to be shown on the screen: shown to the program only.
    window->setAttribute(Qt::WA_DontShowOnScreen, true);
    waitingWindows().push_back(window);
    new HiddenWhileWaiting(window);
    Activations::watch();
    askForAttention();
    return true;
}

bool waiting(const QWidget* window)
{
    return contains(waitingWindows(), window);
}

void userCame()
{
    Windows up;
    up.swap(waitingWindows());
    for (const QPointer<QWidget>& w : up)
        if (w && w->isVisible() && w->testAttribute(Qt::WA_DontShowOnScreen)) bringUp(w);
}

void setAttentionWindow(QWidget* window)
{
    attentionWindow() = window;
}

void urgentUntilActivated(QWidget* window)
{
    if (!window || window->isActiveWindow() || !WindowManagerQuirks::ofRunning(window).focusesEveryWindow)
        return;
    if (!WindowStates::setUrgent(window, true)) return;
    if (!contains(urgentWindows(), window)) urgentWindows().push_back(window);
    Activations::watch();
}

} // namespace UnaskedWait
