// The plug-ins the client started and the while after the last of them ends: only then does the
// link take plug-in replies from the loopback network, whichever way the plug-in was started.

#include "automation/PluginRuns.h"

#include "automation/PluginHost.h"
#include "automation/PluginTestSupport.h"
#include "connection/ServerLink.h"
#include "dialogs/frmPlugin.h"
#include "dialogs/frmPluginAutomation.h"
#include "platform/Clock.h"
#include "settings/Globals.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <csignal>
#include <functional>

namespace {

class PluginRunsTest : public PluginHostTest
{
protected:
    void SetUp() override
    {
        PluginHostTest::SetUp();
        addPlugin(QStringLiteral("verse"));
        Clock::setForTest(QDateTime(QDate(2024, 5, 6), QTime(14, 0)));
    }
    void TearDown() override
    {
        for (std::size_t i = 0; i < programs.size(); ++i)
            end(i);
        PluginHostTest::TearDown();
    }

    // Ends the i-th program started in a plug-in's place, once.
    bool end(std::size_t i)
    {
        if (i >= programs.size() || programs[i] == 0) return false;
        const bool killed = ::kill(pid_t(programs[i]), SIGKILL) == 0;
        programs[i] = 0;
        return killed;
    }

    ServerLink& link() { return main->serverLink(); }
    PluginRuns& runs() { return main->pluginHost().runs(); }

    // The grace is armed, as long as it should be; its tick shuts the replies out.
    ::testing::AssertionResult graceThenShut()
    {
        if (!runs().tmrPluginGrace.Enabled()) return ::testing::AssertionFailure() << "no grace armed";
        if (runs().tmrPluginGrace.Interval() != 5000)
            return ::testing::AssertionFailure()
                   << "a grace of " << runs().tmrPluginGrace.Interval() << " ms";
        if (!link().pluginRepliesOpen())
            return ::testing::AssertionFailure() << "shut before the grace ended";
        runs().tmrPluginGrace.tick();
        if (link().pluginRepliesOpen()) return ::testing::AssertionFailure() << "still open after the grace";
        return ::testing::AssertionSuccess();
    }

    // In place of each plug-in, a real program started detached that runs until it is ended.
    void startRealPrograms()
    {
        desktop.startWithId = [this](qint64& id) {
            const bool started =
                QProcess::startDetached(QStringLiteral("sleep"), {QStringLiteral("600")}, QString(), &id);
            if (started) programs.push_back(id);
            return started;
        };
    }

    std::vector<qint64> programs; // 0 once ended
};

// Typed in the input line, chosen in the Plugins menu, fired by a rule or by the rule editor's
// trigger: each start opens the replies for the grace after the plug-in ends. The recorder starts
// nothing that could be followed, so the grace begins at once.
TEST_F(PluginRunsTest, EveryWayOfStartingAPluginOpensItsRepliesForTheGraceAfter)
{
    frmClient& w = loadClient();
    w.Set_Connected_State();
    EXPECT_FALSE(link().pluginRepliesOpen());
    EXPECT_FALSE(runs().tmrPluginGrace.Enabled());

    const std::pair<const char*, std::function<void()>> ways[] = {
        {"the input line",
         [&] {
             w.txtSend->setFocus();
             QTest::keyClicks(w.txtSend, QStringLiteral("\\verse john 3:16"));
             QTest::keyClick(w.txtSend, Qt::Key_Return);
         }},
        {"the Plugins menu",
         [&] {
             w.mnuPlugin[0]->trigger();
             frmPlugin* dialog = Forms::find<frmPlugin>();
             ASSERT_NE(dialog, nullptr);
             QTest::mouseClick(dialog->cmdLaunch, Qt::LeftButton);
             Pump::events();
         }},
        {"a rule's minute",
         [&] {
             PluginRuleInfo& r = G.PluginRule[0];
             r.RuleName = r.PluginData = QStringLiteral("Daily");
             r.PluginName = QStringLiteral("Verse");
             r.AtInterval = r.Enabled = true;
             r.Interval = r.MinutesLeft = 1;
             w.tmrMinute.tick();
             r = PluginRuleInfo();
         }},
        {"the rule editor's trigger",
         [&] {
             w.mnuAutomatePlugins->trigger();
             frmPluginAutomation* editor = Forms::find<frmPluginAutomation>();
             ASSERT_NE(editor, nullptr);
             Pump::events();
             editor->cboPlugins->setCurrentIndex(0);
             editor->txtRuleName->setFocus();
             QTest::keyClicks(editor->txtRuleName, QStringLiteral("Now")); // the trigger wants a name
             QTest::mouseClick(editor->cmdTrigger, Qt::LeftButton);
             QTest::mouseClick(editor->cmdReturn, Qt::LeftButton);
             Pump::events();
         }},
    };
    for (const auto& [way, start] : ways) {
        SCOPED_TRACE(way);
        const std::size_t before = desktop.started.size();
        start();
        ASSERT_EQ(desktop.started.size(), before + 1);
        EXPECT_TRUE(graceThenShut());
    }

    // A plug-in that is not there starts nothing and opens nothing; one that fails to start
    // leaves only the grace.
    w.Launch_Plugin(QStringLiteral("nosuch x"));
    EXPECT_FALSE(link().pluginRepliesOpen());
    EXPECT_FALSE(runs().tmrPluginGrace.Enabled());
    desktop.startResult = false;
    w.Launch_Plugin(QStringLiteral("verse x"));
    EXPECT_TRUE(graceThenShut());
}

// A plug-in followed while it runs: no grace while any started here still runs, the grace counted
// from the end of the last one, and a start during the grace stops it.
TEST_F(PluginRunsTest, RepliesStayOpenWhileAnyRunsAndTheGraceCountsFromTheLastEnd)
{
    frmClient& w = loadClient();
    startRealPrograms();

    w.Launch_Plugin(QStringLiteral("verse john 3:16"));
    w.Launch_Plugin(QStringLiteral("verse john 3:17"));
    ASSERT_EQ(programs.size(), 2u);
    EXPECT_EQ(runs().running(), 2);
    EXPECT_TRUE(link().pluginRepliesOpen());
    EXPECT_FALSE(runs().tmrPluginGrace.Enabled());

    ASSERT_TRUE(end(0));
    ASSERT_TRUE(Pump::waitFor([&] { return runs().running() == 1; }));
    EXPECT_FALSE(runs().tmrPluginGrace.Enabled());
    EXPECT_TRUE(link().pluginRepliesOpen());

    ASSERT_TRUE(end(1));
    ASSERT_TRUE(Pump::waitFor([&] { return runs().tmrPluginGrace.Enabled(); }));
    EXPECT_EQ(runs().running(), 0);

    // Started again during the grace: open while it runs, whatever the old grace's tick says.
    w.Launch_Plugin(QStringLiteral("verse john 3:18"));
    EXPECT_FALSE(runs().tmrPluginGrace.Enabled());
    runs().tmrPluginGrace.tick();
    EXPECT_TRUE(link().pluginRepliesOpen());
    ASSERT_TRUE(end(2));
    ASSERT_TRUE(Pump::waitFor([&] { return runs().tmrPluginGrace.Enabled(); }));
    EXPECT_TRUE(graceThenShut());
}

} // namespace
