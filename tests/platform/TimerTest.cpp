/*
 * Checks when a Timer is armed, restarted and fired, in real and in test mode. The real-mode tests
 * share a fixture that turns the static test mode off and back on around each of them, as the last
 * test needs it on.
 */
#include "platform/Timer.h"

#include "support/Pump.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// Real-mode checks look at the Qt timer's remaining time, never at a firing.
class RealTimers : public ::testing::Test
{
protected:
    void SetUp() override { Timer::setTestMode(false); }
    void TearDown() override { Timer::setTestMode(true); }

    static void letTimePass(int ms)
    {
        // Spins without an event loop, so time passes but no Qt timer fires meanwhile.
        QElapsedTimer e;
        e.start();
        while (e.elapsed() < ms) {
        }
    }
};

TEST_F(RealTimers, EnablingARunningTimerKeepsItsPhaseANewIntervalRestartsIt)
{
    Timer t(nullptr, 10000, true);
    letTimePass(30);
    const int before = t.remainingMs();
    ASSERT_GT(before, 0);
    // The 30 ms wait leaves about 9970, while a fresh start reads above 9990, so this bound tells
    // a kept phase from a restart.
    ASSERT_LT(before, 9990);

    t.setEnabled(true);
    EXPECT_LE(t.remainingMs(), before);

    t.setInterval(10000); // same value: still a restart
    EXPECT_GT(t.remainingMs(), 9990);
}

TEST_F(RealTimers, IntervalZeroNeverArmsAndDisabledTimersStayQuiet)
{
    Timer t(nullptr, 0, true);
    EXPECT_TRUE(t.Enabled());
    EXPECT_EQ(t.remainingMs(), -1);

    t.setInterval(500);
    EXPECT_GT(t.remainingMs(), 0);
    t.setInterval(0);
    EXPECT_EQ(t.remainingMs(), -1);

    Timer off(nullptr, 500, false);
    EXPECT_EQ(off.remainingMs(), -1);
    off.setInterval(700); // a stopped timer only takes the value
    EXPECT_EQ(off.remainingMs(), -1);
    EXPECT_EQ(off.Interval(), 700);
}

TEST(TimerTestMode, OnlyWaitTimersFireByThemselvesOncePerArming)
{
    ASSERT_TRUE(Timer::testMode());
    Timer plain(nullptr, 1, true);
    // Ten seconds long, so the ticks counted below come from arming, not from the interval running
    // out.
    Timer wait(nullptr, 10000, false);
    wait.setWaitTimer(true);
    int plainTicks = 0, waitTicks = 0;
    QObject::connect(&plain, &Timer::timeout, [&] { ++plainTicks; });
    QObject::connect(&wait, &Timer::timeout, [&] { ++waitTicks; });

    wait.setEnabled(true);
    Pump::events(5);
    EXPECT_EQ(waitTicks, 1);
    EXPECT_EQ(plainTicks, 0);
    EXPECT_TRUE(wait.Enabled()); // the handler decides whether it stops

    wait.setInterval(750); // a new arming
    Pump::events(5);
    EXPECT_EQ(waitTicks, 2);

    // No events are pumped before the count is read, so tick() has to emit timeout synchronously.
    plain.tick();
    EXPECT_EQ(plainTicks, 1);
}

} // namespace
