// The windows that the main window places (centred on it, or offset from it) open where
// their rule puts them, with the main window near the screen's corner and away from it, and
// wholly inside the screen when the main window lies at an edge or partly off the screen;
// those centred on the screen open there wherever it lies.

#include "dialogs/frmAlertList.h"
#include "dialogs/frmAlertShow.h"
#include "dialogs/frmBroadChannel.h"
#include "dialogs/frmBroadcast.h"
#include "dialogs/frmConnect.h"
#include "dialogs/frmCreateAlert.h"
#include "dialogs/frmEditMessage.h"
#include "dialogs/frmFileTransfer.h"
#include "dialogs/frmFindText.h"
#include "dialogs/frmLog.h"
#include "dialogs/frmMessageBoard.h"
#include "dialogs/frmNicknames.h"
#include "dialogs/frmOperator.h"
#include "dialogs/frmOptionsPanel.h"
#include "dialogs/frmPlugin.h"
#include "dialogs/frmPluginAutomation.h"
#include "dialogs/frmPrivateChat.h"
#include "dialogs/frmStickyMessage.h"
#include "dialogs/frmUserList.h"
#include "platform/Screen.h"
#include "settings/Globals.h"
#include "window/MainWindowTestSupport.h"

#include <QApplication>
#include <QScreen>
#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Where a window's rule puts its frame, from the main window's frame and its own size.
using Rule = std::function<QPoint(const QRect& main, const QSize& own)>;

QPoint centred(const QRect& m, const QSize& own)
{
    return {m.x() + (m.width() - own.width()) / 2, m.y() + (m.height() - own.height()) / 2};
}

struct Placed
{
    const char* name;
    std::function<Form&()> open;
    Rule rule;
};

template <class F> Placed placed(const char* name, Rule rule = centred)
{
    return {name,
            []() -> Form& {
                Forms::unload<F>();
                QApplication::processEvents();
                Form& f = Forms::get<F>();
                f.show();
                return f;
            },
            std::move(rule)};
}

const std::vector<Placed>& ownerPlaced()
{
    static const std::vector<Placed> list = {
        placed<frmAlertList>("frmAlertList"),
        placed<frmAlertShow>("frmAlertShow"),
        placed<frmCreateAlert>("frmCreateAlert"),
        placed<frmEditMessage>("frmEditMessage"),
        placed<frmLog>("frmLog"),
        placed<frmMessageBoard>("frmMessageBoard"),
        placed<frmNicknames>("frmNicknames"),
        placed<frmOperator>("frmOperator"),
        placed<frmOptionsPanel>("frmOptionsPanel"),
        placed<frmPlugin>("frmPlugin"),
        placed<frmPluginAutomation>("frmPluginAutomation"),
        placed<frmFindText>(
            "frmFindText",
            [](const QRect& m, const QSize&) { return QPoint(m.x() + Screen::px(100), m.y() + m.height()); }),
        placed<frmPrivateChat>("frmPrivateChat",
                               [](const QRect& m, const QSize&) {
                                   return QPoint((m.left() + m.width()) / 2, (m.top() + m.height()) / 2);
                               }),
    };
    return list;
}

class OwnerPlacedWindowsTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        writeIni({QStringLiteral("Autosave=False")});
        load().show();
        script().setAutoAnswer(true);
    }
    QRect area() const { return main->screen()->availableGeometry(); }
    // The main window's frame with its top left corner at `at`.
    void moveMain(QPoint at)
    {
        main->move(at);
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(OwnerPlacedWindowsTest, WithRoomEachOpensWhereItsRulePutsIt)
{
    // Small enough a main window that every rule's place is on the screen.
    main->resize(main->minimumSize());
    const QRect screen = area();
    for (const Placed& p : ownerPlaced()) {
        SCOPED_TRACE(p.name);
        moveMain(screen.topLeft());
        Form& f = p.open();
        const QSize own = f.frameGeometry().size();
        // A main window placed so that this window's rule leaves it inside the screen.
        const QRect m = main->frameGeometry();
        const QPoint shift = screen.topLeft() - p.rule(m, own);
        moveMain(screen.topLeft() + QPoint(std::max(0, shift.x()), std::max(0, shift.y())));
        const QPoint expected = p.rule(main->frameGeometry(), own);
        ASSERT_TRUE(screen.contains(QRect(expected, own))) << "no room for the case on this screen";
        Form& again = p.open();
        EXPECT_EQ(again.frameGeometry().topLeft(), expected);
    }
}

TEST_F(OwnerPlacedWindowsTest, WithTheMainWindowAwayFromTheCornerEachOpensWhereItsRulePutsIt)
{
    // A rule that takes the main window's left or top wrong (as 0, or halved) misses only
    // where neither is 0: the main window stands away from every edge.
    main->resize(main->minimumSize());
    const QRect screen = area();
    const QSize mainSize = main->frameGeometry().size();
    // How far a frame keeps from the nearest edge of the screen; negative when it crosses one.
    const auto room = [&](const QRect& r) {
        return std::min({r.left() - screen.left(), r.top() - screen.top(), screen.right() - r.right(),
                         screen.bottom() - r.bottom()});
    };
    for (const Placed& p : ownerPlaced()) {
        SCOPED_TRACE(p.name);
        const QSize own = p.open().frameGeometry().size();
        // The main window's place that leaves this window the most room on every side (a large
        // one has little), and of those the main window the most.
        QPoint at;
        std::pair<int, int> most{-1, -1};
        for (int x = screen.left(); x + mainSize.width() <= screen.right() + 1; x += 2) {
            for (int y = screen.top(); y + mainSize.height() <= screen.bottom() + 1; y += 2) {
                const QRect m(QPoint(x, y), mainSize);
                const std::pair<int, int> r{std::min(room(m), room(QRect(p.rule(m, own), own))), room(m)};
                if (r > most) {
                    most = r;
                    at = {x, y};
                }
            }
        }
        ASSERT_GE(most.first, 8) << "no room for the case on this screen";
        ASSERT_GE(most.second, 20) << "no room for the case on this screen";
        moveMain(at);
        const QPoint got = p.open().frameGeometry().topLeft();
        const QPoint want = p.rule(main->frameGeometry(), own);
        EXPECT_EQ(got, want) << "at " << got.x() << "," << got.y() << ", not " << want.x() << "," << want.y()
                             << ", with the main window at " << at.x() << "," << at.y();
    }
}

TEST_F(OwnerPlacedWindowsTest, WithTheMainWindowAtOrPastAnEdgeEachLiesWhollyOnTheScreen)
{
    const QRect screen = area();
    const QSize mainSize = main->frameGeometry().size();
    const struct
    {
        const char* edge;
        QPoint at;
    } edges[] = {
        {"left", {screen.left(), screen.top() + 40}},
        {"right", {screen.right() + 1 - mainSize.width(), screen.top() + 40}},
        {"top", {screen.left() + 40, screen.top()}},
        {"bottom", {screen.left() + 40, screen.bottom() + 1 - mainSize.height()}},
        // Dragged half off the screen: even a window smaller than the main one would leave it.
        {"left, half off", {screen.left() - mainSize.width() / 2, screen.top() + 40}},
        {"bottom, half off", {screen.left() + 40, screen.bottom() + 1 - mainSize.height() / 2}},
    };
    for (const auto& e : edges) {
        moveMain(e.at);
        for (const Placed& p : ownerPlaced()) {
            SCOPED_TRACE(testing::Message() << p.name << " with the main window at the " << e.edge);
            const QRect frame = p.open().frameGeometry();
            EXPECT_TRUE(screen.contains(frame))
                << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        }
    }
}

TEST_F(OwnerPlacedWindowsTest, ThoseCentredOnTheScreenOpenInItsMiddleWhereverTheMainWindowLies)
{
    // The sending side only waits for an answer: opening it starts nothing.
    G.FileTransferSending = true;
    const std::vector<Placed> onScreen = {
        placed<frmFileTransfer>("frmFileTransfer"), placed<frmStickyMessage>("frmStickyMessage"),
        placed<frmBroadcast>("frmBroadcast"),       placed<frmBroadChannel>("frmBroadChannel"),
        placed<frmUserList>("frmUserList"),         placed<frmConnect>("frmConnect"),
    };
    const QRect screen = area();
    const QSize mainSize = main->frameGeometry().size();
    // The main window in the top left and in the bottom right corner.
    const QPoint corners[] = {
        screen.topLeft(), {screen.right() + 1 - mainSize.width(), screen.bottom() + 1 - mainSize.height()}};
    for (const QPoint at : corners) {
        moveMain(at);
        for (const Placed& p : onScreen) {
            SCOPED_TRACE(testing::Message()
                         << p.name << " with the main window at " << at.x() << "," << at.y());
            // Its frame, not only its inside, stands in the middle.
            const QRect frame = p.open().frameGeometry();
            EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1)
                << frame.x() << " " << frame.width();
            EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 1)
                << frame.y() << " " << frame.height();
        }
    }
}
