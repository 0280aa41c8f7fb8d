// The program's reading of how its own windows are stacked follows the X server's stacking of their
// frames as the window manager raises them, and leaves out a popup: fluxbox's stacking list keeps
// the order the windows came in. Two framed windows and a menu on a display of their own, under the
// window managers.

#include "platform/WindowStates.h"
#include "support/WindowManager.h"
#include "support/XWindows.h"
#include "support/ZtTest.h"

#include <QMenu>
#include <QWidget>
#include <QWindow>

namespace {

const char* const kOnDisplay = "ZT_STACKING_ORDER_ON_DISPLAY";

quint32 idOf(const QWidget& window)
{
    return static_cast<quint32>(window.windowHandle()->winId());
}

std::string text(const QList<quint32>& windows)
{
    QStringList ids;
    for (const quint32 w : windows)
        ids << QString::number(w, 16);
    return ids.join(QLatin1Char(' ')).toStdString();
}

class StackingOrderTest : public ZtTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(StackingOrderTest, FollowsTheFramesAsTheWindowManagerRaisesThemWithoutPopups)
{
    if (!qEnvironmentVariableIsSet(kOnDisplay)) {
        runThisTestUnder(GetParam(), scratch(), kOnDisplay);
        return;
    }
    XWindows x;
    ASSERT_TRUE(x.connect(qEnvironmentVariable("DISPLAY")));
    QWidget first;
    QWidget second;
    first.setWindowTitle(QStringLiteral("First"));
    second.setWindowTitle(QStringLiteral("Second"));
    first.setGeometry(40, 40, 300, 200);
    second.setGeometry(200, 120, 300, 200);
    first.show();
    ASSERT_TRUE(XWindows::waitFor([&] { return x.stacking().contains(idOf(first)); })) << "not managed";
    second.show();
    ASSERT_TRUE(XWindows::waitFor([&] { return stackedAbove(x.stacking(), idOf(second), idOf(first)); }))
        << text(x.stacking());
    EXPECT_EQ(WindowStates::stackingOrder(), (QList<quint32>{idOf(first), idOf(second)}));

    QObject context;
    bool restacked = false;
    WindowStates::onEachRestack(&context, [&] { restacked = true; });
    // As a task bar asks for it: the window manager raises the window it makes active.
    x.activate(idOf(first));
    ASSERT_TRUE(XWindows::waitFor([&] { return stackedAbove(x.stacking(), idOf(first), idOf(second)); }))
        << text(x.stacking());
    EXPECT_TRUE(XWindows::waitFor([&] { return restacked; })) << "no word of the restacking";
    EXPECT_EQ(WindowStates::stackingOrder(), (QList<quint32>{idOf(second), idOf(first)}));

    // A menu over them is no window the window manager stacks.
    QMenu menu;
    menu.addAction(QStringLiteral("An item"));
    menu.popup(QPoint(100, 100));
    ASSERT_TRUE(XWindows::waitFor([&] { return menu.windowHandle() && menu.windowHandle()->isExposed(); }));
    EXPECT_EQ(WindowStates::stackingOrder(), (QList<quint32>{idOf(second), idOf(first)}));
}

} // namespace

// Not xfwm4: in this bare set-up (no window of the program active before) it lists none of the
// windows it maps in its stacking within the wait.
INSTANTIATE_TEST_SUITE_P(WindowManagers, StackingOrderTest,
                         ::testing::Values("openbox", "metacity", "icewm", "kwin_x11", "fluxbox"),
                         NameUnderWindowManager());
