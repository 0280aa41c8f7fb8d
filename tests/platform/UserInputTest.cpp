// Which of what the program handles is the user's own input: decided from the event alone, so that
// a datagram, a timer or a loop entered since never counts as the user's request.

#include "platform/UserInput.h"

#include "platform/KeyboardGuard.h"
#include "platform/Prompts.h"
#include "platform/WindowHelpers.h"
#include "support/Pump.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest/QTest>
#include <QtTest/qtestspontaneevent.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

using UserInput::Origin;

// A button whose click runs `then`.
struct Clickable
{
    explicit Clickable(std::function<void()> then)
    {
        QObject::connect(&button, &QPushButton::clicked, then);
        button.resize(80, 30);
        button.show();
    }
    void click() { QTest::mouseClick(&button, Qt::LeftButton); }
    QPushButton button;
};

class PostedEvent : public QEvent
{
public:
    PostedEvent() : QEvent(QEvent::Type(QEvent::User + 7)) {}
};

class Receiver : public QObject
{
public:
    std::optional<bool> seen;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User + 7) return QObject::event(e);
        seen = UserInput::handling();
        return true;
    }
};

TEST(UserInputTest, OnlyTheUsersInputCountsAndNothingThatRunsOnItsOwnLater)
{
    std::optional<bool> queued, timed, inLoop, afterLoop, sentByCode;
    Receiver posted;
    Clickable opensLoop([&] {
        // Whatever the loop handles came on its own; the click's handler is the user's again after.
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            inLoop = UserInput::handling();
            loop.quit();
        });
        loop.exec();
        afterLoop = UserInput::handling();
        QMetaObject::invokeMethod(
            qApp, [&] { queued = UserInput::handling(); }, Qt::QueuedConnection);
        QTimer::singleShot(0, qApp, [&] { timed = UserInput::handling(); });
        QCoreApplication::postEvent(&posted, new PostedEvent);
    });
    opensLoop.click();
    Pump::events();
    EXPECT_EQ(inLoop, false) << "a timer inside a loop that the user's click opened";
    EXPECT_EQ(afterLoop, true) << "the click's handler once the loop returned";
    EXPECT_EQ(queued, false) << "a queued call that the click made";
    EXPECT_EQ(timed, false) << "a timer that the click started";
    EXPECT_EQ(posted.seen, false) << "an event of the program's own, posted by the click";

    // A click that code sends is no input of the user's.
    Clickable button([&] { sentByCode = UserInput::handling(); });
    const QPoint at = button.button.rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, button.button.mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, button.button.mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&button.button, &press);
    QCoreApplication::sendEvent(&button.button, &release);
    EXPECT_EQ(sentByCode, false);

    std::optional<bool> keyed;
    QPushButton keyTarget;
    keyTarget.show();
    QObject::connect(&keyTarget, &QPushButton::clicked, [&] { keyed = UserInput::handling(); });
    QTest::keyClick(&keyTarget, Qt::Key_Space);
    EXPECT_EQ(keyed, true) << "a key";
    EXPECT_FALSE(UserInput::handling()) << "between events";
}

// A window that notes, at each input it handles, whether the program takes it for the user's.
class Probe : public QWidget
{
public:
    Probe()
    {
        setFocusPolicy(Qt::StrongFocus);
        resize(200, 100);
        // As the main window's F5 and Ctrl+F: the shortcut map runs them outside the key's own event.
        for (const QKeySequence& key : {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_F)})
            QObject::connect(new QShortcut(key, this), &QShortcut::activated, this, [this] { note(); });
    }
    std::optional<bool> seen;

protected:
    void keyPressEvent(QKeyEvent*) override { note(); }
    void mousePressEvent(QMouseEvent*) override { note(); }
    void wheelEvent(QWheelEvent*) override { note(); }

private:
    void note() { seen = UserInput::handling(); }
};

