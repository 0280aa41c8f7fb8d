#pragma once
// Colours as the client stores them: a 32-bit value with red in the lowest byte,
// or a system colour (high bit set, the index in the low byte).

#include <QColor>
#include <cstdint>

namespace WinColor {
QColor toQColor(int32_t value);
int32_t fromQColor(const QColor& c);
} // namespace WinColor
