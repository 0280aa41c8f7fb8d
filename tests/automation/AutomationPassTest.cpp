// The automation rules at run time: the minute pass at its ticks and time windows, the
// connect pass, and passes that never nest.

#include "automation/PluginHost.h"
#include "automation/PluginTestSupport.h"
#include "platform/Clock.h"
#include "platform/WaitHook.h"
#include "settings/Globals.h"

#include <QLabel>

namespace {

// Ticks a client's minute timer and starts its connect pass by hand, then checks which rules
// launched, in which order and with what data. at() pins the clock, rule() fills a slot of the
// global rule table, and loadRecording() loads the client and puts a Recorder in place of the
// desktop's opener. The Recorder reads verse.txt at the moment of each start and appends its data
// to launched, which the tests compare. Ticks, connects and edits that fall into a running pass
// are made from a WaitHook callback, called as the pass begins its pause.
class AutomationPassTest : public PluginHostTest
{
protected:
    void SetUp() override
    {
        PluginHostTest::SetUp();
        addPlugin(QStringLiteral("verse"));
        at("14:00");
    }

    // The day is the same in each call, so tests differ in the time of day alone.
    static void at(const char* hhmm)
    {
        const QTime t = QTime::fromString(QString::fromLatin1(hhmm), QStringLiteral("hh:mm"));
        Clock::setForTest(QDateTime(QDate(2024, 5, 6), t));
    }

    // Returns the slot itself, so a test can add a window or a sound and later read the countdown
    // from the same reference. Fields not set here, such as the time window, keep what the slot
    // held before.
    static PluginRuleInfo& rule(int slot, const QString& name, int16_t interval, bool atInterval = true,
                                bool atConnect = false)
    {
        PluginRuleInfo& r = G.PluginRule[slot];
        r.RuleName = name;
        r.PluginName = QStringLiteral("Verse");
        // The rule's name doubles as its data, which is how a launch is told apart in launches().
        r.PluginData = name;
        r.AtInterval = atInterval;
        r.AtConnect = atConnect;
        r.Interval = interval;
        // Starts with a whole interval to go: a rule with interval 2 is due on the second tick.
        r.MinutesLeft = interval;
        r.Enabled = true;
        return r;
    }

    // The data of each launch so far, in order (each launch rewrites verse.txt).
    QStringList launches() const { return launched; }

    frmClient& loadRecording()
    {
        // The client is loaded before the recorder goes in, so launched holds nothing from the
        // loading.
        frmClient& w = loadClient();
        desktop.clear();
        // Each start is recorded with the data its input file held at that moment.
        recorder = std::make_unique<Recorder>(*this);
        // Passes a bare pointer; the fixture keeps ownership, and TearDown must withdraw it before
        // the recorder is destroyed.
        Desktop::setOpener(recorder.get());
        return w;
    }

    struct Recorder : DesktopOpener
    {
        explicit Recorder(AutomationPassTest& t) : test(t) {}
        bool openUrl(const QUrl&) override { return true; }
        bool startProgram(const QString&, const QString&) override
        {
            const QByteArray file = test.scratchBytes(QStringLiteral("verse.txt"));
            const qsizetype data = file.indexOf("Data=");
            // Skips the five characters of "Data=" and stops at the line end. In
            // "Port=3209\r\nData=Window\r\n" data is 11 and the line end is at 22, so 6 characters
            // are taken from position 16: "Window".
            test.launched << QString::fromLatin1(file.mid(data + 5, file.indexOf("\r\n", data) - data - 5));
            return true;
        }
        AutomationPassTest& test;
    };

    void TearDown() override
    {
        // Done while the recorder still exists, since the fixture's members are destroyed after
        // TearDown; otherwise the desktop would be left with a dangling pointer.
        Desktop::setOpener(nullptr);
        PluginHostTest::TearDown();
    }

    QStringList launched;
    std::unique_ptr<Recorder> recorder;
};

TEST_F(AutomationPassTest, IntervalRuleFiresOnItsTicksInsideItsWindow)
{
    frmClient& w = loadRecording();
    EXPECT_TRUE(w.tmrMinute.Enabled());
    EXPECT_EQ(w.tmrMinute.Interval(), 60000);
    PluginRuleInfo& r = rule(0, QStringLiteral("Window"), 2);
    r.NotBefore = QStringLiteral("13:00");
    r.NotAfter = QStringLiteral("17:00");
    r.PlaySound = true;
    r.Sound = QStringLiteral("ding.wav");

    // The countdown goes from 2 to 1 here and to 0 on the next tick, which launches the rule and
    // puts it back to 2.
    w.tmrMinute.tick();
    EXPECT_TRUE(launches().isEmpty());
    EXPECT_EQ(r.MinutesLeft, 1);
    w.tmrMinute.tick();
    EXPECT_EQ(launches(), QStringList{"Window"});
    EXPECT_EQ(r.MinutesLeft, 2);
    EXPECT_TRUE(w.pluginLaunched);
    EXPECT_EQ(w.lblMessage->text(), QStringLiteral("Launching plugin rule: Window"));
    EXPECT_FALSE(w.lblMessage->font().bold());
    EXPECT_EQ(w.tmrClearMessage.Interval(), 5000);
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[0].file, QStringLiteral("ding.wav"));
    EXPECT_EQ(sounds.played[0].flags, 1);

