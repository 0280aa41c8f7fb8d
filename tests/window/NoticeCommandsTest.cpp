// The status panel's restoring timer, the debug box's commands and the upgrade button.

#include "settings/Globals.h"
#include "window/MainWindowTestSupport.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Fixture for a window with settings of its own and no scripted peer: the tests set globals, tick
// timers, type into the debug box or click, then read the labels and the recorded prompts.
class NoticeCommandsTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The settings are written before load(), so that they are in place when the window is set
        // up.
        writeIni({QStringLiteral("Autosave=False")});
        load();
    }
    frmClient& w() { return *main; }

    void typeInDebugBox(const QString& text)
    {
        w().txtDebug->setVisible(true);
        // Some commands leave their text in the box, such as "PONG OFF", and the next one would be
        // appended to it.
        w().txtDebug->clear();
        QTest::keyClicks(w().txtDebug, text);
        QTest::keyClick(w().txtDebug, Qt::Key_Return);
    }
};

} // namespace

TEST_F(NoticeCommandsTest, Panel2TimerPutsTheLockTextBackAndSwitchesTheKeepAlive)
{
    EXPECT_EQ(w().tmrPanel2.Interval(), 1000);
    const struct
    {
        // The keep-alive runs afterwards only when it is wanted and there is a connection: true
        // and true gives true, either one false gives false.
        bool pingServer, connected, pingAfter;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pingServer << c.connected);
        w().lockString = QStringLiteral("Locked");
        w().setPanelText(2, QStringLiteral("Sent PING"));
        G.PingServer = c.pingServer;
        G.IsConnected = c.connected;
        // Starts the timer in the opposite state, so that each row proves a change and not a value
        // that happened to be right.
        w().tmrPing.setEnabled(!c.pingAfter);
        w().tmrPanel2.setEnabled(true);
        // Calls the timer's handler directly instead of waiting out the second. The timer is
        // one-shot in effect: the tick switches it off.
        w().tmrPanel2.tick();
        EXPECT_EQ(w().panelText(2), QStringLiteral("Locked"));
        EXPECT_FALSE(w().tmrPanel2.Enabled());
        EXPECT_EQ(w().tmrPing.Enabled(), c.pingAfter);
    }
}

TEST_F(NoticeCommandsTest, DebugBoxCommandsSwitchTheLogAndThePongs)
{
    const struct
    {
        const char* typed;
        const char* notice; // nullptr: none
        bool bold;
        // What remains in the box after Return. The log commands empty it; the pong commands and
        // unknown text stay, in capitals. "log  on" with two spaces is not a command.
        const char* boxAfter;
    } cases[] = {
        {"log on", "Logging activated", true, ""},
        {"LOG OFF", "Logging deactivated", false, ""},
        {"pong off", "Pongs Deactivated", true, "PONG OFF"},
        {"Pong On", "Pongs Activated", true, "PONG ON"},
        {"log  on", nullptr, false, "LOG  ON"},
    };
    G.UseLog = false;
    G.SendPongs = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Removes the notice of the row before, so that the row without a notice can be told
        // apart.
        w().Show_Status_Message(QString(), false, 0);
        typeInDebugBox(QString::fromLatin1(c.typed));
        EXPECT_EQ(w().txtDebug->text(), QString::fromLatin1(c.boxAfter));
        EXPECT_EQ(w().lblMessage->text(), c.notice ? QString::fromLatin1(c.notice) : QString());
        if (c.notice) {
            EXPECT_EQ(w().lblMessage->font().bold(), c.bold);
            EXPECT_EQ(w().tmrClearMessage.Interval(), 5000);
        }
    }
    // After the table: the log off again, pongs on again; the other line changed nothing.
    EXPECT_FALSE(G.UseLog);
    EXPECT_TRUE(G.SendPongs);
}

