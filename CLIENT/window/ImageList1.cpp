/*
 * Draws the toolbar pictures and the program icon with QPainter instead of loading image files. A
 * picture is drawn anew on each request, with nothing cached, and an index without a case gives a
 * null icon. QPixmap needs the QGuiApplication to exist, so neither function may run before it
 * does.
 */
#include "window/ImageList1.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// The padlock and the bulb use fixed coordinates for this size and would not grow with it.
constexpr int kSize = 16;

QPixmap blank()
{
    QPixmap pm(kSize, kSize);
    // A new QPixmap has undefined contents, so it must be filled before anything is drawn on it.
    pm.fill(Qt::transparent);
    return pm;
}

// A rounded tile with one or two letters: plain, but each button tells itself apart.
QPixmap letterTile(const QString& letters, const QColor& ground)
{
    QPixmap pm = blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(ground.darker(150));
    p.setBrush(ground);
    // The half-pixel inset puts the one-pixel outline on pixel centres: the frame runs from 0.5 to
    // 15.5 and its stroke just stays inside the 16 pixels.
    p.drawRoundedRect(QRectF(0.5, 0.5, kSize - 1, kSize - 1), 3, 3);
    QFont f = p.font();
    // Two letters such as "Ls" need the smaller size to fit the tile's width.
    f.setPixelSize(letters.size() > 1 ? 8 : 11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, kSize, kSize), Qt::AlignCenter, letters);
    return pm;
}

QPixmap padlock(bool open)
{
    QPixmap pm = blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 2));
    p.setBrush(Qt::NoBrush);
    // The shackle; an open lock has it lifted to one side.
    const QRectF shackle = open ? QRectF(6, 1, 7, 9) : QRectF(4, 1, 8, 9);
    // Qt counts angles in sixteenths of a degree, so 180 * 16 is the upper half, starting at the
    // right end.
    p.drawArc(shackle, 0, 180 * 16);
    // The arc ends at half the shackle's height, y = 5.5, and the leg goes on to 8, just below the
    // top of the body at 7.5.
    p.drawLine(QPointF(shackle.right(), shackle.center().y()), QPointF(shackle.right(), 8));
    if (!open) p.drawLine(QPointF(shackle.left(), shackle.center().y()), QPointF(shackle.left(), 8));
    p.setPen(QColor(120, 90, 0));
    p.setBrush(QColor(220, 170, 40));
    // Drawn last, to cover the lower ends of the legs.
    p.drawRoundedRect(QRectF(2.5, 7.5, 11, 8), 1.5, 1.5);
    return pm;
}

QPixmap lightBulb()
{
    QPixmap pm = blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(160, 120, 0));
    p.setBrush(QColor(255, 230, 60));
    p.drawEllipse(QRectF(3, 1, 10, 10));
    p.setBrush(QColor(150, 150, 150));
    // Drawn after the glass, whose bottom edge at y = 11 it overlaps.
    p.drawRect(QRectF(5.5, 10.5, 5, 4));
    return pm;
}

QIcon make(int index)
{
    using namespace ImageList1;
    switch (index) {
    case Connect:
        return QIcon(letterTile("C", QColor(40, 140, 40)));
    case Disconnect:
        return QIcon(letterTile("D", QColor(170, 40, 40)));
    case Save:
        return QIcon(letterTile("S", QColor(50, 90, 170)));
    case Print:
        return QIcon(letterTile("P", QColor(90, 90, 90)));
    case Clear:
        return QIcon(letterTile("X", QColor(130, 130, 130)));
    case ListChannels:
        return QIcon(letterTile("Ls", QColor(0, 120, 140)));
    case JoinChannel:
        return QIcon(letterTile("J", QColor(0, 120, 140)));
    case HomeChannel:
        return QIcon(letterTile("H", QColor(0, 120, 140)));
    case EditMessage:
        return QIcon(letterTile("E", QColor(140, 90, 30)));
    case ShowMessage:
        return QIcon(letterTile("Mb", QColor(140, 90, 30)));
    case FindUser:
        return QIcon(letterTile("F", QColor(110, 60, 150)));
    case PageUser:
        return QIcon(letterTile("Pg", QColor(110, 60, 150)));
    case MessageUser:
        return QIcon(letterTile("M", QColor(110, 60, 150)));
    case ReplyUser:
        return QIcon(letterTile("R", QColor(110, 60, 150)));
    case ChatOptions:
        return QIcon(letterTile("O", QColor(60, 60, 120)));
    case SoundOptions:
        return QIcon(letterTile("So", QColor(60, 60, 120)));
    case ColorOptions:
        return QIcon(letterTile("Co", QColor(60, 60, 120)));
    case LockPicture:
        return QIcon(padlock(false));
    case UnlockPicture:
        return QIcon(padlock(true));
    case MessageLight:
        return QIcon(lightBulb());
    default:
        return QIcon();
    }
}

} // namespace

QIcon ImageList1::picture(int index)
{
    return make(index);
}

QIcon Program_Icon()
{
    QIcon i;
    // Each size is drawn on its own, in fractions of s, so that the icon stays sharp without
    // scaling. At 32 the bubble spans 1.92 to 30.08 across.
    for (int size : {16, 32, 48}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal s = size;
        // A speech bubble.
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(s * 0.06, s * 0.08, s * 0.88, s * 0.62), s * 0.18, s * 0.18);
        QPolygonF tail;
        tail << QPointF(s * 0.25, s * 0.66) << QPointF(s * 0.2, s * 0.94) << QPointF(s * 0.48, s * 0.68);
        bubble.addPolygon(tail);
        // The outline is at least one pixel wide: 16 / 24 is raised to 1, while 48 / 24 gives 2.
        p.setPen(QPen(QColor(20, 60, 120), qMax(1.0, s / 24)));
        p.setBrush(QColor(70, 140, 220));
        // The tail starts inside the bubble. simplified() merges the two into one outline;
        // otherwise the inner edges would show and the overlap would stay unfilled under the
        // odd-even rule.
        p.drawPath(bubble.simplified());
        QFont f = p.font();
        f.setPixelSize(int(s * 0.42));
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        // The box covers the bubble without its tail, so the letters are centred in the bubble.
        p.drawText(QRectF(0, s * 0.08, s, s * 0.62), Qt::AlignCenter, QStringLiteral("ZT"));
        // The painter must let go of the pixmap before the icon takes it.
        p.end();
        i.addPixmap(pm);
    }
    return i;
}
