// A box that comes up while another program has the keyboard has no owner (an owner would make the
// window manager give it the keyboard), so the program places it itself: centred over the main
// window as an owned box is, on the main window's screen while that is hidden in the tray, its
// frame inside the screen's available area, and it still leaves the keyboard where it is. Offscreen
// there is no window manager to place a window, so each case runs itself again on an Xvfb display
// of its own under each window manager, and reads the frames from the X server.

#include "connection/DatagramFrame.h"
#include "platform/Blocking.h"
#include "platform/Prompts.h"
#include "platform/WindowStates.h"
#include "support/OtherProgram.h"
#include "support/RectText.h"
#include "support/VirtualDisplay.h"
#include "support/WindowManager.h"
#include "support/XWindows.h"
#include "window/ServerConnectedWindow.h"
#include "window/TrayIcon.h"
#include "window/frmClient.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>

namespace {

const char* const kOnDisplay = "ZT_UNASKED_BOX_PLACE_ON_DISPLAY";

// The box, and where the main window is as it comes.
enum class BoxCase
{
    DeclinedFileNearTheBottomRightCorner,
    LongPageAtTheTopLeftCorner,
    DeclinedFileHiddenInTheTray,
    DeclinedFileInTheTraySinceMade,
};

const char* nameOf(BoxCase c)
{
    switch (c) {
    case BoxCase::DeclinedFileNearTheBottomRightCorner:
        return "ADeclinedFileTheMainWindowNearTheBottomRightCorner";
    case BoxCase::LongPageAtTheTopLeftCorner:
        return "ALongPageTheMainWindowAtTheTopLeftCorner";
    case BoxCase::DeclinedFileHiddenInTheTray:
        return "ADeclinedFileTheMainWindowHiddenInTheTray";
    case BoxCase::DeclinedFileInTheTraySinceMade:
        return "ADeclinedFileTheMainWindowInTheTraySinceItWasMade";
    }
    return "";
}

// A frame of `size` centred in `over`, moved inside `area` from each edge it would cross.
QRect centred(const QSize& size, const QRect& over, const QRect& area)
{
    const auto within = [](int at, int length, int first, int span) {
        return std::max(first, std::min(at, first + span - length));
    };
    return {QPoint(within(over.x() + (over.width() - size.width()) / 2, size.width(), area.x(), area.width()),
                   within(over.y() + (over.height() - size.height()) / 2, size.height(), area.y(),
                          area.height())),
            size};
}

bool near(const QRect& frame, const QRect& wanted)
{
    constexpr int kPixels = 3;
    return !frame.isEmpty() && std::abs(frame.x() - wanted.x()) <= kPixels &&
           std::abs(frame.y() - wanted.y()) <= kPixels;
}

} // namespace

