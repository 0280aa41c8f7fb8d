// Where the compositor gives the keyboard to every window that comes up (a platform other than X11,
// named here by the test), a window shown unasked while the user is in another program waits: shown
// to the program, blocking what it blocks, but not mapped, until a window of the program is
// activated or the user asks for one; then the waiting windows are mapped, oldest first. Offscreen,
// with the platform's name given by the test.

#include "platform/UnaskedWait.h"

#include "platform/Blocking.h"
#include "platform/KeyboardGuard.h"
#include "platform/Platform.h"
#include "platform/Prompts.h"
#include "platform/UserInput.h"
#include "platform/WindowHelpers.h"
#include "support/DuringBox.h"
#include "support/Pump.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Whether the window system was asked to put the window on the screen.
bool mapped(const QWidget& w)
{
    return w.windowHandle() && w.windowHandle()->isVisible();
}

// A window of the program's, ready to be shown.
struct Plain
{
    explicit Plain(const char* title)
    {
        widget.setWindowTitle(QString::fromLatin1(title));
        widget.resize(200, 100);
    }
    QWidget widget;
};

class UnaskedWaitTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        useThePlatform(QStringLiteral("wayland"));
        main_.resize(300, 200);
        {
            const UserInput::Start start;
            main_.show();
        }
        UnaskedWait::setAttentionWindow(&main_);
        ASSERT_TRUE(userGoesToTheOtherProgram());
    }
    void TearDown() override
    {
        useThePlatform(std::nullopt);
        UnaskedWait::setAttentionWindow(nullptr);
        KeyboardGuard::release();
        Pump::events();
    }

    static void useThePlatform(std::optional<QString> name)
    {
        Platform::setPlatformNameForTest(std::move(name));
    }

    // A bare native window is none of the program's widget windows: while it is the focus window no
    // window of the program is active, as with another program's.
    ::testing::AssertionResult userGoesToTheOtherProgram()
    {
        if (!other_.isVisible()) {
            other_.resize(300, 200);
            other_.show();
        }
        // The guard refuses the keyboard to the program's windows only.
        other_.setFlag(Qt::WindowDoesNotAcceptFocus, false);
        other_.requestActivate();
        if (!Pump::until([&] { return QGuiApplication::focusWindow() == &other_; }))
            return ::testing::AssertionFailure() << "the other program never got the keyboard";
        if (QApplication::activeWindow())
            return ::testing::AssertionFailure() << "the program is still active";
        return ::testing::AssertionSuccess();
    }
    // The compositor gives the main window the keyboard (the user clicked it, or switched to it).
    ::testing::AssertionResult userComesToTheMainWindow()
    {
        main_.windowHandle()->requestActivate();
        if (!Pump::until([&] { return main_.isActiveWindow(); }))
            return ::testing::AssertionFailure() << "the main window never became active";
        return ::testing::AssertionSuccess();
    }
    // Shown as a datagram's handler shows it: no input of the user's is being handled.
    static void showUnasked(QWidget& w) { w.show(); }

    QWidget main_;
    QWindow other_;
};

// A page's box that comes while the user is in another program waits off the screen: its loop runs
// and it blocks the main window all the while. Once the user comes to the program it is mapped, still
// open and blocking, its loop still running.
TEST_F(UnaskedWaitTest, AnUnaskedBoxWaitsBlockingTheMainWindowAndComesUpWhenTheUserComes)
{
    bool answered = false;
    duringBox(
        [&](QWidget* box) {
            EXPECT_TRUE(box->isVisible()) << "not shown to the program";
            EXPECT_FALSE(mapped(*box)) << "mapped while the user is in another program";
            EXPECT_TRUE(UnaskedWait::waiting(box));
            EXPECT_EQ(Blocking::blockerOf(&main_), box);
            // More of the program's own doings do not bring it up.
            Pump::events();
            EXPECT_FALSE(mapped(*box));

            ASSERT_TRUE(userComesToTheMainWindow());
            EXPECT_TRUE(Pump::until([&] { return mapped(*box); })) << "not mapped once the user came";
            EXPECT_FALSE(UnaskedWait::waiting(box));
            EXPECT_TRUE(Blocking::isBox(box)) << "its coming up ended the box";
            EXPECT_EQ(Blocking::blockerOf(&main_), box);
            EXPECT_FALSE(answered) << "its loop ended before the user answered";
        },
        [&] {
            QtPrompts().msgBox(QStringLiteral("Are you there?"), Mb::OKOnly, QStringLiteral("Page from Bob"));
            answered = true;
        });
    EXPECT_TRUE(answered);
}

