// The program's own modality: a box blocks the windows open when it came, not one shown afterwards;
// a blocked window's input is eaten and brings the box forward; the newer box blocks the older; a box
// over a window blocks that window alone. Offscreen, through the real prompts where a box comes
// from them; and on a display whose window manager's part the test plays, how the box is brought
// forward where the window manager raises and focuses a window only as it maps it.

#include "platform/Blocking.h"

#include "platform/KeyboardGuard.h"
#include "platform/Prompts.h"
#include "platform/UserInput.h"
#include "platform/WindowHelpers.h"
#include "platform/WindowStates.h"
#include "support/BareWindowManager.h"
#include "support/DuringBox.h"
#include "support/Pump.h"
#include "support/WindowManager.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest/QTest>
#include <QtTest/qtestspontaneevent.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

namespace {

const char* const kOnDisplay = "ZT_BLOCKING_ON_DISPLAY";

// Counts the events of one type that reach an object.
class Counter : public QObject
{
public:
    Counter(QObject* watched, QEvent::Type type) : type_(type) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == type_) ++count;
        return false;
    }

private:
    QEvent::Type type_;
};

// A top-level window with a button and an input line, counting what reaches them.
struct Window
{
    explicit Window(const QString& title)
    {
        widget.setWindowTitle(title);
        auto* layout = new QVBoxLayout(&widget);
        layout->addWidget(&button);
        layout->addWidget(&line);
        button.setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(&button, &QPushButton::clicked, [this] { ++clicks; });
        QObject::connect(&button, &QWidget::customContextMenuRequested, [this] { ++menus; });
        QObject::connect(&button, &QPushButton::pressed, [this] { ++presses; });
        widget.resize(200, 120);
        widget.show();
    }
    // The user brings it to the front: it is the active window.
    void activate()
    {
        const UserInput::Scope user;
        WindowHelpers::bringToFront(&widget);
        Pump::until([this] { return widget.isActiveWindow(); });
    }
    QWidget widget;
    QPushButton button{QStringLiteral("Press")};
    QLineEdit line;
    Counter wheels{&button, QEvent::Wheel};
    Counter mousePresses{&button, QEvent::MouseButtonPress};
    int clicks = 0;
    int menus = 0;
    int presses = 0;
};

// A wheel notch over the widget, as the window system delivers it.
void wheelNotch(QWidget* widget)
{
    const QPointF at = widget->rect().center();
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::instance()->notify(widget, &wheel);
}

void openMessageBox()
{
    QtPrompts().msgBox(QStringLiteral("A broadcast"), Mb::OKOnly, QStringLiteral("Broadcast"));
}

// A dialog shown as a box by hand, ended by its destruction.
std::unique_ptr<QDialog> shownBox(QWidget* only = nullptr)
{
    auto box = std::make_unique<QDialog>();
    Blocking::begin(box.get(), only);
    box->show();
    return box;
}

TEST(BlockingTest, ABoxBlocksTheWindowsOpenWhenItCameAndNotOneShownAfter)
{
    Window before(QStringLiteral("open before"));
    duringBox(
        [&](QWidget* box) {
            Window after(QStringLiteral("shown after"));
            EXPECT_EQ(Blocking::blockerOf(&before.widget), box);
            EXPECT_EQ(Blocking::blockerOf(&after.widget), nullptr);
            EXPECT_EQ(Blocking::blockerOf(box), nullptr);
            EXPECT_TRUE(Blocking::isBox(box));
            EXPECT_FALSE(Blocking::isBox(&before.widget));
            // Not Qt's modality: it would block the later window too.
            EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
            EXPECT_EQ(box->windowModality(), Qt::NonModal);
            // The later window takes the user's input.
            after.activate();
            QTest::mouseClick(&after.button, Qt::LeftButton);
            QTest::keyClicks(&after.line, QStringLiteral("so glad"));
            EXPECT_EQ(after.clicks, 1);
            EXPECT_EQ(after.line.text(), QStringLiteral("so glad"));
            EXPECT_EQ(Blocking::blockerOf(before.widget.windowHandle()), box->windowHandle());
            EXPECT_EQ(Blocking::blockerOf(after.widget.windowHandle()), nullptr);
        },
        openMessageBox);
    EXPECT_EQ(Blocking::innermost(), nullptr);
    EXPECT_EQ(Blocking::blockerOf(&before.widget), nullptr);
}

