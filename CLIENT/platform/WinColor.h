#pragma once
// Colours as the client stores them: a 32-bit value with red in the lowest byte,
// or a system colour (high bit set, the index in the low byte).

#include <QColor>
#include <QString>
#include <cstdint>

namespace WinColor {
QColor toQColor(int32_t value);
int32_t fromQColor(const QColor& c);
// The colour a colour text holds: its leading number (blanks trimmed, a sign, ASCII digits),
// read as far as it goes; no number, or one past 32 bits, reads as 0 (black).
QColor fromText(const QString& text);
} // namespace WinColor
