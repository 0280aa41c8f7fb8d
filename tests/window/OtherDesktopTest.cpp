// A desktop the user leaves takes the chat's window with it, and brings it back as it was: fluxbox,
// kwin and openbox mark the windows of a desktop they leave iconic as they mark a minimised one, and
// the chat must not take that for the user's minimise and hide itself in the tray (with "When
// Minimized", its task-bar stand-in stays away too). The user's own minimise still hides it there,
// also where the window manager says it is minimised only just after it is iconic (metacity, xfwm4).
// The pager's requests and the task bar's on a display of their own, under each window manager.

#include "platform/Screen.h"
#include "settings/Globals.h"
#include "support/WindowManager.h"
#include "support/XWindows.h"
#include "window/MainWindowTestSupport.h"
#include "window/TrayIcon.h"
#include "window/frmClient.h"
#include "window/frmTaskbar.h"

#include <QProcess>
#include <QWindow>

namespace {

const char* const kOnDisplay = "ZT_OTHER_DESKTOP_ON_DISPLAY";

quint32 idOf(const QWidget* window)
{
    return static_cast<quint32>(window->windowHandle()->winId());
}

class OtherDesktopTest : public MainWindowTest, public ::testing::WithParamInterface<const char*>
{
protected:
    void TearDown() override
    {
        TrayIcon::setTrayAvailableForTest(std::nullopt);
        MainWindowTest::TearDown();
    }

    // Runs `onDisplay` in a run of its own under the window manager, once the main window is shown
    // and active on the first of two desktops, a tray there to hide it in and "When Minimized" chosen.
    void runOnDisplay(const std::function<void(frmClient&)>& onDisplay)
    {
        if (!qEnvironmentVariableIsSet(kOnDisplay)) {
            runThisTestUnder(GetParam(), scratch(), kOnDisplay, openboxClicksFocus());
            return;
        }
        ASSERT_TRUE(x.connect(qEnvironmentVariable("DISPLAY")));
        x.askForDesktops(2);
        ASSERT_TRUE(XWindows::waitFor([&] { return x.desktops() == 2 && x.currentDesktop() == 0; }))
            << "desktops " << x.desktops() << ", current " << x.currentDesktop();
        TrayIcon::setTrayAvailableForTest(true);
        writeIni({QStringLiteral("Autosave=False"), QStringLiteral("ShowInTaskbar=2"),
                  QStringLiteral("RestoreWindowSize=True"),
                  QStringLiteral("WindowLeft=%1").arg(Screen::toTwipsX(60)),
                  QStringLiteral("WindowTop=%1").arg(Screen::toTwipsY(60)),
                  QStringLiteral("WindowWidth=%1").arg(Screen::toTwipsX(600)),
                  QStringLiteral("WindowHeight=%1").arg(Screen::toTwipsY(450))});
        frmClient& w = Forms::get<frmClient>();
        ASSERT_TRUE(showActive(w));
        ASSERT_TRUE(
            XWindows::waitFor([&] { return x.activeWindow() == idOf(&w) && x.wmState(idOf(&w)) == 1; }));
        onDisplay(w);
    }

    // The task-bar stand-in's button, which "When Minimized" shows only for a minimised main window.
    static bool standInShown()
    {
        const frmTaskbar* bar = Forms::find<frmTaskbar>();
        return bar && bar->isVisible();
    }

    // What the program shows of its main window.
    std::string described(frmClient& w)
    {
        return std::string("visible ") + (w.isVisible() ? "yes" : "no") + ", minimised " +
               (w.isMinimized() ? "yes" : "no") + ", mapped " + (x.viewable(idOf(&w)) ? "yes" : "no") +
               ", WM_STATE " + std::to_string(x.wmState(idOf(&w))) + ", stand-in " +
               (standInShown() ? "shown" : "not shown") + ", desktop " + std::to_string(x.currentDesktop());
    }

    XWindows x;
};

TEST_P(OtherDesktopTest, ADesktopLeftAndComeBackToLeavesTheChatWindowWhereItWas)
{
    runOnDisplay([this](frmClient& w) {
        const quint32 main = idOf(&w);
        const QRect before = x.frame(main);
        x.showDesktop(1);
        ASSERT_TRUE(XWindows::waitFor([&] { return x.currentDesktop() == 1 && !x.viewable(main); }))
            << described(w);
        // The program hears of the window manager's change and does what it does with it.
        XWindows::waitFor([] { return false; }, 700);
        EXPECT_TRUE(w.isVisible()) << "hidden while away: " << described(w);
        EXPECT_FALSE(standInShown()) << described(w);

        x.showDesktop(0);
        EXPECT_TRUE(XWindows::waitFor([&] {
            return x.currentDesktop() == 0 && x.viewable(main) && w.isVisible() && !w.isMinimized();
        })) << "back on its desktop: "
            << described(w);
        XWindows::waitFor([] { return false; }, 500);
        EXPECT_TRUE(x.viewable(main) && w.isVisible() && !w.isMinimized()) << described(w);
        EXPECT_FALSE(standInShown()) << described(w);
        EXPECT_EQ(x.frame(main), before);
    });
}

TEST_P(OtherDesktopTest, TheUsersMinimiseStillHidesItInTheTray)
{
    runOnDisplay([this](frmClient& w) {
        // As the caption's button and a task bar ask for it (WM_CHANGE_STATE).
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                    {QStringLiteral("windowminimize"), QString::number(idOf(&w))}),
                  0);
        EXPECT_TRUE(XWindows::waitFor([&] { return !w.isVisible() && w.isMinimized() && standInShown(); }))
            << described(w);
        EXPECT_TRUE(XWindows::waitFor([&] { return !x.viewable(idOf(&w)); })) << described(w);
    });
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, OtherDesktopTest,
                         ::testing::Values("openbox", "metacity", "xfwm4", "kwin_x11", "icewm", "fluxbox"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

} // namespace
