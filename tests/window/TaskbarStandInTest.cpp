// With the task-bar window shown while the main window is minimised, minimising the main window
// through the window manager (its caption's button) sticks, and the task-bar window's button, which
// the user clicks, still brings the main window back. Offscreen there is no window manager to map
// the task-bar window its own way, so the test runs itself again on an Xvfb display under each
// window manager, where some map a window shown minimised in normal state first; the main window
// hidden in the tray and left on the task bar, each a test of its own. And where the window manager
// answers each request to minimise the task-bar window with the normal state (the X server of a
// wlroots compositor, while the window has the keyboard), the window is sent back to its button once,
// not for ever.

#include "platform/Forms.h"
#include "platform/WindowStates.h"
#include "settings/Globals.h"
#include "support/BareWindowManager.h"
#include "support/WindowManager.h"
#include "support/XWindows.h"
#include "window/MainWindowTestSupport.h"
#include "window/TrayIcon.h"
#include "window/frmTaskbar.h"

#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <optional>
#include <tuple>
#include <xcb/xcb.h>

namespace {

const char* const kOnDisplay = "ZT_TASKBAR_STAND_IN_ON_DISPLAY";
const char* const kOnRefusingDisplay = "ZT_TASKBAR_STAND_IN_ON_REFUSING_DISPLAY";

// Where the main window goes when minimised: hidden in the tray, or left on the task bar.
enum class Minimised
{
    InTheTray,
    OnTheTaskBar,
};

const char* nameOf(Minimised m)
{
    return m == Minimised::InTheTray ? "HiddenInTheTray" : "MinimisedToTheTaskBar";
}

bool xdotool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Waits in the event loop, as the program idles, so that each event of the window manager's is
// handled as it comes: a poll that sleeps between turns reads a property only once the window
// manager has changed it again, and misses what it said meanwhile. A condition met once counts:
// after quit() the loop still handles the events it has read, which may change it again before
// exec() returns.
bool waitFor(const std::function<bool()>& condition, int milliseconds)
{
    if (condition()) return true;
    bool met = false;
    QEventLoop loop;
    QTimer check;
    check.callOnTimeout([&] {
        if (condition()) {
            met = true;
            loop.quit();
        }
    });
    check.start(5);
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return met || condition();
}

quint32 idOf(const QWidget& w)
{
    return static_cast<quint32>(w.winId());
}

class TaskbarStandInTest : public MainWindowTest,
                           public ::testing::WithParamInterface<std::tuple<const char*, Minimised>>
{
protected:
    void TearDown() override
    {
        TrayIcon::setTrayAvailableForTest(std::nullopt);
        MainWindowTest::TearDown();
    }

    void checkOnTheDisplay(Minimised minimised);

    // What the window manager says of the window, for a failure's message.
    std::string described(const QWidget* w)
    {
        if (!w) return "none";
        return QStringLiteral("visible %1, minimised %2, exposed %3, states %4")
            .arg(w->isVisible())
            .arg(w->isMinimized())
            .arg(w->windowHandle() && w->windowHandle()->isExposed())
            .arg(x.states(idOf(*w)).join(QLatin1Char(' ')))
            .toStdString();
    }

    XWindows x;
};

void TaskbarStandInTest::checkOnTheDisplay(Minimised minimised)
{
    writeIni({QStringLiteral("Autosave=False"), QStringLiteral("ShowInTaskbar=2")});
    frmClient& w = load();
    ASSERT_TRUE(showActive(w));
    ASSERT_TRUE(x.connect(qEnvironmentVariable("DISPLAY")));

    const bool tray = minimised == Minimised::InTheTray; // else left on the task bar
    const char* const what = tray ? "hidden in the tray" : "minimised to the task bar";
    TrayIcon::setTrayAvailableForTest(tray);
    // Off the screen: hidden, or minimised on the task bar (a window manager that lets go of a
    // hidden window may say it is normal now).
    const auto away = [&] {
        return !w.windowHandle()->isExposed() && (tray ? w.isHidden() : w.isMinimized());
    };
    for (int i = 1; i <= 10; ++i) {
        SCOPED_TRACE(QStringLiteral("the main window %1, minimised %2 times").arg(what).arg(i).toStdString());
        ASSERT_TRUE(waitFor([&] { return x.activeWindow() == idOf(w) && w.isActiveWindow(); }, 5000))
            << "the main window is not active: " << std::hex << x.activeWindow();
        // The caption's minimise button: the window manager is asked to iconify the window.
        ASSERT_TRUE(xdotool({QStringLiteral("windowminimize"), QString::number(idOf(w))}));
        frmTaskbar* bar = nullptr;
        // The window manager has taken the task-bar window on and minimised it, and the program has
        // heard of it. Qt's own minimised state and the hidden state it writes before mapping are
        // there before the window manager has seen the window (kwin then maps it normal first).
        ASSERT_TRUE(waitFor(
            [&] {
                bar = Forms::find<frmTaskbar>();
                return bar && bar->isVisible() && bar->isMinimized() && bar->windowHandle() &&
                       x.stacking().contains(idOf(*bar)) && WindowStates::iconic(bar).value_or(false) &&
                       x.states(idOf(*bar)).contains(QLatin1String("_NET_WM_STATE_HIDDEN")) && away();
            },
            15000))
            << "task-bar window: " << described(bar) << " (managed "
            << (bar && x.stacking().contains(idOf(*bar))) << ", iconic "
            << (bar ? WindowStates::iconic(bar).value_or(false) : false)
            << "); main window: " << described(&w);
        // What the window manager still sends of the task-bar window's mapping comes and goes.
        EXPECT_FALSE(waitFor([&] { return !away(); }, 300))
            << "the main window came back: " << described(&w) << "; task-bar window: " << described(bar);
        EXPECT_TRUE(bar->isVisible() && bar->isMinimized()) << described(bar);
        if (HasFailure()) return;

        // The task-bar window's button, clicked: the task bar asks the window manager to activate it.
        x.activate(idOf(*bar));
        EXPECT_TRUE(waitFor([&] { return w.isVisible() && !w.isMinimized() && w.isActiveWindow(); }, 5000))
            << "the main window did not come back: " << described(&w)
            << "; task-bar window: " << described(bar);
        // "When minimized": the button goes with the main window's return. A user's next minimise
        // comes after the window manager has let go of it.
        const quint32 barId = idOf(*bar);
        EXPECT_TRUE(waitFor([&] { return !bar->isVisible() && !x.stacking().contains(barId); }, 5000))
            << described(bar);
        if (HasFailure()) return;
    }
}

// The window manager's part, as the X server of a wlroots compositor plays it for the window that
// has the keyboard: the window is taken on in normal state, and each request to minimise it
// (WM_CHANGE_STATE) is answered with the normal state again.
class RefusingWindowManager
{
public:
    explicit RefusingWindowManager(const QString& display) : wm_(display), changeState_(wm_.atom("WM_CHANGE_STATE"))
    {
    }