TEST(UserInputTest, TheUsersKeysShortcutsAndClicksCountAndTheWheelDoesNot)
{
    Probe probe;
    {
        // Asked: shown unasked while no window of the program is active, it would refuse the keyboard.
        const UserInput::Scope byUser;
        probe.show();
        probe.activateWindow();
    }
    ASSERT_TRUE(Pump::until([&] { return probe.isActiveWindow(); }));
    probe.setFocus();
    const struct
    {
        const char* what;
        std::function<void(Probe&)> input;
        bool users;
    } cases[] = {
        {"a key", [](Probe& p) { QTest::keyClick(&p, Qt::Key_A); }, true},
        {"a click", [](Probe& p) { QTest::mouseClick(&p, Qt::LeftButton); }, true},
        {"a shortcut's key", [](Probe& p) { QTest::keyClick(&p, Qt::Key_F5); }, true},
        {"a shortcut's key with a modifier",
         [](Probe& p) { QTest::keyClick(&p, Qt::Key_F, Qt::ControlModifier); }, true},
        {"a wheel notch, from the window system",
         [](Probe& p) {
             const QPointF at = p.rect().center();
             QWheelEvent wheel(at, p.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
             QSpontaneKeyEvent::setSpontaneous(&wheel);
             QApplication::instance()->notify(&p, &wheel);
         },
         false},
        {"a key that code sends",
         [](Probe& p) {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
             QCoreApplication::sendEvent(&p, &key);
         },
         false},
    };
    for (const auto& c : cases) {
        probe.seen.reset();
        c.input(probe);
        ASSERT_TRUE(probe.seen.has_value()) << c.what << ": never reached the window";
        EXPECT_EQ(*probe.seen, c.users) << c.what;
    }
}

TEST(UserInputTest, ScopesStartsAndAnswersAreTheirsUntilALoopOrTheirEnd)
{
    EXPECT_EQ(UserInput::origin(), Origin::Other);
    {
        const UserInput::Start start;
        EXPECT_EQ(UserInput::origin(), Origin::Start);
        std::optional<Origin> inLoop;
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            inLoop = UserInput::origin();
            loop.quit();
        });
        loop.exec();
        EXPECT_EQ(inLoop, Origin::Other) << "what the start's loop handles";
        const UserInput::Scope byUser;
        EXPECT_EQ(UserInput::origin(), Origin::User) << "the innermost decides";
    }
    EXPECT_EQ(UserInput::origin(), Origin::Other);

    // A datagram's handler whose box the user answered: the rest of that handler is the user's
    // request, the next event is not.
    std::optional<bool> beforeAnswer, afterAnswer, next;
    QTimer::singleShot(0, qApp, [&] {
        beforeAnswer = UserInput::handling();
        UserInput::answeredByUser();
        afterAnswer = UserInput::handling();
        QTimer::singleShot(0, qApp, [&] { next = UserInput::handling(); });
    });
    Pump::events();
    EXPECT_EQ(beforeAnswer, false);
    EXPECT_EQ(afterAnswer, true);
    EXPECT_EQ(next, false);
}

