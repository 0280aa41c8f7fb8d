/*
 * Reads fixed-position text into cells, rights flags and a build number, without shared state.
 * Short or unreadable input gives empty cells, denied rights or 0 instead of an error.
 */
#include "connection/ListRecords.h"

#include <algorithm>

namespace ListRecords {
namespace {

constexpr int kCellWidth = 16;
// Any longer number is newer than every real build.
constexpr qint64 kBuildCeiling = qint64(1) << 40;

// Position p (from 1) of the rights record grants.
bool granted(const QString& rights, int p)
{
    return rights.size() >= p && rights[p - 1] == QLatin1Char('Y');
}

} // namespace

QStringList userCells(int16_t length, const QString& data)
{
    QStringList cells;
    // A length of 40 gives cells at 0, 16 and 32; zero or less gives none.
    for (int start = 0; start < length; start += kCellWidth)
        cells << data.mid(start, kCellWidth);
    return cells;
}

Rights rightsOf(const QString& record)
{
    return {granted(record, 1), granted(record, 2), granted(record, 3), granted(record, 4), granted(record, 5)};
}

qint64 buildNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        negative = t[i++] == QLatin1Char('-');
    qint64 value = 0;
    // Capping at each digit keeps value * 10 within 64 bits however long the text is; "12b3" gives
    // 12.
    for (; i < t.size() && t[i].isDigit(); ++i)
        value = std::min<qint64>(value * 10 + t[i].digitValue(), kBuildCeiling);
    return negative ? -value : value;
}

} // namespace ListRecords
