// Windows kept inside the screen keep out of the strips that the window manager reserves (a
// panel, a dock): inside the screen's available area, not merely the screen. Offscreen the two
// are the same, so the test runs itself again on an Xvfb display under openbox, whose margins
// reserve a strip of a different width on each side of the screen.

#include "dialogs/DialogKit.h"
#include "platform/WindowHelpers.h"
#include "support/RectText.h"
#include "support/DesktopTools.h"
#include "support/RunAgain.h"
#include "support/VirtualDisplay.h"
#include "support/WindowManager.h"
#include "support/ZtTest.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Set in the run on the display: the one that checks the windows.
const char* const kOnDisplay = "ZT_AVAILABLE_AREA_ON_DISPLAY";

// The strips that openbox keeps for itself, each side its own width.
constexpr int kLeft = 48, kTop = 24, kRight = 32, kBottom = 64;

class AvailableAreaTest : public ZtTest
{
protected:
    // Xvfb with openbox on it, its settings and the files it writes kept in the scratch folder.
    // False when either did not start.
    bool startDesktop()
    {
        if (!display.start(QStringLiteral("1024x768x24"))) return false;
        return windowManager.start(display.name(), scratch(),
                                   QStringLiteral("  <margins><top>%1</top><bottom>%2</bottom><left>%3</left>"
                                                  "<right>%4</right></margins>\n")
                                       .arg(kTop)
                                       .arg(kBottom)
                                       .arg(kLeft)
                                       .arg(kRight));
    }

    // The window manager ends before the display it runs on.
    VirtualDisplay display;
    WindowManager windowManager;
};

// The outer frame of a window once the window manager has mapped and framed it at `expected`;
// whatever it has after a while when it never gets there.
QRect frameOnceFramed(QWidget& w, const QRect& expected)
{
    // Not there in time: the comparison that follows says where it is.
    static_cast<void>(QTest::qWaitFor([&] { return w.isVisible() && w.frameGeometry() == expected; }, 10000));
    return w.frameGeometry();
}

// The checks, in the run on openbox's display.
void checkOnTheDisplay()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect whole = screen->geometry();
    const QRect area = whole.adjusted(kLeft, kTop, -kRight, -kBottom);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->availableGeometry() == area; }, 10000))
        << "the available area is " << rectText(screen->availableGeometry()) << " of the screen's " << rectText(whole)
        << ", not " << rectText(area);

    // A framed window that lends its frame to windows placed before they are shown.
    QWidget owner;
    owner.resize(200, 100);
    owner.move(area.topLeft() + QPoint(100, 100));
    owner.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return owner.frameGeometry().size() != owner.size(); }, 10000))
        << "the window manager did not frame the window";
    const QSize extra = owner.frameGeometry().size() - owner.size();

    const QSize inner(300, 200);
    const QSize frame = inner + extra;
    const struct
    {
        const char* name;
        std::function<void(QWidget&)> place;
        QPoint expected;          // the frame's top left corner
        bool framedFirst = false; // placed once shown and framed, not before it is shown
    } cases[] = {
        // Not into the corner: openbox places a window asked to stand at 0,0 itself.
        {"past the left edge",
         [&](QWidget& w) {
             WindowHelpers::moveInsideScreen(&w, {whole.left() - 50, area.top() + 100}, &owner);
         },
         {area.left(), area.top() + 100}},
        {"past the top edge",
         [&](QWidget& w) {
             WindowHelpers::moveInsideScreen(&w, {area.left() + 100, whole.top() - 50}, &owner);
         },
         {area.left() + 100, area.top()}},
        {"past the bottom right corner",
         [&](QWidget& w) { WindowHelpers::moveInsideScreen(&w, whole.bottomRight(), &owner); },
         area.bottomRight() + QPoint(1, 1) - QPoint(frame.width(), frame.height())},
        // Wider than the area and past its right edge: its left edge stays in.
        {"wider than the area",
         [&](QWidget& w) {
             w.resize(area.width() + 100, inner.height());
             WindowHelpers::moveInsideScreen(&w, {whole.right(), area.top() + 10}, &owner);
         },
         {area.left(), area.top() + 10}},
        // The middle of the area, which the strips' unlike widths move off the screen's middle.
        // Without a main window to lend its frame, a window is centred with its own once shown.
        {"centred on the screen", [](QWidget& w) { DialogKit::centreOnScreen(&w); },
         area.topLeft() + QPoint((area.width() - frame.width()) / 2, (area.height() - frame.height()) / 2),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = std::make_unique<QWidget>();
        w->resize(inner);
        if (c.framedFirst) {
            w->show();
            ASSERT_TRUE(QTest::qWaitFor([&] { return w->frameGeometry().size() == inner + extra; }, 10000));
        }
        c.place(*w);
        w->show();
        const QRect expected(c.expected, w->size() + extra);
        const QRect got = frameOnceFramed(*w, expected);
        EXPECT_EQ(got, expected) << "at " << rectText(got) << ", not " << rectText(expected)
                                 << "; the available area is " << rectText(area);
        EXPECT_TRUE(area.contains(got) || got.width() > area.width()) << rectText(got);
    }
}

} // namespace

TEST_F(AvailableAreaTest, WindowsKeptInsideTheScreenKeepOutOfTheWindowManagersStrips)
{
    if (qEnvironmentVariableIsSet(kOnDisplay)) {
        checkOnTheDisplay();
        return;
    }
    requireDesktopTools({"Xvfb", "openbox"});
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(startDesktop()) << "Xvfb or openbox did not start";
    runThisTestOnDisplay(display.name(), kOnDisplay);
}