// A modal window that the user closes makes what its caller does next the user's request; one that
// code closes (a timer, a datagram; its close too, which reaches the native window as the window
// system's, as a box's done() does) does not.
TEST(UserInputTest, AModalWindowClosedByTheUserMakesItsCallersNextStepTheirs)
{
    struct Case
    {
        const char* what;
        void (*close)(QPushButton&);
        bool users;
    };
    const Case cases[] = {
        {"a click", [](QPushButton& w) { QTest::mouseClick(&w, Qt::LeftButton); }, true},
        {"a hide from a timer", [](QPushButton& w) { w.hide(); }, false},
        {"a close from a timer", [](QPushButton& w) { w.close(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<bool> after;
        QTimer::singleShot(0, qApp, [&] {
            QPushButton window(QStringLiteral("Close"));
            QObject::connect(&window, &QPushButton::clicked, &window, &QWidget::hide);
            QTimer::singleShot(0, &window, [&] { c.close(window); });
            Run_Modal_Loop(&window);
            after = UserInput::handling();
        });
        ASSERT_TRUE(Pump::until([&] { return after.has_value(); }));
        EXPECT_EQ(after, c.users);
    }
}

// The native window's showing without activation, as Qt reads it when it maps the window.
class MappedWithoutActivation : public QObject
{
public:
    explicit MappedWithoutActivation(QWindow* handle) { handle->installEventFilter(this); }
    std::optional<bool> seen;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Show) seen = watched->property("_q_showWithoutActivating").toBool();
        return false;
    }
};

// What shows a window decides by itself whether that is asked: the user's click maps it to take the
// keyboard; a datagram's handler (here a timer) maps it without activation while no window of the
// program has the keyboard, and every window of the program refuses the keyboard until the user
// comes. The offscreen platform activates whatever it maps, so the mapping is what tells.
TEST(UserInputTest, AWindowShownUnaskedIsMappedWithoutTheKeyboard)
{
    for (const bool asked : {true, false}) {
        SCOPED_TRACE(asked ? "asked" : "unasked");
        QWidget window;
        window.resize(200, 100);
        window.winId();
        MappedWithoutActivation mapping(window.windowHandle());
        ASSERT_EQ(QApplication::activeWindow(), nullptr);
        auto bring = [&] { WindowHelpers::showInFront(&window); };
        std::optional<Clickable> button;
        if (asked) {
            button.emplace(bring);
            button->click();
        } else {
            QTimer::singleShot(0, qApp, bring);
        }
        ASSERT_TRUE(Pump::until([&] { return mapping.seen.has_value(); }));
        EXPECT_EQ(*mapping.seen, !asked);
        EXPECT_EQ(KeyboardGuard::held(), !asked);
        Pump::events();
        // Only for that showing.
        EXPECT_FALSE(window.windowHandle()->property("_q_showWithoutActivating").toBool());
        button.reset();
        window.hide();
        KeyboardGuard::release();
        Pump::events();
        ASSERT_EQ(QApplication::activeWindow(), nullptr);
    }
}

// Whether the native window refused the keyboard as the restore was asked for (the widget's own change
// of state, sent as it asks the window system).
class RefusalAtRestore : public QObject
{
public:
    explicit RefusalAtRestore(QWidget& window) : window_(window) { window.installEventFilter(this); }
    std::optional<bool> seen;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::WindowStateChange || e->spontaneous() || seen) return false;
        seen = window_.windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus);
        return false;
    }

private:
    QWidget& window_;
};