// Each way of the user's into a blocked window: eaten, and a press of the left, middle or right
// button or a key brings the box forward with the keyboard; a wheel notch, another button, or a press
// into a window that never takes the keyboard (the preview) leaves the keyboard where it is.
TEST(BlockingTest, ABlockedWindowsInputIsEatenAndActivatesTheBox)
{
    struct Case
    {
        const char* what;
        std::function<void(Window&)> input;
        std::function<bool(const Window&)> reached;
        bool activatesTheBox;
        bool neverTakesTheKeyboard = false;
    };
    const Case cases[] = {
        {"a click", [](Window& w) { QTest::mouseClick(&w.button, Qt::LeftButton); },
         [](const Window& w) { return w.clicks > 0; }, true},
        {"a key", [](Window& w) { QTest::keyClicks(&w.line, QStringLiteral("so")); },
         [](const Window& w) { return !w.line.text().isEmpty(); }, true},
        {"a right click", [](Window& w) { QTest::mouseClick(&w.button, Qt::RightButton); },
         [](const Window& w) { return w.menus > 0; }, true},
        {"a middle click", [](Window& w) { QTest::mouseClick(&w.button, Qt::MiddleButton); },
         [](const Window& w) { return w.mousePresses.count > 0; }, true},
        {"a wheel notch", [](Window& w) { wheelNotch(&w.button); },
         [](const Window& w) { return w.wheels.count > 0; }, false},
        {"a click of the back button", [](Window& w) { QTest::mouseClick(&w.button, Qt::BackButton); },
         [](const Window& w) { return w.mousePresses.count > 0; }, false},
        {"a click into a window that never takes the keyboard",
         [](Window& w) { QTest::mouseClick(&w.button, Qt::LeftButton); },
         [](const Window& w) { return w.presses > 0; }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window before(QStringLiteral("open before"));
        if (c.neverTakesTheKeyboard) {
            before.widget.setWindowFlag(Qt::WindowDoesNotAcceptFocus);
            before.widget.show();
        }
        Window elsewhere(QStringLiteral("shown after"));
        elsewhere.widget.hide();
        duringBox(
            [&](QWidget* box) {
                // The user is in another window of the program, not blocked.
                elsewhere.widget.show();
                elsewhere.activate();
                ASSERT_FALSE(box->isActiveWindow());
                c.input(before);
                EXPECT_FALSE(c.reached(before)) << "the blocked window got it";
                if (c.activatesTheBox) {
                    EXPECT_TRUE(Pump::until([&] { return box->isActiveWindow(); }, 200))
                        << "the box was not activated";
                } else {
                    Pump::events();
                    EXPECT_TRUE(elsewhere.widget.isActiveWindow()) << "the box took the keyboard";
                }
            },
            openMessageBox);
    }
}

// The window manager hands the keyboard to a blocked window (the user's switch to it): the box takes
// it; one that another window has taken meanwhile keeps it.
TEST(BlockingTest, ABlockedWindowsActivationGoesToTheBox)
{
    Window before(QStringLiteral("open before"));
    duringBox(
        [&](QWidget* box) {
            // From another window of the program, shown after the box.
            Window after(QStringLiteral("shown after"));
            after.activate();
            ASSERT_TRUE(after.widget.isActiveWindow());
            QApplication::setActiveWindow(&before.widget);
            ASSERT_TRUE(before.widget.isActiveWindow());
            EXPECT_TRUE(Pump::until([&] { return box->isActiveWindow(); }, 200))
                << "the blocked window kept the keyboard";
        },
        openMessageBox);
}

// As a box's answer opens a window (the private chat a Yes opens), the window manager hands the
// keyboard on to a window that an older box blocks, and may do so after that window asked for it: the
// window the user opened takes it, not the older box, until it has had it. A window the user did not
// open (a datagram's) is no such window.
TEST(BlockingTest, TheWindowTheUsersAnswerOpenedTakesTheKeyboardGivenToABlockedWindow)
{
    Window main(QStringLiteral("main"));
    const std::unique_ptr<QDialog> page = shownBox();
    const std::unique_ptr<QDialog> request = shownBox();
    request->hide();
    QWidget sticky;
    sticky.show();
    EXPECT_EQ(Blocking::takesTheKeyboardOf(&main.widget), page.get()) << "a window the user did not open";
    QWidget chat;
    {
        const UserInput::Scope yes;
        chat.show();
    }
    // Before its activation has come.
    EXPECT_EQ(Blocking::takesTheKeyboardOf(&main.widget), &chat);
    EXPECT_EQ(Blocking::takesTheKeyboardOf(&chat), nullptr);
    ASSERT_TRUE(Pump::until([&] { return chat.isActiveWindow(); }, 200));
    EXPECT_EQ(Blocking::takesTheKeyboardOf(&main.widget), page.get());
    // The user goes to the blocked window: the older box takes the keyboard.
    QApplication::setActiveWindow(&main.widget);
    EXPECT_TRUE(Pump::until([&] { return page->isActiveWindow(); }, 200));
}

// A window the user's input shows that will never be activated (minimised, or one that never
// takes the keyboard) leaves the blocked window's keyboard to its box.
TEST(BlockingTest, AWindowTheUserOpenedThatWillNotBeActivatedLeavesTheKeyboardToTheBox)
{
    Window main(QStringLiteral("main"));
    const std::unique_ptr<QDialog> page = shownBox();
    QWidget preview;
    preview.setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    QWidget minimised;
    {
        const UserInput::Scope user;
        preview.show();
        minimised.showMinimized();
    }
    EXPECT_EQ(Blocking::takesTheKeyboardOf(&main.widget), page.get());
}

TEST(BlockingTest, TheNewerBoxBlocksTheOlder)
{
    Window before(QStringLiteral("open before"));
    const std::unique_ptr<QDialog> older = shownBox();
    const std::unique_ptr<QDialog> newer = shownBox();
    Window after(QStringLiteral("shown after"));
    EXPECT_EQ(Blocking::innermost(), newer.get());
    EXPECT_EQ(Blocking::blockerOf(older.get()), newer.get());
    EXPECT_EQ(Blocking::blockerOf(&before.widget), newer.get());
    EXPECT_EQ(Blocking::blockerOf(newer.get()), nullptr);
    EXPECT_EQ(Blocking::blockerOf(&after.widget), nullptr);
    // A click into the older box brings the newer one forward.
    after.activate();
    QTest::mouseClick(older.get(), Qt::LeftButton);
    EXPECT_TRUE(Pump::until([&] { return newer->isActiveWindow(); }, 200));

    // Code closes a blocked box (a box that a datagram ends): not the window manager's close.
    const std::unique_ptr<QDialog> closed = shownBox();
    const std::unique_ptr<QDialog> over = shownBox();
    ASSERT_EQ(Blocking::blockerOf(closed.get()), over.get());
    closed->reject();
    EXPECT_FALSE(closed->isVisible());
    over->close();
    EXPECT_FALSE(over->isVisible());

    // Answered, the newer leaves the older blocking what it blocked.
    newer->hide();
    EXPECT_FALSE(Blocking::isBox(newer.get()));
    EXPECT_EQ(Blocking::innermost(), older.get());
    EXPECT_EQ(Blocking::blockerOf(older.get()), nullptr);
    EXPECT_EQ(Blocking::blockerOf(&before.widget), older.get());
}

// A page's box blocks the one window it is over: the program's other windows, open before it or not,
// take the user's input.
TEST(BlockingTest, ABoxOverAWindowBlocksOnlyThatWindow)
{
    Window main(QStringLiteral("main"));
    Window other(QStringLiteral("other"));
    main.activate();
    duringBox(
        [&](QWidget* box) {
            EXPECT_EQ(Blocking::blockerOf(&main.widget), box);
            EXPECT_EQ(Blocking::blockerOf(&other.widget), nullptr);
            other.activate();
            QTest::mouseClick(&other.button, Qt::LeftButton);
            EXPECT_EQ(other.clicks, 1);
            QTest::mouseClick(&main.button, Qt::LeftButton);
            EXPECT_EQ(main.clicks, 0);
        },
        [&] {
            Prompts* const before = &prompts();
            QtPrompts real;
            Set_Prompts(&real);
            MsgBoxOver(&main.widget, QStringLiteral("Are you there?"), Mb::OKOnly, QStringLiteral("Page"));
            Set_Prompts(before);
        });
}

// An action's key of a blocked window (a menu item's) does nothing: while the blocked window is still
// named active, and one for the whole program while the box is active.
TEST(BlockingTest, ABlockedWindowsShortcutDoesNotFire)
{
    for (const Qt::ShortcutContext context : {Qt::WindowShortcut, Qt::ApplicationShortcut}) {
        SCOPED_TRACE(context == Qt::WindowShortcut ? "the window's" : "the program's");
        Window before(QStringLiteral("open before"));
        QAction action(QStringLiteral("Save"));
        action.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
        action.setShortcutContext(context);
        before.widget.addAction(&action);
        int triggered = 0;
        QObject::connect(&action, &QAction::triggered, [&] { ++triggered; });
        before.activate();
        QTest::keyClick(&before.widget, Qt::Key_S, Qt::ControlModifier);
        ASSERT_EQ(triggered, 1) << "the shortcut does not fire even without a box";
        duringBox(
            [&](QWidget* box) {
                if (context == Qt::WindowShortcut) {
                    QApplication::setActiveWindow(&before.widget);
                    QTest::keyClick(&before.widget, Qt::Key_S, Qt::ControlModifier);
                } else {
                    Pump::until([&] { return box->isActiveWindow(); }, 200);
                    QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
                }
            },
            openMessageBox);
        EXPECT_EQ(triggered, 1);
    }
}

} // namespace

