/*
 * Converts between stored 32-bit colours and QColor; numbers read from text take the same
 * decoding, so a negative one can pick a colour from the application's current palette.
 */
#include "platform/WinColor.h"

#include <QApplication>
#include <QPalette>

namespace WinColor {

QColor toQColor(int32_t value)
{
    const auto v = static_cast<uint32_t>(value);
    if (v & 0x80000000u) {
        const QPalette p = QApplication::palette();
        switch (v & 0xFF) {
        case 5:
            return p.color(QPalette::Base); // window background
        case 8:
            return p.color(QPalette::Text); // window text
        case 15:
            return p.color(QPalette::Button); // button face
        case 18:
            return p.color(QPalette::ButtonText); // button text
        case 13:
            return p.color(QPalette::Highlight); // highlight
        case 14:
            return p.color(QPalette::HighlightedText); // highlighted text
        default:
            return p.color(QPalette::WindowText);
        }
    }
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

int32_t fromQColor(const QColor& c)
{
    const QColor rgb = c.toRgb();
    // Alpha is dropped and the top byte stays 0, so a system colour does not regain its index: red
    // 255, green 128 gives 0x0080FF.
    return int32_t(uint32_t(rgb.red()) | (uint32_t(rgb.green()) << 8) | (uint32_t(rgb.blue()) << 16));
}

QColor fromText(const QString& text)
{
    const QString t = text.trimmed();
    qint64 value = 0;
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        negative = t[i++] == QLatin1Char('-');
    // The limit is tested before each digit, so value stays below 2^35 and cannot overflow,
    // however long the number.
    for (; i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9') && value <= 0x7FFFFFFF; ++i)
        value = value * 10 + (t[i].unicode() - '0');
    if (value > 0x7FFFFFFF) value = 0;
    // For example, -2147483643 becomes 0x80000005: high bit set, index 5, the palette's Base.
    return toQColor(static_cast<int32_t>(negative ? -value : value));
}

} // namespace WinColor
