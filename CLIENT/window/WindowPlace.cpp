#include "window/WindowPlace.h"

#include "platform/Platform.h"
#include "platform/Screen.h"
#include "platform/WindowHelpers.h"

#include <QScreen>
#include <QWidget>

void WindowPlace::move(QWidget* w, int32_t left, int32_t top)
{
    if (!w) return;
    placedPos_ = QPoint(Screen::toPixelsX(left), Screen::toPixelsY(top));
    w->move(placedPos_);
    left_ = left;
    top_ = top;
}

void WindowPlace::resize(QWidget* w, int32_t width, int32_t height)
{
    if (!w) return;
    w->resize(Screen::toPixelsX(width), Screen::toPixelsY(height));
    width_ = width;
    height_ = height;
    placedSize_ = w->size();
}

void WindowPlace::place(QWidget* w, int32_t left, int32_t top, int32_t width, int32_t height)
{
    move(w, left, top);
    resize(w, width, height);
}

void WindowPlace::keepInsideScreen(QWidget* w, const QWidget* framed)
{
    if (!w) return;
    fitScreen(w, framed);
    // Before the window manager frames it the frame is a guess: a window brought to the edge
    // could still hang over it by its frame. Check again once the frame is known.
    if (w->frameGeometry().size() == w->size()) WindowHelpers::onceFramed(w, [w] { fitScreen(w, nullptr); });
}

void WindowPlace::fitScreen(QWidget* w, const QWidget* framed)
{
    const QPoint at = WindowHelpers::framePosition(w);
    QSize outer = WindowHelpers::frameSize(w, framed);
    const QScreen* screen = WindowHelpers::screenFor(QRect(at, outer), w);
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    if (area.isEmpty()) return;
    const QSize fitting = outer.boundedTo(area.size());
    if (fitting != outer) {
        // The frame stays what it is: only the window's own size gives way.
        w->resize(w->size() - (outer - fitting));
        outer = WindowHelpers::frameSize(w, framed);
    }
    const QPoint inside = WindowHelpers::insideArea(QRect(at, outer), area);
    if (inside != at) w->move(inside);
}

void WindowPlace::read(const QWidget* w, int32_t& left, int32_t& top, int32_t& width, int32_t& height) const
{
    if (!w) return;
    const QSize size = w->size();
    // Where the place cannot be read (Wayland says 0,0 of every window) the saved one stays.
    if (Platform::readsWindowPlaces()) {
        const QPoint pos = WindowHelpers::framePosition(w);
        left = pos.x() == placedPos_.x() ? left_ : Screen::toTwipsX(pos.x());
        top = pos.y() == placedPos_.y() ? top_ : Screen::toTwipsY(pos.y());
    }
    width = size.width() == placedSize_.width() ? width_ : Screen::toTwipsX(size.width());
    height = size.height() == placedSize_.height() ? height_ : Screen::toTwipsY(size.height());
}
