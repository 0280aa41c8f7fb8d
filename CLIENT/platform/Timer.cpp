#include "platform/Timer.h"

namespace {
bool g_testMode = false;
}

Timer::Timer(QObject* parent, int intervalMs, bool enabled)
    : QObject(parent), interval_(intervalMs), enabled_(enabled)
{
    qtimer_.setTimerType(Qt::PreciseTimer); // a coarse timer may drift 5% of a long interval
    connect(&qtimer_, &QTimer::timeout, this, [this] {
        // A test-mode wait fires once per arming, like a one-shot.
        if (testMode()) qtimer_.stop();
        emit timeout();
    });
    rearm();
}

void Timer::setEnabled(bool on)
{
    // Enabling a running timer must not restart its interval.
    if (on == enabled_) return;
    enabled_ = on;
    rearm();
}

void Timer::setInterval(int ms)
{
    interval_ = ms;
    // A new interval restarts a running timer, even when it is the same value.
    rearm();
}

void Timer::setWaitTimer(bool on)
{
    waitTimer_ = on;
    rearm();
}

void Timer::tick()
{
    emit timeout();
}

void Timer::setTestMode(bool on)
{
    g_testMode = on;
}

bool Timer::testMode()
{
    return g_testMode;
}

void Timer::rearm()
{
    qtimer_.stop();
    // Interval 0 never fires (a Qt timer of 0 ms would fire at once).
    if (!enabled_ || interval_ <= 0) return;
    if (testMode()) {
        if (!waitTimer_) return;
        qtimer_.setSingleShot(true);
        qtimer_.start(0);
        return;
    }
    qtimer_.setSingleShot(false);
    qtimer_.start(interval_);
}
