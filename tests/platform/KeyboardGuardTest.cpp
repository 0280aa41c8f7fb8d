#include "platform/KeyboardGuard.h"

#include "platform/KeyboardGuardSteps.h"
#include "platform/UserInput.h"
#include "platform/WindowHelpers.h"
#include "support/Pump.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

// Which of the window manager's offers count as the user's while the hold lasts: the user's key or
// click comes after the program's own show; the offers its own requests caused do not.
TEST(KeyboardGuardOffers, OnlyAnOfferLaterThanTheProgramsOwnLastRequestIsTheUsers)
{
    struct Case
    {
        const char* what;
        uint32_t own;
        uint32_t offer;
        bool users;
    };
    const Case cases[] = {
        {"the user's key switch after the show", 1000, 1400, true},
        {"the window manager's answer at the request's own time", 1000, 1000, false},
        {"the last input the window manager saw, before the show", 1000, 370, false},
        {"an offer without a time", 1000, 0, false},
        {"an offer without a time, late in the clock's range", 0x90000000u, 0, false},
        {"the user's click after the server's clock wrapped", 0xFFFFFF00u, 0x10, true},
        {"a stale offer from before the clock wrapped", 0x10, 0xFFFFFF00u, false},
    };
    for (const Case& c : cases) {
        KeyboardGuard::Offers offers;
        offers.ownRequestAt(c.own);
        EXPECT_EQ(offers.usersOffer(c.offer), c.users) << c.what;
    }
}

TEST(KeyboardGuardOffers, TheProgramsLatestRequestCountsAndAnEarlierOrTimelessOneLeavesIt)
{
    KeyboardGuard::Offers offers;
    offers.ownRequestAt(1000);
    offers.ownRequestAt(2000); // a second popup while the hold lasts
    EXPECT_FALSE(offers.usersOffer(1500)) << "the window manager's answer to the second popup";
    offers.ownRequestAt(1200); // an older time read late
    offers.ownRequestAt(0);
    EXPECT_FALSE(offers.usersOffer(1900));
    EXPECT_TRUE(offers.usersOffer(2001));
}

TEST(KeyboardGuardOffers, NoneIsTheUsersBeforeTheProgramsOwnTimeIsKnown)
{
    // Without the X server's clock, offers are turned away, as the hold always did.
    KeyboardGuard::Offers offers;
    EXPECT_FALSE(offers.usersOffer(5000));
}

// What the guard does about each press and offer: only the user's own going to a window that takes
// the keyboard ends the hold, and where a box blocks that window the box takes the keyboard.
TEST(KeyboardGuardSteps, OnlyTheUsersPressOrOfferIntoAWindowThatTakesTheKeyboardEndsTheHold)
{
    using Action = KeyboardGuard::Step::Action;
    // Identities only: neither is shown.
    QWindow chat, box;
    const KeyboardGuard::Target plain{&chat, true, nullptr};
    const KeyboardGuard::Target blocked{&chat, true, &box};
    const KeyboardGuard::Target preview{&chat, false, nullptr};
    const KeyboardGuard::Target blockedPreview{&chat, false, &box};
    const KeyboardGuard::Target notOurs{};
    const auto press = [](quint32 button, bool sent = false, bool emulated = false) {
        return X11Events::ButtonPress{0x2a00007, 1500, button, sent, emulated};
    };
    const KeyboardGuard::Step nothing{};
    const KeyboardGuard::Step releaseToChat{Action::Release, &chat, false};
    const KeyboardGuard::Step releaseToBox{Action::Release, &box, false};

    struct PressCase
    {
        const char* what;
        bool held;
        X11Events::ButtonPress press;
        KeyboardGuard::Target target;
        KeyboardGuard::Step expected;
    };
    const PressCase presses[] = {
        {"a left click into the window", true, press(1), plain, releaseToChat},
        {"a middle click", true, press(2), plain, releaseToChat},
        {"a right click", true, press(3), plain, releaseToChat},
        {"a click into a window a box blocks: the box takes the keyboard", true, press(1), blocked,
         releaseToBox},
        {"a wheel notch up", true, press(4), plain, nothing},
        {"a wheel notch down", true, press(5), plain, nothing},
        {"a wheel notch sideways", true, press(6), plain, nothing},
        {"a wheel notch sideways, the other way", true, press(7), blocked, nothing},
        {"the back button", true, press(8), plain, nothing},
        {"a press another program sent", true, press(1, true), plain, nothing},
        {"a press XInput 2 made up from a touch", true, press(1, false, true), plain, nothing},
        {"a click on the preview, which never takes the keyboard", true, press(1), preview, nothing},
        {"a click on the preview while a box blocks it", true, press(1), blockedPreview, nothing},
        {"a click in another program's window", true, press(1), notOurs, nothing},
        {"a click while the guard does not hold", false, press(1), blocked, nothing},
    };
    for (const PressCase& c : presses)
        EXPECT_TRUE(KeyboardGuard::onPress(c.held, c.press, c.target) == c.expected) << c.what;

    KeyboardGuard::Offers offers;
    offers.ownRequestAt(1000);
    // Taken: Qt would pass an offer on to a window modal to Qt.
    const KeyboardGuard::Step releaseChat{Action::Release, &chat, true};
    const KeyboardGuard::Step releaseBox{Action::Release, &box, true};
    const KeyboardGuard::Step askAgain{Action::AskForAttention, &chat, true};
    const KeyboardGuard::Step takenOnly{Action::Nothing, nullptr, true};
    struct OfferCase
    {
        const char* what;
        bool held;
        uint32_t time;
        KeyboardGuard::Target target;
        KeyboardGuard::Step expected;
    };
    const OfferCase offered[] = {
        {"the user's switch to the window", true, 1400, plain, releaseChat},
        {"the user's switch to a blocked window: the box takes the keyboard", true, 1400, blocked,
         releaseBox},
        {"an answer to the program's own show", true, 1000, plain, askAgain},
        {"a stale offer", true, 370, blocked, askAgain},
        {"an offer without a time", true, 0, plain, askAgain},
        {"the user's switch to the preview, which never takes the keyboard", true, 1400, preview, takenOnly},
        {"a stale offer to the preview", true, 370, preview, takenOnly},
        {"an offer to another program's window", true, 1400, notOurs, nothing},
        {"an offer while the guard does not hold: Qt's", false, 1400, blocked, nothing},
    };
    for (const OfferCase& c : offered)
        EXPECT_TRUE(KeyboardGuard::onOffer(c.held, offers, c.time, c.target) == c.expected) << c.what;

    // Read on its way to the window manager, which acts on it too.
    struct ActivationCase
    {
        const char* what;
        bool held;
        bool fromPager;
        KeyboardGuard::Target target;
        KeyboardGuard::Step expected;
    };
    const ActivationCase activations[] = {
        {"a task bar's activation of the window", true, true, plain, releaseToChat},
        {"a task bar's activation of a window a box blocks: the box takes the keyboard", true, true, blocked,
         releaseToBox},
        {"a task bar's activation of a blocked window while the guard does not hold: the box", false, true,
         blocked, releaseToBox},
        {"a task bar's activation of a window no box blocks while the guard does not hold", false, true,
         plain, nothing},
        {"the program's own request to activate the window", true, false, blocked, nothing},
        {"a task bar's activation of another program's window", true, true, notOurs, nothing},
    };
    for (const ActivationCase& c : activations)
        EXPECT_TRUE(KeyboardGuard::onActivationRequest(c.held, c.fromPager, c.target) == c.expected)
            << c.what;
}