    // Outside the window it is held back, and waits a whole interval again.
    at("17:01");
    w.tmrMinute.tick();
    w.tmrMinute.tick();
    EXPECT_EQ(launches().size(), 1);
    EXPECT_EQ(r.MinutesLeft, 2);
    // The end of the window belongs to it. The countdown stands at 2, so the first tick at 17:00
    // launches nothing and the second one does.
    at("17:00");
    w.tmrMinute.tick();
    EXPECT_EQ(launches().size(), 1);
    w.tmrMinute.tick();
    EXPECT_EQ(launches().size(), 2);
    // One minute before the window opens: the two ticks make the rule due, but it is held back.
    at("12:59");
    w.tmrMinute.tick();
    w.tmrMinute.tick();
    EXPECT_EQ(launches().size(), 2);
}

TEST_F(AutomationPassTest, CountdownsAtTheirTicks)
{
    frmClient& w = loadRecording();
    // Due on ticks 3 and 6, while the intervals 0 and -32768 are due on every tick. The six ticks
    // thus give 14 launches, in slot order within a tick.
    rule(0, QStringLiteral("Three"), 3);
    rule(1, QStringLiteral("Every"), 0);
    PluginRuleInfo& off = rule(2, QStringLiteral("Off"), 1);
    off.Enabled = false;
    PluginRuleInfo& lowest = rule(3, QStringLiteral("Lowest"), -32768);
    rule(4, QStringLiteral("ConnectOnly"), 1, false, true);
    PluginRuleInfo& night = rule(5, QStringLiteral("Night"), 1);
    // A window does not run over midnight: with its start later than its end, no time fits, and
    // this rule stays out of the expected list.
    night.NotBefore = QStringLiteral("22:00");
    night.NotAfter = QStringLiteral("06:00");

    QStringList expected;
    for (int tick = 1; tick <= 6; ++tick) {
        w.tmrMinute.tick();
        if (tick % 3 == 0) expected << QStringLiteral("Three");
        expected << QStringLiteral("Every") << QStringLiteral("Lowest");
    }
    EXPECT_EQ(launches(), expected);
    // A disabled rule's countdown stands still; the lowest interval never wraps.
    EXPECT_EQ(off.MinutesLeft, 1);
    EXPECT_EQ(lowest.MinutesLeft, -32768);
    // Held back at each tick, the rule is still restarted, so it is back at 1 and not left at 0.
    EXPECT_EQ(night.MinutesLeft, 1);
}

TEST_F(AutomationPassTest, TwentyOneRulesAllRun)
{
    frmClient& w = loadRecording();
    QStringList expected;
    // Fills slots 0 to 20; one tick has to go through them all and launch in slot order.
    for (int slot = 0; slot < 21; ++slot) {
        rule(slot, QStringLiteral("r%1").arg(slot), 1);
        expected << QStringLiteral("r%1").arg(slot);
    }
    w.tmrMinute.tick();
    EXPECT_EQ(launches(), expected);
}

TEST_F(AutomationPassTest, ConnectPassTakesTheConnectRulesInTheirWindow)
{
    frmClient& w = loadRecording();
    // Belongs to both passes. The connect pass launches it without waiting for its five minutes
    // and without touching its countdown.
    rule(0, QStringLiteral("Both"), 5, true, true);
    PluginRuleInfo& late = rule(1, QStringLiteral("Late"), 0, false, true);
    late.NotBefore = QStringLiteral("20:00");
    PluginRuleInfo& off = rule(2, QStringLiteral("Off"), 0, false, true);
    off.Enabled = false;
    rule(3, QStringLiteral("Interval"), 5);
    // The window ends at exactly the pinned time, 14:00, which still counts as inside.
    rule(4, QStringLiteral("Now"), 0, false, true).NotAfter = QStringLiteral("14:00");

    // Minimised, so that a flashing tray would show; the connect pass must leave it alone even
    // then.
    w.setWindowState(Qt::WindowMinimized);
    Pump::events();
    w.pluginHost().Run_Connect_Rules();
    EXPECT_EQ(launches(), (QStringList{"Both", "Now"}));
    // Countdowns, the launched flag and the tray stay as they were.
    EXPECT_EQ(G.PluginRule[0].MinutesLeft, 5);
    EXPECT_FALSE(w.pluginLaunched);
    EXPECT_FALSE(w.tmrIconFlash.Enabled());

    // A minimised window flashes the tray for an interval launch, FlashTrayIcon or not.
    rule(3, QStringLiteral("Interval"), 1);
    EXPECT_FALSE(G.PluginRule[3].FlashTrayIcon);
    w.tmrMinute.tick();
    EXPECT_EQ(launches().last(), QStringLiteral("Interval"));
    EXPECT_TRUE(w.pluginLaunched);
    EXPECT_TRUE(w.tmrIconFlash.Enabled());
}

