// A window belongs to the screen that holds its middle: on two screens side by side, one that
// starts on the first but lies mostly on the second is kept inside the second's available area.
// One screen cannot tell the middle from a corner, so the test runs itself again on an Xvfb
// display split into two monitors of unlike sizes, which Qt's xcb platform reports as two screens.

#include "platform/Screen.h"
#include "platform/WindowHelpers.h"
#include "support/RectText.h"
#include "support/DesktopTools.h"
#include "support/RunAgain.h"
#include "support/VirtualDisplay.h"
#include "window/MainWindowTestSupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace {

// Set in the run on the display: the one that checks the windows.
const char* const kOnDisplay = "ZT_SIDE_BY_SIDE_ON_DISPLAY";

// The second is lower than the first: the strip below it is on no screen.
const QRect kLeftScreen(0, 0, 1280, 800);
const QRect kRightScreen(1280, 0, 1024, 768);

class SideBySideScreensTest : public MainWindowTest
{
protected:
    // The checks, in the run on the display (no window manager: no frames).
    void checkOnTheDisplay()
    {
        const QList<QScreen*> screens = QGuiApplication::screens();
        ASSERT_EQ(screens.size(), 2) << "Qt's xcb platform does not report the two monitors as screens";
        ASSERT_EQ(screens[0]->geometry(), kLeftScreen) << rectText(screens[0]->geometry());
        ASSERT_EQ(screens[1]->geometry(), kRightScreen) << rectText(screens[1]->geometry());
        const QScreen* right = screens[1];
        const QRect area = right->availableGeometry();

        // Its top left corner on the first screen, its middle on the second.
        const QRect straddling(QPoint(1100, 600), QSize(400, 300));
        ASSERT_EQ(QGuiApplication::screenAt(straddling.topLeft()), screens[0]);
        ASSERT_EQ(QGuiApplication::screenAt(straddling.center()), right);
        EXPECT_EQ(WindowHelpers::screenFor(straddling, nullptr), right);

        // A window moved there goes inside the second screen: right, and up from the strip.
        QWidget moved;
        moved.resize(straddling.size());
        WindowHelpers::moveInsideScreen(&moved, straddling.topLeft());
        moved.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&moved));
        const QRect expected(QPoint(area.left(), area.bottom() + 1 - straddling.height()), straddling.size());
        EXPECT_EQ(moved.frameGeometry(), expected) << rectText(moved.frameGeometry());
        EXPECT_TRUE(area.contains(moved.frameGeometry()));

        // The main window from a saved place too tall for the second screen, though not for the
        // first: it moves onto the second and shrinks to its height.
        const QRect saved(QPoint(1100, 10), QSize(600, 780));
        writeIni({QStringLiteral("WindowLeft=%1").arg(Screen::toTwipsX(saved.x())),
                  QStringLiteral("WindowTop=%1").arg(Screen::toTwipsY(saved.y())),
                  QStringLiteral("WindowWidth=%1").arg(Screen::toTwipsX(saved.width())),
                  QStringLiteral("WindowHeight=%1").arg(Screen::toTwipsY(saved.height())),
                  QStringLiteral("Autosave=False")});
        frmClient& w = load();
        const QRect placed(w.pos(), w.size());
        EXPECT_EQ(placed, QRect(area.topLeft(), QSize(saved.width(), area.height()))) << rectText(placed);
        EXPECT_TRUE(area.contains(placed)) << rectText(placed);
    }

    VirtualDisplay display;
};

} // namespace

TEST_F(SideBySideScreensTest, AWindowAcrossTwoScreensIsKeptInsideTheOneThatHoldsItsMiddle)
{
    if (qEnvironmentVariableIsSet(kOnDisplay)) {
        checkOnTheDisplay();
        return;
    }
    requireDesktopTools({"Xvfb", "xrandr"});
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(display.startMonitors({kLeftScreen, kRightScreen})) << "Xvfb or xrandr did not start";
    runThisTestOnDisplay(display.name(), kOnDisplay);
}
