#pragma once
// The local clock, settable by tests, and the time formats the client shows.

#include <QDateTime>
#include <QString>

namespace Clock {
QDateTime now();
void setForTest(const QDateTime& t);  // invalid: back to the real clock
void advanceForTest(qint64 ms);
}  // namespace Clock

QString Get_Military_Time();       // "hh:mm", 24-hour clock
QString Format_Time_12(const QDateTime& t);      // "hh:mm:ss am/pm"
QString Format_Time_12(const QTime& t);
QString Format_Time_12_Short(const QDateTime& t); // "hh:mm am/pm"