// Where the window manager takes back at once the keyboard the program gives a window, and raises
// none on the program's asking (the X server of a wlroots compositor), the box over the window the
// user went to is mapped again, as a new window, which it raises with the keyboard: left where it
// was, under that window, it took the keys meanwhile unseen. Elsewhere the box stays mapped.
TEST(BlockingOnDisplayTest, TheBoxOverTheWindowTheUserWentToIsMappedAgainWhereOnlyAMapBringsItForward)
{
    if (!qEnvironmentVariableIsSet(kOnDisplay)) {
        runThisTestOnABareDisplay(kOnDisplay);
        return;
    }
    const struct
    {
        QByteArray windowManager;
        bool mappedAgain;
    } cases[] = {{"wlroots wm", true}, {"another wm", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windowManager.toStdString());
        BareWindowManager wm(qEnvironmentVariable("DISPLAY"), c.windowManager);
        ASSERT_TRUE(wm.ok()) << "no connection to the display";
        // Shown as the user's: an unasked window would wait there for the user to come.
        std::optional<UserInput::Scope> user(std::in_place);
        Window blocked(QStringLiteral("blocked"));
        ASSERT_TRUE(Pump::waitFor([&] { return blocked.widget.windowHandle()->isExposed(); }, 5000));
        auto box = shownBox();
        user.reset();
        ASSERT_TRUE(Pump::waitFor([&] { return box->windowHandle()->isExposed(); }, 5000));
        const auto boxId = static_cast<xcb_window_t>(box->windowHandle()->winId());
        int unmapped = 0, mapped = 0;
        const auto count = [&](const xcb_generic_event_t& e) {
            // The X server's own, not the withdrawal the program sends with it.
            if (e.response_type == XCB_UNMAP_NOTIFY &&
                reinterpret_cast<const xcb_unmap_notify_event_t&>(e).window == boxId)
                ++unmapped;
            if (e.response_type == XCB_MAP_NOTIFY && reinterpret_cast<const xcb_map_notify_event_t&>(e).window == boxId)
                ++mapped;
        };
        Pump::events();
        wm.take([](const xcb_generic_event_t&) {});
        // The window manager gives the blocked window the keyboard, as the user went to it.
        QApplication::setActiveWindow(&blocked.widget);
        const bool again = Pump::waitFor(
            [&] {
                wm.take(count);
                return unmapped > 0 && mapped > 0;
            },
            c.mappedAgain ? 5000 : 300);
        EXPECT_EQ(again, c.mappedAgain) << unmapped << " unmaps, " << mapped << " maps of the box";
        EXPECT_TRUE(Pump::waitFor([&] { return box->windowHandle()->isExposed(); }, 5000))
            << "left off the screen";
        box.reset();
        Pump::events();
    }
}

