// What a peer sends pops the chat's window up without taking the keyboard from another program the
// user types in; the tray and its menu, which the user works, still give the window the keyboard.
// Offscreen there is no other program and no window manager, so the test runs itself again on an
// Xvfb display under a window manager, beside a second process's window, and reads what has the
// keyboard from the window manager. The window pops up covered and from the task bar, where
// window managers give the keyboard to a window they restore whatever its user time.

#include "dialogs/frmPrivateChat.h"
#include "dialogs/frmStickyMessage.h"
#include "platform/Forms.h"
#include "platform/Prompts.h"
#include "platform/RichTextBox.h"
#include "support/VirtualDisplay.h"
#include "support/WindowManager.h"
#include "support/XWindows.h"
#include "window/ServerConnectedWindow.h"
#include "settings/Globals.h"
#include "window/TrayIcon.h"
#include "window/frmClient.h"
#include "window/frmTaskbar.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QProcess>
#include <QWindow>
#include <QTimer>
#include <QMessageBox>
#include <optional>
#include <functional>

namespace {

const char* const kOnDisplay = "ZT_POPUP_KEYBOARD_ON_DISPLAY";

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(15000)) return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

QString xdotool(const QStringList& args)
{
    return run(QStringLiteral("xdotool"), args);
}

// Which window that is, for the failure's message.
std::string described(const QString& id)
{
    return (id + QStringLiteral(" \"") + xdotool({QStringLiteral("getwindowname"), id}) +
            QStringLiteral("\""))
        .toStdString();
}

QString idOf(const QWidget& w)
{
    return QString::number(w.winId());
}

} // namespace

class PopupKeyboardTest : public ServerConnectedWindowTest, public ::testing::WithParamInterface<const char*>
{
protected:
    void TearDown() override
    {
        TrayIcon::setTrayAvailableForTest(std::nullopt);
        endHelperProcess(other);
        ServerConnectedWindowTest::TearDown();
    }

