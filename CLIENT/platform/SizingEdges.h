#pragma once
// Lets the user size a window by its own edges where the window manager gives its frame no sizing
// border: kwin lets the user resize no toolbar window (its allowed actions lack
// _NET_WM_ACTION_RESIZE), and the preview is one there so that its frame has no minimise or maximise
// button. A left press within a few pixels of an edge or a corner sizes the window as a border would,
// the pointer taking the sizing shape over it; where the window manager lets the user resize, its
// own border does that, and the window's edges are the window's.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

class QWidget;

namespace SizingEdges {
// How far in from the window's edges a press sizes it.
constexpr int kWidth = 4;

// Watches the window and the widgets inside it for as long as it lasts.
void keep(QWidget* window);

// The edges of a window of `size` that a point inside it (window coordinates) lies on; none inside.
Qt::Edges edgesAt(const QSize& size, const QPoint& at);
// The window's geometry once the pointer has moved by `moved` since the press on `edges`, the
// opposite edges staying where they were, never smaller than `minimum`.
QRect resized(const QRect& start, Qt::Edges edges, const QPoint& moved, const QSize& minimum);
// The pointer's shape over those edges.
Qt::CursorShape shapeFor(Qt::Edges edges);
} // namespace SizingEdges
