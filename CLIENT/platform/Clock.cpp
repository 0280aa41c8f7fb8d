#include "platform/Clock.h"

namespace {
QDateTime& testNow()
{
    static QDateTime t;
    return t;
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString twelveHour(const QTime& tm, bool withSeconds)
{
    const int h = tm.hour() % 12 == 0 ? 12 : tm.hour() % 12;
    QString s = twoDigits(h) + QLatin1Char(':') + twoDigits(tm.minute());
    if (withSeconds) s += QLatin1Char(':') + twoDigits(tm.second());
    // Fixed lower-case suffix, independent of the locale.
    s += tm.hour() < 12 ? QLatin1String(" am") : QLatin1String(" pm");
    return s;
}
} // namespace

namespace Clock {

QDateTime now()
{
    if (testNow().isValid()) return testNow();
    // The local time re-reads the zone file on every call; within one millisecond, which is all
    // QDateTime tells apart, the answer cannot change, and a line asks for it more than once.
    static qint64 lastMs = -1;
    static QDateTime last;
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    if (ms != lastMs) {
        last = QDateTime::fromMSecsSinceEpoch(ms);
        lastMs = ms;
    }
    return last;
}

void setForTest(const QDateTime& t)
{
    testNow() = t;
}

void advanceForTest(qint64 ms)
{
    testNow() = now().addMSecs(ms);
}

} // namespace Clock

QString Get_Military_Time()
{
    const QTime t = Clock::now().time();
    // QTime's hour is already 0..23: midnight 00, noon 12.
    return twoDigits(t.hour()) + QLatin1Char(':') + twoDigits(t.minute());
}

QString Format_Time_12(const QDateTime& t)
{
    return twelveHour(t.time(), true);
}

QString Format_Time_12(const QTime& t)
{
    return twelveHour(t, true);
}

QString Format_Time_12_Short(const QDateTime& t)
{
    return twelveHour(t.time(), false);
}