    bool ok() const { return wm_.ok(); }
    void take(quint32 window) { window_ = window; }
    int requests() const { return requests_; }

    // Answers what has come so far.
    void answer()
    {
        constexpr uint32_t kNormalState = 1, kIconicState = 3;
        wm_.take([this](const xcb_generic_event_t& e) {
            const uint8_t type = e.response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY && reinterpret_cast<const xcb_map_notify_event_t&>(e).window == window_)
                wm_.setWmState(window_, kNormalState);
            if (type != XCB_CLIENT_MESSAGE) return;
            const auto& m = reinterpret_cast<const xcb_client_message_event_t&>(e);
            if (m.window == window_ && m.type == changeState_ && m.data.data32[0] == kIconicState) {
                ++requests_;
                wm_.setWmState(window_, kNormalState);
            }
        });
    }

private:
    BareWindowManager wm_;
    xcb_atom_t changeState_;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    int requests_ = 0;
};

class TaskbarStandInRefusedTest : public MainWindowTest
{
};

} // namespace

TEST_F(TaskbarStandInRefusedTest, AWindowManagerThatKeepsItNormalGetsOneRequestMoreNotEndlessOnes)
{
    if (!qEnvironmentVariableIsSet(kOnRefusingDisplay)) {
        runThisTestOnABareDisplay(kOnRefusingDisplay);
        return;
    }
    RefusingWindowManager wm(qEnvironmentVariable("DISPLAY"));
    ASSERT_TRUE(wm.ok()) << "no connection to the display";
    writeIni({QStringLiteral("Autosave=False"), QStringLiteral("ShowInTaskbar=0")});
    load();
    // Made before it is shown, so that the window manager's part knows it as it is mapped.
    frmTaskbar& bar = Forms::get<frmTaskbar>();
    wm.take(idOf(bar));
    frmTaskbar::applyShowInTaskbar(0, false);
    ASSERT_TRUE(bar.isVisible());
    // Mapped in the normal state, it is sent back to its button once; the answer to that leaves it
    // there. (The show's own request is a hint, as it is not mapped yet.)
    ASSERT_TRUE(waitFor(
        [&] {
            wm.answer();
            return wm.requests() >= 1;
        },
        15000))
        << "it was never sent back to its button";
    // A further request would come within moments of the last answer: hundreds of them in this time
    // where each answer is asked again.
    EXPECT_FALSE(waitFor(
        [&] {
            wm.answer();
            return wm.requests() > 2;
        },
        500))
        << wm.requests() << " requests to minimise it";
}

TEST_P(TaskbarStandInTest, MinimisingStaysAndTheTaskBarButtonBringsTheMainWindowBack)
{
    const auto [windowManager, minimised] = GetParam();
    if (qEnvironmentVariableIsSet(kOnDisplay)) {
        checkOnTheDisplay(minimised);
        return;
    }
    runThisTestUnder(windowManager, scratch(), kOnDisplay);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, TaskbarStandInTest,
                         ::testing::Combine(::testing::ValuesIn(kWindowManagers),
                                            ::testing::Values(Minimised::InTheTray, Minimised::OnTheTaskBar)),
                         NameUnderWindowManager());