// Checks the states between the commands, which the table above sees only at its end, along with
// the log entries of the menu.
TEST_F(NoticeCommandsTest, LogOnShowsDisplayLogAndPongOffStopsPongs)
{
    typeInDebugBox(QStringLiteral("log on"));
    EXPECT_TRUE(G.UseLog);
    EXPECT_TRUE(w().mLogShow->isVisible());
    EXPECT_TRUE(w().mLogDash->isVisible());
    typeInDebugBox(QStringLiteral("pong off"));
    EXPECT_FALSE(G.SendPongs);
    typeInDebugBox(QStringLiteral("log off"));
    EXPECT_FALSE(G.UseLog);
    EXPECT_FALSE(w().mLogShow->isVisible());
}

TEST_F(NoticeCommandsTest, UpgradeNoKeepsTheButtonYesHidesItInstructsAndOpensTheAddress)
{
    w().UpgradeURL = QStringLiteral("https://chat.example.org/upgrade/client.exe");
    w().cmdUpgrade->setVisible(true);

    // The expected texts are parts of the box's text: this one and the address below belong to the
    // same question, answered No first and Yes later.
    script()
        .expectMsgBox(QStringLiteral("Are you sure you want to upgrade now?  "), Mb::No)
        .title(QStringLiteral("Confirm Upgrade"));
    w().cmdUpgrade->click();
    EXPECT_FALSE(w().cmdUpgrade->isHidden());
    EXPECT_TRUE(desktop.urls.empty());

    // Filled in while the instructions are open, since the button has to be gone by then and not
    // just after the box closes.
    bool hiddenDuringInstructions = false;
    script()
        .expectMsgBox(QStringLiteral("https://chat.example.org/upgrade/client.exe"), Mb::Yes)
        .title(QStringLiteral("Confirm Upgrade"));
    script()
        .expectMsgBox(QStringLiteral("The Chat Upgrade will now be downloaded using your web browser. After "
                                     "clicking OK on this message box, you should EXIT chat."))
        .title(QStringLiteral("Upgrade Instructions"))
        .during([&] {
            hiddenDuringInstructions = w().cmdUpgrade->isHidden();
            // An announcement handled meanwhile never changes what is opened.
            w().UpgradeURL = QStringLiteral("https://elsewhere.example.com/other.exe");
        });
    w().cmdUpgrade->click();
    EXPECT_TRUE(hiddenDuringInstructions);
    const auto boxes = script().records(PromptKind::MsgBox);
    // One question answered No, one answered Yes and the instructions: three boxes, in that order.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1].buttons, Mb::YesNo);
    EXPECT_EQ(boxes[1].icon, Mb::Question);
    EXPECT_EQ(boxes[2].buttons, Mb::OKOnly);
    EXPECT_EQ(boxes[2].icon, Mb::Information);
    EXPECT_TRUE(boxes[2].text.endsWith(
        QStringLiteral("usually c:\\program files\\zolvane trevik chat client.  Once the download "
                       "is complete you can restart chat and you will be running the new version. ")));
    // The browser is opened once, with the address the user agreed to, although UpgradeURL was
    // replaced while the box was open.
    ASSERT_EQ(desktop.urls.size(), 1u);
    EXPECT_EQ(desktop.urls[0], QUrl(QStringLiteral("https://chat.example.org/upgrade/client.exe")));
}

TEST_F(NoticeCommandsTest, AnAddressThatIsNoWebAddressIsNeverOpened)
{
    // Other schemes, a local path, script, blanks and a web scheme without a host are all refused
    // with a notice, and the button stays.
    for (const char* address : {"file:///etc/passwd", "c:\\setup.exe", "javascript:alert(1)", "", "   ",
                                "ftp://files.example.org/client.exe", "http://"}) {
        SCOPED_TRACE(address);
        w().UpgradeURL = QString::fromLatin1(address);
        w().cmdUpgrade->setVisible(true);
        w().cmdUpgrade->click(); // no box: an unexpected one fails the test
        EXPECT_TRUE(w().lblMessage->text().contains(QStringLiteral("not a web address")));
        EXPECT_FALSE(w().cmdUpgrade->isHidden());
    }
    // Checked after the loop, so one address opened by any of the rows is enough to fail.
    EXPECT_TRUE(desktop.urls.empty());
}
