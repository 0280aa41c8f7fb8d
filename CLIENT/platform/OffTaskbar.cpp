#include "platform/OffTaskbar.h"

#include "platform/WindowStates.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace OffTaskbar {
namespace {

// Qt may make the native window anew when it is shown (a changed stays-on-top flag does), so the
// request goes to the one that is there once shown.
void askToSkip(QWidget* window)
{
    WindowStates::ask(window, true, "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER");
}

class ShowWatch : public QObject
{
public:
    explicit ShowWatch(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // The show event comes before the native window is mapped: the message waits for it.
        if (e->type() == QEvent::Show) {
            QPointer<QWidget> window = static_cast<QWidget*>(watched);
            QMetaObject::invokeMethod(
                this,
                [window] {
                    if (window) askToSkip(window);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

void keep(QWidget* window)
{
    if (window) new ShowWatch(window);
}

} // namespace OffTaskbar