// Only an unasked window waits, only on a platform whose compositor gives the keyboard to what comes
// up, and only while the user is in another program.
TEST_F(UnaskedWaitTest, OnlyAnUnaskedWindowWaitsAndOnlyWhereTheCompositorGivesItTheKeyboard)
{
    const struct
    {
        const char* what;
        const char* platform;
        bool userInTheProgram;
        bool asked;
        bool waits;
    } cases[] = {
        {"unasked on Wayland", "wayland", false, false, true},
        {"unasked on another Wayland plugin", "wayland-egl", false, false, true},
        {"asked on Wayland", "wayland", false, true, false},
        {"unasked on Wayland with the user in the program", "wayland", true, false, false},
        {"unasked on X11", "xcb", false, false, false},
        {"unasked offscreen", "offscreen", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        useThePlatform(QString::fromLatin1(c.platform));
        ASSERT_TRUE(c.userInTheProgram ? userComesToTheMainWindow() : userGoesToTheOtherProgram());
        Plain w("a chat");
        if (c.asked) {
            const UserInput::Scope byUser;
            w.widget.show();
        } else {
            showUnasked(w.widget);
        }
        Pump::events();
        EXPECT_EQ(UnaskedWait::waiting(&w.widget), c.waits);
        EXPECT_EQ(mapped(w.widget), !c.waits);
        EXPECT_TRUE(w.widget.isVisible());
        w.widget.hide();
        KeyboardGuard::release();
    }
}

// However the user comes (the compositor gives a window of the program the keyboard, or the user asks
// for one from outside: the tray, also for the main window hidden in it and popped up meanwhile, so
// that no window of the program is there to be activated), every waiting window is mapped, oldest
// first, so that the newest is on top.
TEST_F(UnaskedWaitTest, TheWaitingWindowsComeUpOldestFirstHoweverTheUserComes)
{
    const auto trayClick = [](UnaskedWaitTest& t) {
        const UserInput::Scope byUser;
        WindowHelpers::bringToFront(&t.main_);
        return ::testing::AssertionSuccess();
    };
    const struct
    {
        const char* what;
        bool mainWaitsToo;
        std::function<::testing::AssertionResult(UnaskedWaitTest&)> come;
    } ways[] = {
        {"a window of the program activated", false,
         [](UnaskedWaitTest& t) { return t.userComesToTheMainWindow(); }},
        {"the tray's click", false, trayClick},
        {"the tray's click, the main window popped up from it meanwhile", true, trayClick},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        ASSERT_TRUE(userGoesToTheOtherProgram());
        Plain first("first"), second("second");
        QList<QWidget*> waiting{&first.widget, &second.widget};
        if (way.mainWaitsToo) {
            main_.hide();
            waiting.prepend(&main_);
        }
        QList<QWidget*> order;
        QObject lifetime;
        for (QWidget* w : waiting) {
            w->winId();
            QObject::connect(w->windowHandle(), &QWindow::visibleChanged, &lifetime,
                             [&order, w](bool visible) {
                                 if (visible) order << w;
                             });
        }
        for (QWidget* w : waiting)
            showUnasked(*w);
        Pump::events();
        for (QWidget* w : waiting)
            ASSERT_TRUE(UnaskedWait::waiting(w)) << w->windowTitle().toStdString();
        ASSERT_TRUE(order.isEmpty());

        ASSERT_TRUE(way.come(*this));
        EXPECT_TRUE(Pump::until([&] { return order.size() == waiting.size(); }))
            << "not every waiting window came up";
        EXPECT_EQ(order, waiting);
        for (QWidget* w : waiting)
            EXPECT_FALSE(UnaskedWait::waiting(w)) << w->windowTitle().toStdString();
    }
}

// A waiting window that code hides (a box ended by a datagram) waits no more: it is not mapped when
// the user comes, and its next showing maps it; a waiting box closed by code ends its loop.
TEST_F(UnaskedWaitTest, AWaitingWindowHiddenByCodeWaitsNoMore)
{
    Plain w("a chat");
    showUnasked(w.widget);
    ASSERT_TRUE(UnaskedWait::waiting(&w.widget));
    w.widget.hide();
    EXPECT_FALSE(UnaskedWait::waiting(&w.widget));
    ASSERT_TRUE(userComesToTheMainWindow());
    Pump::events();
    EXPECT_FALSE(w.widget.isVisible());
    EXPECT_FALSE(mapped(w.widget));
    {
        const UserInput::Scope byUser;
        w.widget.show();
    }
    EXPECT_TRUE(Pump::until([&] { return mapped(w.widget); })) << "shown again, it stays off the screen";

    ASSERT_TRUE(userGoesToTheOtherProgram());
    std::optional<int> answer;
    duringBox(
        [&](QWidget* box) {
            ASSERT_TRUE(UnaskedWait::waiting(box));
            static_cast<QDialog*>(box)->reject();
        },
        [&] {
            answer = QtPrompts().msgBox(QStringLiteral("Line"), Mb::OKCancel, QStringLiteral("Broadcast"));
        });
    EXPECT_EQ(answer, std::optional<int>(Mb::Cancel));
}

// Where unasked windows wait, the keyboard guard does not hold for an unasked raise: the compositor
// gives the keyboard to a window whatever its hints, and a refusal would only drop the keys typed
// there. Elsewhere (offscreen stands for X11 here) it holds.
TEST_F(UnaskedWaitTest, TheGuardHoldsOnlyWhereWindowsDoNotWait)
{
    for (const bool wait : {true, false}) {
        SCOPED_TRACE(wait ? "windows wait" : "windows do not wait");
        useThePlatform(wait ? std::optional(QStringLiteral("wayland")) : std::nullopt);
        ASSERT_TRUE(userGoesToTheOtherProgram());
        WindowHelpers::bringToFront(&main_);
        EXPECT_EQ(KeyboardGuard::held(), !wait);
        KeyboardGuard::release();
    }
}

} // namespace