// The X server's word that the keyboard left a window of the program, which Qt still takes as active
// for a while after its FocusOut.
void focusLeft(const QWidget& window)
{
    xcb_focus_out_event_t out{};
    out.response_type = XCB_FOCUS_OUT;
    out.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
    out.event = static_cast<xcb_window_t>(window.windowHandle()->winId());
    out.mode = XCB_NOTIFY_MODE_NORMAL;
    qintptr result = 0;
    QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &out, &result);
}

// The user's own activation ends the hold, whatever way it comes (a click, the tray: an asked
// bringToFront), and the window it brings up takes the keyboard. From then on the program counts as
// having the keyboard, also before the window system says so: a popup meanwhile is no reason to hold.
TEST(KeyboardGuardTest, TheUsersOwnActivationEndsTheHold)
{
    const struct
    {
        const char* what;
        bool qtStillTakesItAsActive;
    } ways[] = {
        {"another program's window has the keyboard", false},
        {"the X server took the keyboard from the window, which Qt still takes as active", true},
    };
    for (const auto& c : ways) {
        SCOPED_TRACE(c.what);
        QWidget main;
        main.resize(300, 200);
        main.show();
        // The user works in another program: a bare native window is none of the program's widget
        // windows, so while it has the keyboard no window of the program is active.
        QWindow other;
        other.resize(300, 200);
        if (c.qtStillTakesItAsActive) {
            main.activateWindow();
            ASSERT_TRUE(Pump::until([&] { return QApplication::activeWindow() == &main; }));
            focusLeft(main);
            ASSERT_TRUE(KeyboardGuard::elsewhere());
        } else {
            other.show();
            other.requestActivate();
            ASSERT_TRUE(Pump::until([&] { return QGuiApplication::focusWindow() == &other; }));
            ASSERT_EQ(QApplication::activeWindow(), nullptr);
        }

        // A chat line pops the main window up, unasked.
        WindowHelpers::bringToFront(&main);
        ASSERT_TRUE(KeyboardGuard::held());
        ASSERT_TRUE(main.windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));

        {
            const UserInput::Scope byUser;
            WindowHelpers::bringToFront(&main);
        }
        EXPECT_FALSE(KeyboardGuard::held()) << "the user's activation left the guard holding";
        EXPECT_FALSE(main.windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
        EXPECT_TRUE(Pump::until([&] { return QApplication::activeWindow() == &main; }))
            << "the window the user asked for was not activated";
        WindowHelpers::bringToFront(&main);
        EXPECT_FALSE(KeyboardGuard::held())
            << "a popup after the user's activation took the program for elsewhere";
        KeyboardGuard::release();
    }
}

} // namespace