class UnaskedBoxPlaceTest : public ServerConnectedWindowTest,
                            public ::testing::WithParamInterface<std::tuple<const char*, BoxCase>>
{
protected:
    bool connects() const override { return qEnvironmentVariableIsSet(kOnDisplay); }
    void TearDown() override
    {
        Set_Prompts(&script());
        TrayIcon::setTrayAvailableForTest(std::nullopt);
        endHelperProcess(other);
        ServerConnectedWindowTest::TearDown();
    }

    // Another program's window, over the left part of the screen.
    void startOtherProgram() { ::startOtherProgram(other, otherId); }

    // The user clicks into the other program, which then has the keyboard.
    void activateOtherProgram()
    {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), otherId});
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), otherId,
                 QString::number(100 + 40 * (++clicks % 2)), QStringLiteral("100"), QStringLiteral("click"),
                 QStringLiteral("1")});
        ASSERT_TRUE(Pump::waitFor(
            [&] { return QString::number(x.activeWindow()) == otherId && !QApplication::activeWindow(); },
            5000))
            << "the other program did not get the keyboard";
    }

    // The main window's frame moved to `topLeft`, in normal state; where the X server has it.
    QRect placeMainWindow(const QPoint& topLeft)
    {
        frmClient& m = w();
        m.showNormal();
        // Moved once framed: a move before that goes by no frame, and a window manager that frames
        // it afterwards (kwin_x11 under load) keeps the inside where it went.
        EXPECT_TRUE(Pump::waitFor([&] { return m.isVisible() && WindowStates::frameExtents(&m); }, 5000))
            << "the window manager never framed the main window";
        m.move(topLeft);
        QRect frame;
        EXPECT_TRUE(Pump::waitFor(
            [&] {
                frame = x.frame(static_cast<quint32>(m.winId()));
                return m.isVisible() && near(frame, QRect(topLeft, frame.size()));
            },
            5000))
            << "the main window's frame stands at " << rectText(frame) << ", asked at " << topLeft.x() << ','
            << topLeft.y();
        return frame;
    }

    // Minimised by the user, with a tray to hide it in.
    void hideMainWindowInTheTray()
    {
        TrayIcon::setTrayAvailableForTest(true);
        frmClient& m = w();
        m.setWindowState(m.windowState() | Qt::WindowMinimized);
        ASSERT_TRUE(Pump::waitFor([&] { return m.isMinimized() && !m.isVisible(); }, 5000))
            << "minimised " << m.isMinimized() << ", visible " << m.isVisible();
        ASSERT_TRUE(
            Pump::waitFor([&] { return !x.stacking().contains(static_cast<quint32>(m.winId())); }, 5000))
            << "the window manager still holds the hidden window";
    }

    // Given the time a window manager takes to hand the keyboard over, were it asked to.
    ::testing::AssertionResult keyboardStaysWithTheOtherProgram()
    {
        if (!Pump::waitFor([&] { return QString::number(x.activeWindow()) != otherId; }, 1500))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the keyboard went to " << x.activeWindow();
    }

    // Brings a box up by `arrive` through the real prompts, and checks that its frame comes up in
    // the middle of `over`, inside `area`, without the keyboard; then answers it.
    void checkBox(const std::function<void()>& arrive, const QRect& over, const QRect& area)
    {
        QtPrompts real;
        Set_Prompts(&real);
        bool checked = false;
        QElapsedTimer waited;
        waited.start();
        QTimer watch;
        watch.callOnTimeout([&] {
            auto* box = qobject_cast<QMessageBox*>(Blocking::innermost());
            if (box && waited.elapsed() > 10000) {
                ADD_FAILURE() << "the box never came on the screen";
                box->reject();
                return;
            }
            if (!box || !box->windowHandle() || !box->windowHandle()->isExposed()) return;
            watch.stop();
            checked = true;
            const auto id = static_cast<quint32>(box->winId());
            // Where the program has placed it once the window manager has framed it: on its way there
            // it may stand at the place it was given for the frame it was expected to get.
            QRect frame;
            const bool placed = Pump::waitFor(
                [&] {
                    frame = x.frame(id);
                    return near(frame, centred(frame.size(), over, area)) && area.contains(frame);
                },
                5000);
            EXPECT_TRUE(placed) << "the box's frame " << rectText(frame) << ", not "
                                << rectText(centred(frame.size(), over, area)) << " (over " << rectText(over)
                                << ", in " << rectText(area) << ")";
            EXPECT_TRUE(area.contains(frame))
                << "the box's frame " << rectText(frame) << " is not inside " << rectText(area);
            EXPECT_TRUE(keyboardStaysWithTheOtherProgram());
            EXPECT_EQ(QString::number(x.inputFocus()), otherId);
            // Where it stays once the window manager has done with it.
            frame = x.frame(id);
            EXPECT_TRUE(near(frame, centred(frame.size(), over, area))) << "moved on to " << rectText(frame);
            box->reject();
        });
        watch.start(20);
        arrive();
        EXPECT_TRUE(Pump::waitFor([&] { return checked && !Blocking::innermost(); }, 15000))
            << "the box never came, or stayed";
        Set_Prompts(&script());
    }

    XWindows x;
    QProcess other;
    QString otherId;
    int clicks = 0;
};

