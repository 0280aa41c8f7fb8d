#pragma once
// Twips (1440 an inch: 15 a pixel at 96 dpi, from the screen's logical dpi), the
// screen's size in twips, the system font's height, and placing widgets from twips.

#include <QRect>

class QWidget;

namespace Screen {
double twipsPerPixelX();
double twipsPerPixelY();
int toPixelsX(int twips);
int toPixelsY(int twips);
int toTwipsX(int pixels);
int toTwipsY(int pixels);

int widthTwips();
int heightTwips();

// Height in pixels of the system (application) font; 0 without a screen.
int systemFontHeight();
void setSystemFontHeightForTest(int pixels); // negative: back to the real font

// Places a widget from twips. For a window left/top are its frame's place and
// width/height its outer size (as the client keeps them); for a child its geometry.
void placeTwips(QWidget* w, int left, int top, int width, int height);
// Short forms for laying out controls from the twips the designs give.
inline int px(int twips) { return toPixelsX(twips); }
inline int py(int twips) { return toPixelsY(twips); }
// A child control's geometry (not a window's outer frame), in twips.
void placeChildTwips(QWidget* w, int left, int top, int width, int height);
// The same four values read back in twips.
int leftTwips(const QWidget* w);
int topTwips(const QWidget* w);
int widthTwips(const QWidget* w);
int heightTwips(const QWidget* w);
} // namespace Screen