    // Another program's window, standing where the chat's window is, with the keyboard.
    void startOtherProgram()
    {
        other.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("zt_other_program")),
                    {QStringLiteral("Other Program")});
        ASSERT_TRUE(other.waitForStarted(5000));
        ASSERT_TRUE(other.waitForReadyRead(10000)) << "the other program showed no window";
        otherId = QString::fromLatin1(other.readLine()).trimmed();
        ASSERT_FALSE(otherId.isEmpty());
    }

    // The user clicks into the other program and types there, with real input events.
    void typeInOtherProgram(const QString& typed)
    {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), otherId});
        // Each click away from the last: two in one spot soon after each other make a double click,
        // which selects the last word for the typing to replace.
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), otherId,
                 QString::number(100 + 40 * (++clicks % 2)), QStringLiteral("100"), QStringLiteral("click"),
                 QStringLiteral("1")});
        // The window manager's word and the X server's input focus both, so no key goes astray.
        ASSERT_TRUE(Pump::waitFor(
            [&] {
                return activeWindow() == otherId && QString::number(x.inputFocus()) == otherId &&
                       !QApplication::activeWindow();
            },
            5000))
            << "the other program did not get the keyboard; active: " << described(activeWindow());
        ASSERT_TRUE(typeOn(typed)) << "the other program holds \"" << seenText.toStdString() << "\", not \""
                                   << otherText.toStdString() << "\"; the input line \""
                                   << w().txtSend->toPlainText().toStdString() << '"';
    }

    // Types into whatever has the keyboard; true when the other program got it all.
    bool typeOn(const QString& typed)
    {
        otherText += typed;
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("1"), typed});
        return Pump::waitFor(
            [&] {
                while (other.canReadLine())
                    if (const QString line = QString::fromUtf8(other.readLine()).chopped(1);
                        line.startsWith(QLatin1String("text:")))
                        seenText = line.mid(5);
                return seenText == otherText;
            },
            5000);
    }

    // The main window in normal state, as the user left it before typing elsewhere.
    void leaveMainWindow()
    {
        frmClient& m = w();
        m.showNormal();
        ASSERT_TRUE(Pump::waitFor([&] { return m.isVisible() && !m.isMinimized(); }, 5000));
    }

    // Minimised by the user: hidden where a tray icon can bring it back, else left on the task bar.
    void minimiseMainWindow(bool tray)
    {
        leaveMainWindow();
        if (HasFatalFailure()) return;
        TrayIcon::setTrayAvailableForTest(tray);
        frmClient& m = w();
        // As the caption's button does it: showMinimized() would show the window again after.
        m.setWindowState(m.windowState() | Qt::WindowMinimized);
        ASSERT_TRUE(Pump::waitFor([&] { return m.isMinimized() && m.isVisible() != tray; }, 5000))
            << "minimised " << m.isMinimized() << ", visible " << m.isVisible();
        // The window manager has taken it off the screen, and let go of a window hidden in the tray.
        ASSERT_TRUE(Pump::waitFor([&] { return !m.windowHandle()->isExposed(); }, 5000));
        if (tray) {
            ASSERT_TRUE(Pump::waitFor([&] { return !x.stacking().contains(static_cast<quint32>(m.winId())); }, 5000))
                << "the window manager still holds the hidden window";
        }
    }

    // Said by the window manager and by the program, waiting for the window manager.
    ::testing::AssertionResult mainWindowHasTheKeyboard()
    {
        if (Pump::waitFor([&] { return activeWindow() == idOf(w()) && QApplication::activeWindow() == &w(); },
                          5000))
            return ::testing::AssertionSuccess();
        const QWidget* inProgram = QApplication::activeWindow();
        return ::testing::AssertionFailure()
               << "active: " << described(activeWindow()) << ", not " << described(idOf(w()))
               << "; in the program: " << (inProgram ? inProgram->metaObject()->className() : "none");
    }

    // What the user types next goes into the input line.
    ::testing::AssertionResult typingGoesToTheInputLine()
    {
        QPlainTextEdit& line = *w().txtSend;
        line.clear();
        xdotool({QStringLiteral("type"), QStringLiteral("hi")});
        const bool got = Pump::waitFor([&] { return line.toPlainText() == QLatin1String("hi"); }, 5000);
        const QString held = line.toPlainText();
        line.clear();
        if (got) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the input line holds \"" << held.toStdString() << '"';
    }

    // The window that has the keyboard, as the window manager says (_NET_ACTIVE_WINDOW); empty for none.
    QString activeWindow()
    {
        const quint32 id = x.activeWindow();
        return id ? QString::number(id) : QString();
    }

    bool demandsAttention(const QWidget& w)
    {
        return x.states(static_cast<quint32>(w.winId())).contains(QLatin1String("_NET_WM_STATE_DEMANDS_ATTENTION"));
    }

    // Given the time a window manager takes to hand the keyboard over, were it asked to.
    ::testing::AssertionResult keyboardStaysWithTheOtherProgram()
    {
        if (!Pump::waitFor([&] { return activeWindow() != otherId; }, 1500)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the keyboard went to " << described(activeWindow());
    }

    ::testing::AssertionResult asksForAttention(const QWidget& w)
    {
        if (Pump::waitFor([&] { return demandsAttention(w); }, 5000)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no call for attention";
    }

    // The main window stands above the other program's (a window manager may first stack it with
    // the window it is restored over).
    bool raisedOverTheOtherProgram()
    {
        return stackedAbove(x.stacking(), static_cast<quint32>(w().winId()), otherId.toUInt());
    }

    void checkOnTheDisplay(PeerUser& bob);

    XWindows x;

    QProcess other;
    QString otherId;
    QString otherText; // typed into it so far
    QString seenText;  // what it says it holds
    int clicks = 0;    // into it so far
};

void PopupKeyboardTest::checkOnTheDisplay(PeerUser& bob)
{
    frmClient& w = this->w();
    const QByteArray me = DatagramFrame::nameCell(QByteArray("me"));
    int n = 0;
    const auto lineArrives = [&](const char* type, const QByteArray& data, const QString& text) {
        ASSERT_TRUE(bob.send(type, data + text.toLatin1()));
        ASSERT_TRUE(Pump::waitFor([&] { return w.txtMessages[1]->toPlainText().contains(text); }, 5000))
            << "the line never came: " << text.toStdString();
    };
    const struct
    {
        const char* what;
        std::function<void(const QString&)> arrive; // with a text of its own
    } unasked[] = {
        {"a chat line", [&](const QString& text) { lineArrives("CHAT", "00000000", text); }},
        {"a whisper", [&](const QString& text) { lineArrives("WHISPER", me + "00000000", text); }},
        {"a page",
         [&](const QString& text) {
             script().expectMsgBox(text);
             ASSERT_TRUE(bob.send("PAGE", me + text.toLatin1()));
             ASSERT_TRUE(Pump::waitFor([&] { return script().records().size() > 0; }, 5000));
         }},
    };
    const struct
    {
        const char* what;
        std::function<void()> leave;
    } states[] = {
        {"covered", [&] { leaveMainWindow(); }},
        {"minimised to the task bar", [&] { minimiseMainWindow(false); }},
        {"hidden in the tray", [&] { minimiseMainWindow(true); }},
    };
    for (const auto& state : states)
    for (const auto& c : unasked) {
        SCOPED_TRACE(std::string(c.what) + ", the main window " + state.what);
        state.leave();
        if (HasFatalFailure()) return;
        typeInOtherProgram(QStringLiteral("Dear "));
        if (HasFatalFailure()) return;
        c.arrive(QStringLiteral("line %1").arg(++n));
        if (HasFatalFailure()) return;
        EXPECT_TRUE(Pump::waitFor([&] { return w.isVisible() && !w.isMinimized(); }, 5000))
            << "the window did not pop up: visible " << w.isVisible() << ", minimised " << w.isMinimized();
        EXPECT_TRUE(keyboardStaysWithTheOtherProgram());
        EXPECT_EQ(QApplication::activeWindow(), nullptr);
        EXPECT_TRUE(asksForAttention(w));
        EXPECT_TRUE(Pump::waitFor([&] { return raisedOverTheOtherProgram(); }, 5000))
            << "the window stays behind the other program";
        // The rest of the typing goes on where it began.
        EXPECT_TRUE(typeOn(QStringLiteral("Sir, ")));
        EXPECT_EQ(w.txtSend->toPlainText(), QString());
        script().reset();
        TrayIcon::setTrayAvailableForTest(std::nullopt);
    }

    // Windows that another user's datagram opens or pops up leave the keyboard where it is too, and
    // ask for attention: a sticky message, a private chat the partner opened by accepting, and the
    // partner's line in it.
    G.PrivatePopup = true;
    const struct
    {
        const char* what;
        std::function<void()> arrive;
        std::function<QWidget*()> window; // the one that comes up
    } windows[] = {
        {"a sticky message", [&] { EXPECT_TRUE(bob.send("STICKY1", me + "00000000stuck")); },
         [] { return Forms::find<frmStickyMessage>(); }},
        {"a private chat opened by the partner",
         [&] {
             // The user asked Bob a while ago; Bob accepts now.
             w.Send_UDP_Message(QStringLiteral("REQPRIVATE"), G.NickName,
                                QString::fromLatin1(DatagramFrame::nameCell(QByteArray("Bob"))));
             ASSERT_TRUE(bob.waitFor("SERVER", "REQPRIVATE"));
             ASSERT_TRUE(bob.send("BEGPRIVATE", "me"));
         },
         [] { return Forms::find<frmPrivateChat>(); }},
        {"the partner's line in the private chat",
         [&] {
             ASSERT_TRUE(Forms::find<frmPrivateChat>()) << "no private chat open";
             ASSERT_TRUE(bob.send("PRIVATE", me + "00000000psst"));
             ASSERT_TRUE(Pump::waitFor(
                 [&] { return Forms::find<frmPrivateChat>()->txtMessages->toPlainText().contains("psst"); }, 5000))
                 << "the partner's line never came";
         },
         [] { return Forms::find<frmPrivateChat>(); }},
        {"the partner's line in the private chat, minimised",
         [&] {
             frmPrivateChat* chat = Forms::find<frmPrivateChat>();
             ASSERT_TRUE(chat) << "no private chat open";
             chat->setWindowState(chat->windowState() | Qt::WindowMinimized);
             ASSERT_TRUE(Pump::waitFor([&] { return !chat->windowHandle()->isExposed(); }, 5000));
             typeInOtherProgram(QStringLiteral("again "));
             if (HasFatalFailure()) return;
             ASSERT_TRUE(bob.send("PRIVATE", me + "00000000hush"));
             ASSERT_TRUE(Pump::waitFor([&] { return chat->txtMessages->toPlainText().contains("hush"); }, 5000))
                 << "the partner's line never came";
         },
         [] { return Forms::find<frmPrivateChat>(); }},
    };
    for (const auto& c : windows) {
        SCOPED_TRACE(c.what);
        leaveMainWindow();
        if (HasFatalFailure()) return;
        typeInOtherProgram(QStringLiteral("Dear "));
        if (HasFatalFailure()) return;
        c.arrive();
        if (HasFatalFailure()) return;
        QWidget* shown = nullptr;
        ASSERT_TRUE(Pump::waitFor(
            [&] {
                shown = c.window();
                return shown && shown->isVisible() && shown->windowHandle()->isExposed();
            },
            5000))
            << "the window never came up";
        EXPECT_TRUE(keyboardStaysWithTheOtherProgram());
        EXPECT_EQ(QApplication::activeWindow(), nullptr);
        EXPECT_TRUE(asksForAttention(*shown));
        EXPECT_TRUE(typeOn(QStringLiteral("Sir, ")));
    }
    Forms::unload<frmStickyMessage>();
    Forms::unload<frmPrivateChat>();
    Pump::events();

    // A real box for a page, its loop running as the user types on: it leaves the keyboard where it is
    // and asks for attention, and a click into it answers it.
    for (const auto* state : {&states[0], &states[2]}) {
        SCOPED_TRACE(std::string("a page's box, the main window ") + state->what);
        state->leave();
        if (HasFatalFailure()) return;
        typeInOtherProgram(QStringLiteral("Dear "));
        if (HasFatalFailure()) return;
        QtPrompts real;
        Set_Prompts(&real);
        bool checked = false;
        QTimer watch;
        watch.callOnTimeout([&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->windowHandle() || !box->windowHandle()->isExposed()) return;
            watch.stop();
            checked = true;
            EXPECT_TRUE(keyboardStaysWithTheOtherProgram());
            EXPECT_TRUE(asksForAttention(*box));
            EXPECT_TRUE(typeOn(QStringLiteral("Sir, ")));
            // The user clicks into the box, and it has the keyboard.
            xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), idOf(*box), QStringLiteral("10"),
                     QStringLiteral("10"), QStringLiteral("click"), QStringLiteral("1")});
            EXPECT_TRUE(Pump::waitFor([&] { return activeWindow() == idOf(*box) && box->isActiveWindow(); }, 5000))
                << "the click left the keyboard with " << described(activeWindow());
            box->reject();
        });
        watch.start(20);
        const int boxes = ++n;
        ASSERT_TRUE(bob.send("PAGE", me + QByteArray("page ") + QByteArray::number(boxes)));
        EXPECT_TRUE(Pump::waitFor([&] { return checked && !QApplication::activeModalWidget(); }, 15000))
            << "the box never came, or stayed";
        Set_Prompts(&script());
        TrayIcon::setTrayAvailableForTest(std::nullopt);
    }

    // Shown without the keyboard, the window still takes it from a click of the user's.
    {
        SCOPED_TRACE("a click into the window popped up from the task bar");
        minimiseMainWindow(false);
        if (HasFatalFailure()) return;
        typeInOtherProgram(QStringLiteral("Yours, "));
        if (HasFatalFailure()) return;
        lineArrives("CHAT", "00000000", QStringLiteral("line %1").arg(++n));
        ASSERT_TRUE(Pump::waitFor([&] { return w.windowHandle()->isExposed(); }, 5000));
        EXPECT_TRUE(keyboardStaysWithTheOtherProgram());
        const QPoint inLine = w.txtSend->mapTo(&w, w.txtSend->rect().center());
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), idOf(w), QString::number(inLine.x()),
                 QString::number(inLine.y()), QStringLiteral("click"), QStringLiteral("1")});
        EXPECT_TRUE(mainWindowHasTheKeyboard());
        EXPECT_TRUE(typingGoesToTheInputLine());
        TrayIcon::setTrayAvailableForTest(std::nullopt);
    }

    // While a window of the program has the keyboard, the popup takes it over.
    {
        SCOPED_TRACE("a chat line, another window of the program active");
        leaveMainWindow();
        QWidget elsewhere;
        elsewhere.resize(300, 200);
        ASSERT_TRUE(showActive(elsewhere));
        lineArrives("CHAT", "00000000", QStringLiteral("line %1").arg(++n));
        EXPECT_TRUE(mainWindowHasTheKeyboard());
    }

    const struct
    {
        const char* what;
        std::function<void()> ask;
    } asked[] = {
        {"a tray click", [&] { w.trayIcon().Handle_Tray_Mouse(TrayIcon::LeftButtonUp); }},
        {"a double click on the tray icon",
         [&] { w.trayIcon().Handle_Tray_Mouse(TrayIcon::LeftButtonDoubleClick); }},
        {"the tray menu's Restore", [&] { w.mPopRestore->trigger(); }},
    };
    for (const auto* state : {&states[0], &states[2]})
    for (const auto& c : asked) {
        SCOPED_TRACE(std::string(c.what) + ", the main window " + state->what);
        state->leave();
        if (HasFatalFailure()) return;
        typeInOtherProgram(QStringLiteral("x"));
        if (HasFatalFailure()) return;
        c.ask();
        EXPECT_TRUE(Pump::waitFor([&] { return w.isVisible() && !w.isMinimized(); }, 5000))
            << "the window did not come back: visible " << w.isVisible() << ", minimised " << w.isMinimized();
        EXPECT_TRUE(mainWindowHasTheKeyboard());
        EXPECT_TRUE(typingGoesToTheInputLine());
        TrayIcon::setTrayAvailableForTest(std::nullopt);
    }
    // The task-bar window's button, which the user clicks (the window manager is asked to activate
    // the task-bar window, as a task bar asks it), gives the main window the keyboard as well.
    {
        SCOPED_TRACE("the task-bar window's button, the main window hidden in the tray");
        // "Always": with "When minimized" the button may go as the window manager lets go of the hidden
        // window (its state reads normal then).
        G.ShowInTaskbar = 0;
        minimiseMainWindow(true);
        if (HasFatalFailure()) return;
        frmTaskbar* bar = nullptr;
        ASSERT_TRUE(Pump::waitFor(
            [&] {
                bar = Forms::find<frmTaskbar>();
                return bar && bar->isVisible() && bar->isMinimized();
            },
            5000))
            << "no task-bar window: " << (bar ? "hidden or not minimised" : "none") << "; the main window visible "
            << w.isVisible() << ", minimised " << w.isMinimized();
        typeInOtherProgram(QStringLiteral("x"));
        if (HasFatalFailure()) return;
        xdotool({QStringLiteral("windowactivate"), idOf(*bar)});
        EXPECT_TRUE(Pump::waitFor([&] { return w.isVisible() && !w.isMinimized(); }, 5000))
            << "the window did not come back: visible " << w.isVisible() << ", minimised " << w.isMinimized();
        EXPECT_TRUE(mainWindowHasTheKeyboard());
        EXPECT_TRUE(typingGoesToTheInputLine());
        G.ShowInTaskbar = 1;
        frmTaskbar::applyShowInTaskbar(G.ShowInTaskbar, false);
        TrayIcon::setTrayAvailableForTest(std::nullopt);
    }
}

TEST_P(PopupKeyboardTest, APeersLineLeavesTheKeyboardWithAnotherProgramAndTheTrayTakesItBack)
{
    if (qEnvironmentVariableIsSet(kOnDisplay)) {
        ASSERT_TRUE(showActive(w()));
        w().txtSend->setFocus();
        PeerUser bob("Bob");
        ASSERT_TRUE(login(bob));
        ASSERT_TRUE(x.connect(qEnvironmentVariable("DISPLAY")));
        startOtherProgram();
        if (HasFatalFailure()) return;
        checkOnTheDisplay(bob);
        return;
    }
    // A click focuses and raises, as in openbox's own set-up: so it sees the user's clicks, and
    // keeps a window that is not clicked from taking the keyboard from one that was.
    runThisTestUnder(GetParam(), scratch(), kOnDisplay,
                     QStringLiteral("  <mouse><context name=\"Client\"><mousebind button=\"Left\" "
                                    "action=\"Press\"><action name=\"Focus\"/><action "
                                    "name=\"Raise\"/></mousebind></context></mouse>\n"));
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PopupKeyboardTest, ::testing::Values("openbox", "xfwm4"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