TEST_P(UnaskedBoxPlaceTest, ABoxShownWhileAnotherProgramIsActiveIsCentredOverTheMainWindowInsideTheScreen)
{
    const auto [windowManager, boxCase] = GetParam();
    if (!qEnvironmentVariableIsSet(kOnDisplay)) {
        runThisTestUnder(windowManager, scratch(), kOnDisplay, openboxClicksFocus());
        return;
    }
    ASSERT_TRUE(showActive(w()));
    PeerUser bob("Bob");
    ASSERT_TRUE(login(bob));
    ASSERT_TRUE(x.connect(qEnvironmentVariable("DISPLAY")));
    startOtherProgram();
    if (HasFatalFailure()) return;
    const QRect area = w().screen()->availableGeometry();
    const QByteArray me = DatagramFrame::nameCell(QByteArray("me"));
    // Once the frame the window manager put around the main window is known to Qt (kwin under load
    // tells it late): the place below is worked out from its size, and a move places the frame.
    ASSERT_TRUE(Pump::waitFor(
        [&] { return w().frameGeometry().size() == x.frame(static_cast<quint32>(w().winId())).size(); },
        5000))
        << "Qt's frame " << rectText(w().frameGeometry()) << ", the window manager's "
        << rectText(x.frame(static_cast<quint32>(w().winId())));
    // Far from the screen's middle, where the window manager would put a box of its own accord.
    const QPoint nearBottomRight =
        area.bottomRight() - QPoint(w().frameGeometry().width() + 20, w().frameGeometry().height() + 20);
    const auto declinedFile = [&] { ASSERT_TRUE(bob.send("DENYFILE", me + "Bob")); };

    switch (boxCase) {
    case BoxCase::DeclinedFileNearTheBottomRightCorner: {
        const QRect main = placeMainWindow(nearBottomRight);
        ASSERT_GT((main.center() - area.center()).manhattanLength(), 200) << rectText(main);
        activateOtherProgram();
        if (HasFatalFailure()) return;
        checkBox(declinedFile, main, area);
        return;
    }
    case BoxCase::LongPageAtTheTopLeftCorner: {
        // Taller than half the main window: centred on a window at the screen's top, its caption
        // would stand above the screen. The page pops the main window up as well.
        QStringList lines;
        for (int i = 1; i <= 30; ++i)
            lines << QStringLiteral("All hands on deck: this is line %1 of a long page.").arg(i);
        const QByteArray longPage = lines.join(QLatin1Char('\n')).toLatin1();
        const QRect main = placeMainWindow(area.topLeft());
        activateOtherProgram();
        if (HasFatalFailure()) return;
        checkBox([&] { ASSERT_TRUE(bob.send("PAGE", me + longPage)); }, main, area);
        return;
    }
    case BoxCase::DeclinedFileHiddenInTheTray:
        placeMainWindow(nearBottomRight);
        hideMainWindowInTheTray();
        if (HasFatalFailure()) return;
        activateOtherProgram();
        if (HasFatalFailure()) return;
        checkBox(declinedFile, area, area);
        EXPECT_FALSE(w().isVisible());
        return;
    case BoxCase::DeclinedFileInTheTraySinceMade:
        placeMainWindow(nearBottomRight);
        hideMainWindowInTheTray();
        if (HasFatalFailure()) return;
        // As for a window never yet on the screen: no frame of its own to go by, the box has to wait
        // for its own.
        Set_Box_Anchor(nullptr);
        Set_Box_Anchor(&w());
        activateOtherProgram();
        if (HasFatalFailure()) return;
        checkBox(declinedFile, area, area);
        return;
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, UnaskedBoxPlaceTest,
                         ::testing::Combine(::testing::ValuesIn(kWindowManagers),
                                            ::testing::Values(BoxCase::DeclinedFileNearTheBottomRightCorner,
                                                              BoxCase::LongPageAtTheTopLeftCorner,
                                                              BoxCase::DeclinedFileHiddenInTheTray,
                                                              BoxCase::DeclinedFileInTheTraySinceMade)),
                         NameUnderWindowManager());