TEST_F(AutomationPassTest, ConnectRunsTheConnectPass)
{
    frmClient& w = loadRecording();
    rule(0, QStringLiteral("AtConnect"), 0, false, true).NotBefore = QStringLiteral("13:00");
    // The pass has run by the time this call returns, so the launch can be checked without
    // waiting.
    w.Handle_Server_Message(QStringLiteral("CONNECT"), 0, QString());
    ASSERT_TRUE(G.IsConnected);
    EXPECT_EQ(launches(), QStringList{"AtConnect"});
}

TEST_F(AutomationPassTest, ATickDuringAPassOnlyCountsDown)
{
    frmClient& w = loadRecording();
    PluginRuleInfo& a = rule(0, QStringLiteral("A"), 1);
    PluginRuleInfo& b = rule(1, QStringLiteral("B"), 3);
    // Starts at -1 so that a callback that was not called cannot pass for one that saw no
    // launches.
    int launchedDuringNestedTick = -1;
    WaitHook::setOnWaitBegun([&] {
        EXPECT_TRUE(w.pluginHost().passRunning());
        w.tmrMinute.tick();
        launchedDuringNestedTick = int(launches().size());
    });
    w.tmrMinute.tick();
    // The pause comes before the program starts, so not even A had launched when the nested tick
    // came.
    EXPECT_EQ(launchedDuringNestedTick, 0);
    EXPECT_EQ(launches(), QStringList{"A"});
    // Both ticks counted: A fell due again during its own pause, B is down by two.
    EXPECT_EQ(a.MinutesLeft, 0);
    // B went from 3 to 2 in the outer tick and to 1 in the nested one.
    EXPECT_EQ(b.MinutesLeft, 1);
    EXPECT_FALSE(w.pluginHost().passRunning());

    // What fell due fires at the next tick.
    w.tmrMinute.tick();
    // A stands at 0 and remains due, and B goes from 1 to 0, so both launch, in slot order.
    EXPECT_EQ(launches(), (QStringList{"A", "A", "B"}));
}

TEST_F(AutomationPassTest, AConnectDuringAPassRunsWhenItEnds)
{
    frmClient& w = loadRecording();
    rule(0, QStringLiteral("Minute"), 1);
    rule(1, QStringLiteral("Connect"), 0, false, true);
    int launchedDuringConnects = -1;
    WaitHook::setOnWaitBegun([&] {
        // Two requests made during one pass are both kept, not merged: "Connect" launches twice
        // after "Minute".
        w.pluginHost().Run_Connect_Rules();
        w.pluginHost().Run_Connect_Rules();
        launchedDuringConnects = int(launches().size());
    });
    w.tmrMinute.tick();
    EXPECT_EQ(launchedDuringConnects, 0);
    EXPECT_EQ(launches(), (QStringList{"Minute", "Connect", "Connect"}));

    // Nor do two connect passes run at once.
    launched.clear();
    WaitHook::setOnWaitBegun([&] {
        w.pluginHost().Run_Connect_Rules();
        launchedDuringConnects = int(launches().size());
    });
    // This pass is paused when the callback asks for another one, which has to wait until this one
    // has ended.
    w.pluginHost().Run_Connect_Rules();
    EXPECT_EQ(launchedDuringConnects, 0);
    EXPECT_EQ(launches(), (QStringList{"Connect", "Connect"}));
}

TEST_F(AutomationPassTest, ARuleChangedDuringThePauseIsUsedAsChanged)
{
    frmClient& w = loadRecording();
    rule(0, QStringLiteral("Deleted"), 1);
    rule(1, QStringLiteral("Changed"), 1);
    // Each pause changes the rule that waits in it.
    WaitHook::setOnWaitBegun([&] {
        G.PluginRule[0] = PluginRuleInfo{};
        WaitHook::setOnWaitBegun([&] { G.PluginRule[1].PluginData = QStringLiteral("new data"); });
    });
    w.tmrMinute.tick();
    // The pass reads a rule after its pause: the emptied slot 0 launches nothing, and slot 1
    // launches with the data it was given meanwhile. A copy taken before the pause would have
    // launched both with their old data.
    EXPECT_EQ(launches(), QStringList{"new data"});
}

} // namespace
