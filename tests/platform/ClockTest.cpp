/*
 * Checks the clock's text formats against a time the test sets, so no result depends on the real
 * time of day. Each test sets a time, reads it back through the formatting functions, and ends by
 * passing a null QDateTime. The set time is shared state, so one left behind would reach later
 * tests.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace {

struct ClockCase
{
    int h, m, s;
    const char* military;
    const char* twelve;
    const char* twelveShort;
};

class ClockTable : public ::testing::TestWithParam<ClockCase>
{
protected:
    // Runs after each row even when an expectation failed.
    void TearDown() override { Clock::setForTest(QDateTime()); }
};

TEST_P(ClockTable, FormatsTheSetTime)
{
    const ClockCase c = GetParam();
    const QDateTime t(QDate(2024, 3, 5), QTime(c.h, c.m, c.s));
    Clock::setForTest(t);
    EXPECT_EQ(Get_Military_Time(), QString::fromLatin1(c.military));
    EXPECT_EQ(Format_Time_12(t), QString::fromLatin1(c.twelve));
    EXPECT_EQ(Format_Time_12_Short(t), QString::fromLatin1(c.twelveShort));
}

INSTANTIATE_TEST_SUITE_P(Times, ClockTable,
                         ::testing::Values(ClockCase{0, 5, 9, "00:05", "12:05:09 am", "12:05 am"},
                                           ClockCase{12, 30, 0, "12:30", "12:30:00 pm", "12:30 pm"},
                                           ClockCase{23, 59, 59, "23:59", "11:59:59 pm", "11:59 pm"},
                                           ClockCase{9, 7, 1, "09:07", "09:07:01 am", "09:07 am"},
                                           ClockCase{13, 0, 0, "13:00", "01:00:00 pm", "01:00 pm"}));

TEST(Clock, RuleWindowComparesAsText)
{
    // NotBefore 12:00 and NotAfter 12:59 hold during the noon hour only.
    const auto inWindow = [](int h, int m) {
        Clock::setForTest(QDateTime(QDate(2024, 1, 1), QTime(h, m)));
        const QString now = Get_Military_Time();
        // Text order matches time order because the hour is zero-padded: "00:15" sorts before
        // "12:00" at its first character.
        return now >= QLatin1String("12:00") && now <= QLatin1String("12:59");
    };
    EXPECT_TRUE(inWindow(12, 15));
    EXPECT_FALSE(inWindow(0, 15));
    Clock::setForTest(QDateTime());
}

TEST(Clock, AdvancesFromTheSetTime)
{
    Clock::setForTest(QDateTime(QDate(2024, 1, 1), QTime(23, 59, 30)));
    // 23:59:30 plus 60000 ms is 00:00:30 the next day, so the text wraps to "00:00".
    Clock::advanceForTest(60000);
    EXPECT_EQ(Get_Military_Time(), QLatin1String("00:00"));
    Clock::setForTest(QDateTime());
}

} // namespace
