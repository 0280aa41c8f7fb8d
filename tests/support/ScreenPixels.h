#pragma once
// What a widget shows against what it draws: a scroll moves the pixels it had drawn rather than
// drawing them again, so a view that moved its content without repainting shows stale pixels
// that a fresh drawing of the same place does not.

#include <QImage>
#include <QScreen>
#include <QWidget>
#include <QWindow>

// The widget's pixels as last painted in its window, as the screen holds them.
inline QImage onScreen(const QWidget* widget)
{
    const QWidget* window = widget->window();
    const QImage whole = window->windowHandle()->screen()->grabWindow(window->winId()).toImage();
    return whole.copy(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()))
        .convertToFormat(QImage::Format_RGB32);
}

// The same place drawn anew, from nothing the screen holds.
inline QImage drawnAfresh(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