// An un-minimise sends no show event: the restore decides as the show watch does, the callers saying
// nothing. The user's click or the tray restores the window with the keyboard, and so does anything
// while a window of the program has it. Anything else while another program has it (a datagram, here
// a timer) has the window refuse the keyboard before the restore is asked for (some window managers
// give it to what they restore) and ask for attention once back on the screen.
TEST(UserInputTest, ARestoreTakesTheKeyboardOnlyForTheUsersInputAndRefusesItBeforeItIsAskedFor)
{
    enum class Left
    {
        Minimised,
        InTheTray,
        Maximised,
    };
    enum class By
    {
        Click,
        Tray,
        Timer,
        LoopInAClick,
        TimerWhileTheProgramIsActive,
    };
    using From = WindowHelpers::RestoreFrom;
    const struct
    {
        const char* what;
        Left left;
        By by;
        From from;
        bool takes;
        bool maximisedAfter;
    } cases[] = {
        {"minimised, restored by a click", Left::Minimised, By::Click, From::AnyState, true, false},
        {"minimised, restored from the tray", Left::Minimised, By::Tray, From::AnyState, true, false},
        {"minimised, restored by a timer", Left::Minimised, By::Timer, From::AnyState, false, false},
        {"minimised, restored inside a loop a click opened", Left::Minimised, By::LoopInAClick,
         From::AnyState, false, false},
        {"minimised, restored by a timer while another window of the program is active", Left::Minimised,
         By::TimerWhileTheProgramIsActive, From::AnyState, true, false},
        {"minimised, restored by a timer from minimised only", Left::Minimised, By::Timer, From::Minimised,
         false, false},
        {"in the tray, restored from the tray", Left::InTheTray, By::Tray, From::AnyState, true, false},
        {"in the tray, restored by a timer", Left::InTheTray, By::Timer, From::AnyState, false, false},
        {"maximised, restored by a click", Left::Maximised, By::Click, From::AnyState, true, false},
        {"maximised, restored by a click from minimised only", Left::Maximised, By::Click, From::Minimised,
         true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.resize(200, 100);
        {
            const UserInput::Start start;
            window.show();
        }
        ASSERT_TRUE(Pump::until([&] { return window.windowHandle()->isExposed(); }));
        window.setWindowState(c.left == Left::Maximised ? Qt::WindowMaximized : Qt::WindowMinimized);
        if (c.left == Left::InTheTray) WindowHelpers::hideMinimised(&window);
        RefusalAtRestore refusal(window);
        std::optional<bool> attention;
        const auto restore = [&] {
            WindowHelpers::restore(&window, c.from);
            attention = WindowHelpers::asksForAttentionOnScreen(&window);
        };
        std::optional<Clickable> button;
        {
            // Up before the other program takes the keyboard: its own showing refuses nothing.
            const UserInput::Start start;
            if (c.by == By::Click) button.emplace(restore);
            if (c.by == By::LoopInAClick)
                button.emplace([&] {
                    QEventLoop loop;
                    QTimer::singleShot(0, &loop, [&] {
                        restore();
                        loop.quit();
                    });
                    loop.exec();
                });
        }
        Pump::events();

        // A bare native window is none of the program's: while it has the keyboard, another program has.
        QWindow otherProgram;
        otherProgram.resize(300, 200);
        otherProgram.show();
        otherProgram.requestActivate();
        ASSERT_TRUE(Pump::until([&] { return QGuiApplication::focusWindow() == &otherProgram; }));
        std::optional<QWidget> active;
        if (c.by == By::TimerWhileTheProgramIsActive) {
            active.emplace();
            active->resize(200, 100);
            const UserInput::Scope byUser;
            active->show();
            active->activateWindow();
        }
        QWidget* const programsActive = active ? &*active : nullptr;
        ASSERT_TRUE(Pump::until([&] { return QApplication::activeWindow() == programsActive; }));
        ASSERT_FALSE(KeyboardGuard::held());

        switch (c.by) {
        case By::Click:
        case By::LoopInAClick:
            button->click();
            break;
        case By::Tray: {
            const UserInput::Scope byUser;
            restore();
            break;
        }
        case By::Timer:
        case By::TimerWhileTheProgramIsActive:
            QTimer::singleShot(0, qApp, restore);
            break;
        }
        ASSERT_TRUE(Pump::until([&] { return attention.has_value(); }));
        if (c.left != Left::Maximised || c.from == From::AnyState) {
            ASSERT_TRUE(refusal.seen.has_value()) << "no restore was asked for";
            EXPECT_EQ(*refusal.seen, !c.takes) << "the keyboard refused as the restore was asked for";
        }
        EXPECT_EQ(*attention, !c.takes) << "asks for attention once on the screen";
        EXPECT_EQ(KeyboardGuard::held(), !c.takes);
        Pump::events();
        EXPECT_TRUE(window.isVisible());
        EXPECT_FALSE(window.isMinimized());
        EXPECT_EQ(window.isMaximized(), c.maximisedAfter);
        // Offscreen, a window mapped anew (from the tray) is activated whatever it was told.
        if (c.takes) {
            EXPECT_TRUE(Pump::until([&] { return window.isActiveWindow(); })) << "never took the keyboard";
        } else if (c.left != Left::InTheTray) {
            EXPECT_FALSE(window.isActiveWindow()) << "took the keyboard from the other program";
        }

        button.reset();
        active.reset();
        window.hide();
        otherProgram.hide();
        KeyboardGuard::release();
        Pump::events();
    }
}

// Which window takes the keyboard itself as it comes on the screen: one that the user's input shows (a click,
// the Yes of a box a datagram opened), never one that anything else shows, nor one shown minimised or
// that never takes the keyboard, nor a popup. A window hidden before it came on the screen loses it,
// and its next showing decides anew.
TEST(UserInputTest, OnlyAWindowTheUsersInputShowsTakesTheKeyboardItselfAsItComesOnTheScreen)
{
    enum class By
    {
        Click,
        Timer,
        LoopInAClick,
        AnsweredBox,
    };
    const struct
    {
        const char* what;
        By by;
        Qt::WindowFlags flags;
        std::function<void(QWidget&)> show;
        bool takes;
    } cases[] = {
        {"shown by a click", By::Click, Qt::Window, [](QWidget& w) { w.show(); }, true},
        {"shown after the user answered a datagram's box", By::AnsweredBox, Qt::Window,
         [](QWidget& w) { w.show(); }, true},
        {"brought up by a click", By::Click, Qt::Window, [](QWidget& w) { WindowHelpers::showInFront(&w); },
         true},
        {"shown by a timer", By::Timer, Qt::Window, [](QWidget& w) { w.show(); }, false},
        {"brought up by a timer", By::Timer, Qt::Window, [](QWidget& w) { WindowHelpers::showInFront(&w); },
         false},
        {"shown inside a loop a click opened", By::LoopInAClick, Qt::Window, [](QWidget& w) { w.show(); },
         false},
        {"shown minimised by a click", By::Click, Qt::Window, [](QWidget& w) { w.showMinimized(); }, false},
        {"one that never takes the keyboard, shown by a click", By::Click,
         Qt::Window | Qt::WindowDoesNotAcceptFocus, [](QWidget& w) { w.show(); }, false},
        {"a popup shown by a click", By::Click, Qt::Popup, [](QWidget& w) { w.show(); }, false},
        {"shown by a click, hidden before it came on the screen", By::Click, Qt::Window,
         [](QWidget& w) {
             w.show();
             w.hide();
         },
         false},
        {"shown by a click, hidden, and shown again by a timer", By::Click, Qt::Window,
         [](QWidget& w) {
             w.show();
             w.hide();
             QTimer::singleShot(0, &w, [&w] { w.show(); });
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window(nullptr, c.flags);
        window.resize(200, 100);
        window.winId();
        bool shown = false;
        const auto show = [&] {
            c.show(window);
            shown = true;
        };
        std::optional<Clickable> button;
        switch (c.by) {
        case By::Click:
            button.emplace(show);
            break;
        case By::LoopInAClick:
            button.emplace([&] {
                QEventLoop loop;
                QTimer::singleShot(0, &loop, [&] {
                    show();
                    loop.quit();
                });
                loop.exec();
            });
            break;
        case By::Timer:
            QTimer::singleShot(0, qApp, show);
            break;
        case By::AnsweredBox:
            QTimer::singleShot(0, qApp, [&] {
                UserInput::answeredByUser();
                show();
            });
            break;
        }
        if (button) button->click();
        ASSERT_TRUE(Pump::until([&] { return shown; }));
        Pump::events();
        // The offscreen platform puts nothing on an X server's screen: the decision stays.
        EXPECT_EQ(KeyboardGuard::takesTheKeyboardOnScreen(&window), c.takes);
        button.reset();
        window.hide();
        EXPECT_FALSE(KeyboardGuard::takesTheKeyboardOnScreen(&window)) << "once hidden";
        KeyboardGuard::release();
        Pump::events();
    }
}

} // namespace