// A window popped up unasked while a box blocks it has the box raised back above it, where the user
// sees it. A window manager that raises the window once more on its own time, after the box (fluxbox
// under load), has the box raised again.
TEST(BlockingOnDisplayTest, TheBoxOverAPoppedUpWindowIsRaisedAgainWhenTheWindowManagerRaisesTheWindowLate)
{
    if (!qEnvironmentVariableIsSet(kOnDisplay)) {
        runThisTestOnABareDisplay(kOnDisplay);
        return;
    }
    BareWindowManager wm(qEnvironmentVariable("DISPLAY"));
    ASSERT_TRUE(wm.ok()) << "no connection to the display";
    Window blocked(QStringLiteral("blocked"));
    ASSERT_TRUE(Pump::waitFor([&] { return blocked.widget.windowHandle()->isExposed(); }, 5000));
    auto box = shownBox();
    ASSERT_TRUE(Pump::waitFor([&] { return box->windowHandle()->isExposed(); }, 5000));
    ASSERT_TRUE(KeyboardGuard::elsewhere()) << "a window of the program is active";
    const auto main = quint32(blocked.widget.windowHandle()->winId());
    const auto boxId = quint32(box->windowHandle()->winId());
    const auto boxOnTop = [&] {
        const QList<quint32> order = WindowStates::stackingOrder();
        return order.indexOf(boxId) > order.indexOf(main) && order.indexOf(main) >= 0;
    };
    // The popup.
    WindowHelpers::bringToFront(&blocked.widget);
    ASSERT_TRUE(Pump::waitFor(boxOnTop, 3000)) << "the box was left under the window popped up";
    wm.raise(main);
    EXPECT_TRUE(Pump::waitFor(boxOnTop, 3000)) << "the box was left under the window raised late";
}
