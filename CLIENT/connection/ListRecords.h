#pragma once
// The data of the datagrams with handlers of their own: a tab's user cells, the rights record
// and the build number. Pure functions on text.

#include <QString>
#include <QStringList>
#include <cstdint>

namespace ListRecords {

// The 16-character cells at 0, 16, 32 ... below the frame's length field: a shorter piece at
// the end, and empty cells where the data is shorter than its length says.
QStringList userCells(int16_t length, const QString& data);

// The five rights positions; a missing position is not granted.
struct Rights
{
    bool broadcast = false;
    bool page = false;
    bool doNotDisturb = false;
    bool stickyOnTop = false;
    bool lockTaken = false; // "Y" takes the Lock button away
};
Rights rightsOf(const QString& record);

// A build number as decimal text, read as far as its digits go; nothing readable is 0.
qint64 buildNumber(const QString& text);

} // namespace ListRecords
