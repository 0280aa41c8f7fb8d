#include "platform/SizingEdges.h"

#include "platform/WindowStates.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>

namespace SizingEdges {

Qt::Edges edgesAt(const QSize& size, const QPoint& at)
{
    Qt::Edges edges;
    if (!QRect(QPoint(0, 0), size).contains(at)) return edges;
    if (at.x() < kWidth) edges |= Qt::LeftEdge;
    if (at.x() >= size.width() - kWidth) edges |= Qt::RightEdge;
    if (at.y() < kWidth) edges |= Qt::TopEdge;
    if (at.y() >= size.height() - kWidth) edges |= Qt::BottomEdge;
    return edges;
}

QRect resized(const QRect& start, Qt::Edges edges, const QPoint& moved, const QSize& minimum)
{
    int left = start.left(), top = start.top(), right = start.right(), bottom = start.bottom();
    // The edge moved stops where the window would get smaller than the minimum.
    if (edges & Qt::LeftEdge) left = std::min(left + moved.x(), right + 1 - minimum.width());
    if (edges & Qt::RightEdge) right = std::max(right + moved.x(), left - 1 + minimum.width());
    if (edges & Qt::TopEdge) top = std::min(top + moved.y(), bottom + 1 - minimum.height());
    if (edges & Qt::BottomEdge) bottom = std::max(bottom + moved.y(), top - 1 + minimum.height());
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

Qt::CursorShape shapeFor(Qt::Edges edges)
{
    const bool across = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool along = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (across && along) {
        // Top left and bottom right lie on one diagonal, top right and bottom left on the other.
        const bool topLeftToBottomRight = bool(edges & Qt::LeftEdge) == bool(edges & Qt::TopEdge);
        return topLeftToBottomRight ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    if (across) return Qt::SizeHorCursor;
    if (along) return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

namespace {

// One for each window kept, for its life: sees the mouse events of every widget inside it.
class Watch : public QObject
{
public:
    explicit Watch(QWidget* window) : QObject(window), window_(window)
    {
        setObjectName(QStringLiteral("SizingEdges.watch"));
        qApp->installEventFilter(this);
    }
    ~Watch() override { showShape(false); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            // The pointer gone from the window, or the window from under it.
            if (watched == window_ && (!sizing_ || e->type() == QEvent::Hide)) {
                sizing_ = false;
                showShape(false);
            }
            return false;
        default:
            return false;
        }
        if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != window_) return false;
        return mouse(static_cast<QMouseEvent*>(e));
    }

private:
    bool mouse(QMouseEvent* e)
    {
        const QPoint global = e->globalPosition().toPoint();
        // A release the window never saw (another grab took the pointer) ends the sizing too.
        if (sizing_ && e->type() == QEvent::MouseMove && !(e->buttons() & Qt::LeftButton)) sizing_ = false;
        if (sizing_) {
            if (e->type() == QEvent::MouseButtonRelease && e->button() == Qt::LeftButton) sizing_ = false;
            const QSize minimum = window_->minimumSize().expandedTo(QSize(4 * kWidth, 4 * kWidth));
            window_->setGeometry(resized(start_, edges_, global - pressedAt_, minimum));
            return true;
        }
        const Qt::Edges edges = edgesAt(window_->size(), window_->mapFromGlobal(global));
        // Read only over an edge: the window manager may change its mind with the window's type.
        const bool own = edges && !WindowStates::allows(window_, "_NET_WM_ACTION_RESIZE").value_or(true);
        if (e->type() == QEvent::MouseButtonPress && e->button() == Qt::LeftButton && own) {
            sizing_ = true;
            edges_ = edges;
            start_ = window_->geometry();
            pressedAt_ = global;
            return true;
        }
        if (e->type() == QEvent::MouseMove && e->buttons() == Qt::NoButton) showShape(own, edges);
        return false;
    }

    void showShape(bool shown, Qt::Edges edges = {})
    {
        if (shown && shape_ == shapeFor(edges)) return;
        if (shape_ != Qt::ArrowCursor) QGuiApplication::restoreOverrideCursor();
        shape_ = shown ? shapeFor(edges) : Qt::ArrowCursor;
        if (shape_ != Qt::ArrowCursor) QGuiApplication::setOverrideCursor(shape_);
    }

    QPointer<QWidget> window_;
    bool sizing_ = false;
    Qt::Edges edges_;
    QRect start_;
    QPoint pressedAt_;
    Qt::CursorShape shape_ = Qt::ArrowCursor;
};

} // namespace

void keep(QWidget* window)
{
    if (!window || window->findChild<Watch*>(QStringLiteral("SizingEdges.watch"), Qt::FindDirectChildrenOnly))
        return;
    new Watch(window);
    // The pointer's shape follows it over the edges, buttons up too.
    window->setMouseTracking(true);
    for (QWidget* inside : window->findChildren<QWidget*>())
        inside->setMouseTracking(true);
}

} // namespace SizingEdges
