// The rules' own logic: which pass takes a rule, its countdown, its time window, and the
// editor's checks of a typed time and interval.

#include "automation/AutomationRules.h"

#include <gtest/gtest.h>

namespace {

// Checks the rule functions by themselves, with no client, timer or clock: a test builds a
// PluginRuleInfo or a text, passes it in and compares the answer. The time of day is handed over
// as text, too, and this helper makes a rule with just its window set. Most checks run through
// tables and print the failing input. The countdown test carries one rule from call to call, so
// the order of its steps matters.
PluginRuleInfo window(const char* notBefore, const char* notAfter)
{
    PluginRuleInfo r;
    r.NotBefore = QString::fromLatin1(notBefore);
    r.NotAfter = QString::fromLatin1(notAfter);
    return r;
}

TEST(AutomationRules, TimeWindow)
{
    // Both ends belong to the window, and an end that is empty or blank sets no limit on its side.
    // The comparison is one of texts, which orders times correctly as long as hours have two
    // digits.
    const struct
    {
        const char* notBefore;
        const char* notAfter;
        const char* now;
        bool runs;
    } cases[] = {
        {"13:00", "17:00", "13:00", true},
        {"13:00", "17:00", "17:00", true},
        {"13:00", "17:00", "17:01", false},
        {"13:00", "17:00", "12:59", false},
        {"", "17:00", "00:00", true},
        {"13:00", "", "23:59", true},
        {"  ", "   ", "04:00", true},
        {"", "", "12:00", true},
        // Before later than after: never.
        {"22:00", "06:00", "23:00", false},
        {"22:00", "06:00", "05:00", false},
        {"22:00", "06:00", "12:00", false},
        // Texts as stored: a time without its leading zero sorts after "10:00".
        {"9:00", "", "10:00", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            AutomationRules::timeWindowAllows(window(c.notBefore, c.notAfter), QString::fromLatin1(c.now)),
            c.runs)
            << c.notBefore << "-" << c.notAfter << " at " << c.now;
}

TEST(AutomationRules, CountdownInAWideInteger)
{
    PluginRuleInfo r;
    r.Interval = 3;
    r.MinutesLeft = 3;
    // Goes 3, 2, 1, 0 and reports the rule as due on the call that reaches 0.
    EXPECT_FALSE(AutomationRules::countDown(r));
    EXPECT_FALSE(AutomationRules::countDown(r));
    EXPECT_TRUE(AutomationRules::countDown(r));
    EXPECT_EQ(r.MinutesLeft, 0);
    // Left due, it stays due until a pass restarts it.
    EXPECT_TRUE(AutomationRules::countDown(r));
    EXPECT_EQ(r.MinutesLeft, 0);
    AutomationRules::restartCountdown(r);
    EXPECT_EQ(r.MinutesLeft, 3);

    // Intervals of 1 and below are due at the first call and end at 0, not below it. Taking 1 from
    // -32768 would leave the range of int16_t, hence the need to count in a wider type.
    for (int16_t interval : {int16_t(1), int16_t(0), int16_t(-1), int16_t(-32768)}) {
        r.Interval = interval;
        r.MinutesLeft = interval;
        EXPECT_TRUE(AutomationRules::countDown(r)) << interval;
        EXPECT_EQ(r.MinutesLeft, 0) << interval;
    }
    r.MinutesLeft = 32767;
    EXPECT_FALSE(AutomationRules::countDown(r));
    EXPECT_EQ(r.MinutesLeft, 32766);
}

TEST(AutomationRules, WhichPassTakesARule)
{
    PluginRuleInfo r;
    r.AtInterval = true;
    // A new rule is not enabled, so being marked for the interval pass is not enough.
    EXPECT_FALSE(AutomationRules::takesInterval(r));
    r.Enabled = true;
    EXPECT_TRUE(AutomationRules::takesInterval(r));
    EXPECT_FALSE(AutomationRules::takesConnect(r));
    r.AtConnect = true;
    EXPECT_TRUE(AutomationRules::takesConnect(r));
    r.PluginName = QStringLiteral("Verse");
    r.PluginData = QStringLiteral("daily");
    // Name, blank, data: the same form of request that Launch_Plugin takes.
    EXPECT_EQ(AutomationRules::request(r), QStringLiteral("Verse daily"));
}

TEST(AutomationRules, MilitaryTime)
{
    // The form is two characters, a colon and two more, so "7:30" fails for its missing zero. The
    // window's text comparison depends on that zero.
    const struct
    {
        const char* text;
        bool valid;
    } cases[] = {
        {"24:00", true},   {"00:00", true},  {"06:30", true},  {"18:59", true},  {"0x:15", true},
        {"7:30", false},   {"12.30", false}, {"25:00", false}, {"12:60", false}, {"", false},
        {"12:300", false}, {"24:59", true},  {"1:300", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AutomationRules::Is_Military_Time(QString::fromLatin1(c.text)), c.valid) << c.text;
}

TEST(AutomationRules, IntervalValue)
{
    // Blanks are skipped ("1 2" is 12) and reading stops at the first character that does not fit
    // ("7x" is 7). Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and .5 gives 0. "&H"
    // starts a hexadecimal number and "&o" an octal one.
    const struct
    {
        const char* text;
        // Empty stands for a number outside int16_t, such as 32768. Text without a number is 0
        // instead, so the two cases can be told apart.
        std::optional<int16_t> value;
    } cases[] = {
        {"2", 2},
        {"15", 15},
        {"abc", 0},
        {"", 0},
        {"  7", 7},
        {"1 2", 12},
        {"2.5", 2},
        {"3.5", 4},
        {"1.4", 1},
        {"-5", -5},
        {"7x", 7},
        {".5", 0},
        {"&HF", 15},
        {"&o7", 7},
        {"1e3", 1000},
        {"9e9", std::nullopt},
        {"-", 0},
        {"1e", 1},
        {"1d2", 100},
        {"32767", 32767},
        {"32768", std::nullopt},
        {"-32768", -32768},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AutomationRules::intervalValue(QString::fromLatin1(c.text)), c.value) << c.text;
}

} // namespace
