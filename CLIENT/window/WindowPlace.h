#pragma once
// A window's place and size in twips, as the client keeps them in its settings.
// Pixels are coarser than twips: reading back a window that has not moved or been
// resized since it was placed gives the very twips it was placed with, so that a
// save writes back what was read. Left and top are the frame's place; width and
// height the window's own size (the same on placing and reading, so a saved size
// never grows by the window manager's frame from one run to the next).

#include <QPoint>
#include <QSize>
#include <cstdint>

class QWidget;

class WindowPlace
{
public:
    void move(QWidget* w, int32_t left, int32_t top);
    void resize(QWidget* w, int32_t width, int32_t height);
    void place(QWidget* w, int32_t left, int32_t top, int32_t width, int32_t height);
    // Brings a placed window inside the available area of its screen (a saved place may
    // come from a larger screen): shrunk only where it is larger than that area, moved in
    // only across the edges it crosses. `framed`: a window already shown, whose frame this
    // one gets when it has none yet; once the window manager frames it, it is checked again
    // with its real frame. A window that fits where it is keeps its twips.
    void keepInsideScreen(QWidget* w, const QWidget* framed = nullptr);

    // Left and top stay as they are where the platform cannot tell a window's place.
    void read(const QWidget* w, int32_t& left, int32_t& top, int32_t& width, int32_t& height) const;

private:
    static void fitScreen(QWidget* w, const QWidget* framed);
    // What was last asked for, and the pixels it gave.
    int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    QPoint placedPos_{INT32_MIN, INT32_MIN};
    QSize placedSize_{-1, -1};
};
