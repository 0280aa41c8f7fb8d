/*
 * Converts between twips and pixels of the primary screen, and places and measures widgets in
 * twips. Each conversion asks for the screen's logical dpi anew, across and down separately, so
 * nothing is cached here but the font height set for tests. Placing takes a window's frame off the
 * size given and reading adds it back, so the two agree up to rounding.
 */
#include "platform/Screen.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace {

int g_fontHeightForTest = -1;

QScreen* screen()
{
    return QGuiApplication::primaryScreen();
}

double perPixel(double dpi)
{
    // 144 dpi gives 10 twips a pixel; a dpi of zero or less falls back to 15, so callers never
    // divide by zero.
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

// Frame minus client size: known once the window manager has framed the window.
QSize frameExtra(const QWidget* w)
{
    if (!w->isWindow()) return {0, 0};
    const QSize extra = w->frameGeometry().size() - w->size();
    return {std::max(0, extra.width()), std::max(0, extra.height())};
}

} // namespace

namespace Screen {

double twipsPerPixelX()
{
    return perPixel(screen() ? screen()->logicalDotsPerInchX() : 96.0);
}

double twipsPerPixelY()
{
    return perPixel(screen() ? screen()->logicalDotsPerInchY() : 96.0);
}

int toPixelsX(int twips)
{
    // Rounds to the nearest pixel, so a round trip may shift: at 15 twips a pixel, 100 becomes 7
    // pixels, which reads back as 105.
    return int(std::lround(twips / twipsPerPixelX()));
}

int toPixelsY(int twips)
{
    return int(std::lround(twips / twipsPerPixelY()));
}

int toTwipsX(int pixels)
{
    return int(std::lround(pixels * twipsPerPixelX()));
}

int toTwipsY(int pixels)
{
    return int(std::lround(pixels * twipsPerPixelY()));
}

int widthTwips()
{
    return screen() ? toTwipsX(screen()->geometry().width()) : 0;
}

int heightTwips()
{
    return screen() ? toTwipsY(screen()->geometry().height()) : 0;
}

int systemFontHeight()
{
    // Checked before the screen, so a test height, 0 included, holds without one.
    if (g_fontHeightForTest >= 0) return g_fontHeightForTest;
    if (!screen()) return 0;
    return QFontMetrics(QApplication::font()).height();
}

void setSystemFontHeightForTest(int pixels)
{
    g_fontHeightForTest = pixels;
}

void placeTwips(QWidget* w, int left, int top, int width, int height)
{
    if (!w) return;
    const QSize extra = frameExtra(w);
    // resize() takes the size without the frame: 320 pixels with 8 of frame leave 312.
    const int wpx = std::max(0, toPixelsX(width) - extra.width());
    const int hpx = std::max(0, toPixelsY(height) - extra.height());
    if (w->isWindow()) {
        w->move(toPixelsX(left), toPixelsY(top)); // move() places the frame
        w->resize(wpx, hpx);
    } else {
        w->setGeometry(toPixelsX(left), toPixelsY(top), wpx, hpx);
    }
}

int leftTwips(const QWidget* w)
{
    return w ? toTwipsX(w->isWindow() ? w->frameGeometry().x() : w->x()) : 0;
}

int topTwips(const QWidget* w)
{
    return w ? toTwipsY(w->isWindow() ? w->frameGeometry().y() : w->y()) : 0;
}

int widthTwips(const QWidget* w)
{
    return w ? toTwipsX(w->width() + frameExtra(w).width()) : 0;
}

int heightTwips(const QWidget* w)
{
    return w ? toTwipsY(w->height() + frameExtra(w).height()) : 0;
}

void placeChildTwips(QWidget* w, int left, int top, int width, int height)
{
    if (w) w->setGeometry(px(left), py(top), px(width), py(height));
}

} // namespace Screen
