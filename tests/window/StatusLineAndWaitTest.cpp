// The status line with its clearing timer, Wait on the one shared timer, and the
// own-name test.

#include "platform/WaitHook.h"
#include "settings/Globals.h"
#include "window/MainWindowTestSupport.h"

#include <QLabel>
#include <QTimer>

namespace {

class StatusLineAndWaitTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        writeIni({QStringLiteral("Autosave=False")});
        load();
    }
    frmClient& w() { return *main; }
};

} // namespace

TEST_F(StatusLineAndWaitTest, NoticeIsArmedWithItsIntervalAndTheTickClearsIt)
{
    w().Show_Status_Message(QStringLiteral("first"), false, 7500);
    w().Show_Status_Message(QStringLiteral("<b>second</b>"), true, 5000);
    EXPECT_EQ(w().lblMessage->text(), QStringLiteral("<b>second</b>"));
    EXPECT_EQ(w().lblMessage->textFormat(), Qt::PlainText);
    EXPECT_TRUE(w().lblMessage->font().bold());
    EXPECT_TRUE(w().tmrClearMessage.Enabled());
    EXPECT_EQ(w().tmrClearMessage.Interval(), 5000);

    w().tmrClearMessage.tick();
    EXPECT_EQ(w().lblMessage->text(), QString());
    EXPECT_FALSE(w().lblMessage->font().bold());
    EXPECT_FALSE(w().tmrClearMessage.Enabled());
}

TEST_F(StatusLineAndWaitTest, NoticeWithoutIntervalStaysAndAnEmptyOneClears)
{
    w().Show_Status_Message(QStringLiteral("stays"), true, 0);
    EXPECT_EQ(w().tmrClearMessage.Interval(), 0); // a timer of 0 never fires
    Pump::events();
    EXPECT_EQ(w().lblMessage->text(), QStringLiteral("stays"));
    w().Show_Status_Message(QString(), false, 0);
    EXPECT_EQ(w().lblMessage->text(), QString());
    EXPECT_FALSE(w().lblMessage->font().bold());
}

TEST_F(StatusLineAndWaitTest, WaitRunsEventsUntilItsTickThenReturns)
{
    bool ranDuringWait = false;
    WaitHook::setOnWaitBegun([&] { QTimer::singleShot(0, [&] { ranDuringWait = true; }); });
    w().Wait(25);
    EXPECT_TRUE(ranDuringWait);
    EXPECT_FALSE(w().tmrWait.Enabled());
    EXPECT_EQ(w().tmrWait.Interval(), 25);
}

TEST_F(StatusLineAndWaitTest, AWaitInsideAWaitEndsBothAtItsTick)
{
    // The timer fires only when the test ticks it.
    w().tmrWait.setWaitTimer(false);
    bool innerBegan = false, innerReturned = false, outerReturned = false;
    WaitHook::setOnWaitBegun([&] {
        // Something handled during the outer wait waits itself.
        QTimer::singleShot(0, &w(), [&] {
            innerBegan = true;
            WaitHook::setOnWaitBegun([&] { QTimer::singleShot(0, &w(), [&] { w().tmrWait.tick(); }); });
            w().Wait(750);
            innerReturned = true;
        });
    });
    // Should the outer wait not end with the inner one, this ends it and fails the test.
    QTimer failsafe;
    failsafe.setSingleShot(true);
    QObject::connect(&failsafe, &QTimer::timeout, [&] {
        ADD_FAILURE() << "the outer wait did not end with the inner one";
        w().tmrWait.tick();
    });
    failsafe.start(3000);
    w().Wait(10000);
    outerReturned = true;
    failsafe.stop();

    EXPECT_TRUE(innerBegan);
    EXPECT_TRUE(innerReturned);
    EXPECT_TRUE(outerReturned);
    EXPECT_EQ(w().tmrWait.Interval(), 750); // the inner wait set the one timer
    EXPECT_FALSE(w().tmrWait.Enabled());
}

TEST_F(StatusLineAndWaitTest, ClosingTheWindowDuringAWaitEndsItAndLaterWaitsReturnAtOnce)
{
    w().tmrWait.setWaitTimer(false); // only the close can end this wait
    WaitHook::setOnWaitBegun([&] { QTimer::singleShot(0, &w(), [&] { w().close(); }); });
    QTimer failsafe;
    failsafe.setSingleShot(true);
    QObject::connect(&failsafe, &QTimer::timeout, [&] {
        ADD_FAILURE() << "the wait did not end when the window closed";
        w().tmrWait.tick();
    });
    failsafe.start(3000);
    w().Wait(10000);
    failsafe.stop();

    ASSERT_TRUE(main); // still there: the caller may look at Unloading
    EXPECT_TRUE(main->Unloading);
    main->Wait(500); // returns at once
    EXPECT_FALSE(main->tmrWait.Enabled());
    Pump::once();
    EXPECT_FALSE(main);
}

TEST_F(StatusLineAndWaitTest, FindNameLooksForTheNicknameBaseWithoutCase)
{
    struct Case
    {
        const char* base;
        const char* text;
        bool found;
    } cases[] = {
        {"bob", "Hi BOBBY", true}, {"bob", "xbob", true},  {"bob", "bo", false}, {"bob", "", false},
        {"Al", "Also", true},      {"", "anything", true}, {"", "", false},      {"bob", "b o b", false},
    };
    for (const Case& c : cases) {
        G.NickNameBase = QString::fromLatin1(c.base);
        EXPECT_EQ(w().FindName(QString::fromLatin1(c.text)), c.found) << c.base << " in " << c.text;
    }
}
