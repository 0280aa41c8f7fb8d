#include "platform/ModalsAbove.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace ModalsAbove {
namespace {

bool staysOnTop(const QWidget* w)
{
    return w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) ||
           (w->windowHandle() && w->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

bool anotherOnTopShown(const QWidget* modal)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [modal](const QWidget* w) {
        return w != modal && w->isVisible() && !w->isMinimized() && staysOnTop(w);
    });
}

class ShowWatch : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // The show event comes before the native window is mapped; a modal window's modality is set by then.
        if (e->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || w->windowModality() == Qt::NonModal || !w->windowHandle()) return false;
        // On the native window only: the widget's own flag stays as the program set it, and the
        // next showing decides again.
        const bool above = w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) || anotherOnTopShown(w);
        w->windowHandle()->setFlag(Qt::WindowStaysOnTopHint, above);
        return false;
    }
};

} // namespace

void install()
{
    static ShowWatch* watch = [] {
        auto* s = new ShowWatch;
        s->setParent(qApp);
        qApp->installEventFilter(s);
        return s;
    }();
    Q_UNUSED(watch);
}

} // namespace ModalsAbove
