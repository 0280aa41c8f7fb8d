// What a peer sends pops the chat's window up, and what the server answers opens its window, without
// taking the keyboard from another program the user types in; the tray, the caption and the menus,
// which the user works, still give the window (or the box that blocks it) the keyboard.
// Offscreen there is no other program and no window manager, so each case runs itself again on an
// Xvfb display of its own under a window manager, beside a second process's window, and reads what
// has the keyboard from the window manager. The window pops up covered and from the task bar, where
// window managers give the keyboard to a window they restore whatever its user time, and with the
// program's boxes, a sticky message and a private chat open, where Qt would hand a modal box the
// keyboard that a window manager offers the window it blocks. One case a test, so that each stays
// far inside its time limit however busy the machine is.

#include "connection/LoginRecords.h"
#include "connection/ServerLink.h"
#include "dialogs/AlertRecords.h"
#include "dialogs/frmAlertList.h"
#include "dialogs/frmAlertShow.h"
#include "dialogs/frmBroadChannel.h"
#include "dialogs/frmBroadcast.h"
#include "dialogs/frmChannels.h"
#include "dialogs/frmCreateAlert.h"
#include "dialogs/frmMessageBoard.h"
#include "dialogs/frmOperator.h"
#include "dialogs/frmOptionsPanel.h"
#include "dialogs/frmPrivateChat.h"
#include "dialogs/frmStickyMessage.h"
#include "dialogs/frmUserList.h"
#include "platform/Blocking.h"
#include "platform/Forms.h"
#include "platform/KeyboardGuard.h"
#include "platform/Prompts.h"
#include "platform/RichTextBox.h"
#include "platform/WindowHelpers.h"
#include "settings/Globals.h"
#include "support/DesktopTools.h"
#include "support/OtherProgram.h"
#include "support/ScriptedPrompts.h"
#include "support/VirtualDisplay.h"
#include "support/WindowManager.h"
#include "support/XWindows.h"
#include "window/ServerConnectedWindow.h"
#include "window/TrayIcon.h"
#include "window/frmClient.h"
#include "window/frmOnTop.h"
#include "window/frmTaskbar.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUdpSocket>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

namespace {

const char* const kOnDisplay = "ZT_POPUP_KEYBOARD_ON_DISPLAY";

QString idOf(const QWidget& w)
{
    return QString::number(w.winId());
}

// How the user left the main window before going over to the other program to type there.
enum class Left
{
    Covered,
    OnTheTaskBar, // minimised to it
    InTheTray,    // minimised, hidden in it
};

const char* nameOf(Left left)
{
    switch (left) {
    case Left::Covered:
        return "Covered";
    case Left::OnTheTaskBar:
        return "MinimisedToTheTaskBar";
    case Left::InTheTray:
        return "HiddenInTheTray";
    }
    return "";
}

// What a peer sends that pops the main window up.
enum class Unasked
{
    ChatLine,
    Whisper,
    ServerNotice, // the server tells the channel of Bob's new message board text
    Page,
};

const char* nameOf(Unasked what)
{
    switch (what) {
    case Unasked::ChatLine:
        return "AChatLine";
    case Unasked::Whisper:
        return "AWhisper";
    case Unasked::ServerNotice:
        return "AServerNotice";
    case Unasked::Page:
        return "APage";
    }
    return "";
}

// A window that another user's datagram opens or pops up.
enum class ComesUp
{
    StickyMessage,
    PrivateChat,        // opened by the partner accepting the user's request of a while ago
    PartnersLine,       // in the private chat open
    PartnersLineHidden, // in the private chat open, which the user minimised
};

const char* nameOf(ComesUp what)
{
    switch (what) {
    case ComesUp::StickyMessage:
        return "AStickyMessage";
    case ComesUp::PrivateChat:
        return "APrivateChatOpenedByThePartner";
    case ComesUp::PartnersLine:
        return "ThePartnersLineInThePrivateChat";
    case ComesUp::PartnersLineHidden:
        return "ThePartnersLineInThePrivateChatMinimised";
    }
    return "";
}

// What the user works to bring the main window back.
enum class Asked
{
    TrayClick,
    TrayDoubleClick,
    TrayMenusRestore,
};

const char* nameOf(Asked how)
{
    switch (how) {
    case Asked::TrayClick:
        return "ATrayClick";
    case Asked::TrayDoubleClick:
        return "ADoubleClickOnTheTrayIcon";
    case Asked::TrayMenusRestore:
        return "TheTrayMenusRestore";
    }
    return "";
}

// Windows of the program open when a chat line arrives.
struct OpenWindows
{
    const char* name;
    bool page, broadcast, sticky, privateChat, previewAndOptions;
    bool stickyOnTopOverTheBoxes; // a peer's sticky message on top, come once the boxes are up
};

const OpenWindows kOpenWindows[] = {
    {"APagesBox", true, false, false, false, false, false},
    {"ABroadcastsBox", false, true, false, false, false, false},
    {"AStickyMessage", false, false, true, false, false, false},
    {"APrivateChat", false, false, false, true, false, false},
    {"APagesAndABroadcastsBoxAStickyMessageAndAPrivateChat", true, true, true, true, false, false},
    {"ThePreviewOnTopAndProgramOptions", false, false, false, false, true, false},
    {"ABroadcastsBoxAndAStickyMessageOnTopOverIt", false, true, false, false, false, true},
    // The sticky message open before the box, set on top by the peer's next one once the box is up.
    {"AStickyMessageSetOnTopOverABroadcastsBox", false, true, true, false, false, true},
};

const char* nameOf(const OpenWindows& open)
{
    return open.name;
}

// An answer of the server's that opens a window or brings one forward, to a request the user made a
// while ago.
enum class Answer
{
    MessageBoard,  // "MSGBOARD"
    ChannelList,   // "LIST": the modal Channel List
    UserList,      // "USERLIST": Message to Selected Users
    Topic,         // "TOPIC": the modal topic window
    ChannelNames,  // "CHANNELLIST": Message to Selected Channels
    UsersReport,   // "R_USERLIST": the operator's report of every user
    AlertList,     // "ALERTLIST"
    ShowAlert,     // "SHOWALERT": the alert's viewer
    EditAlert,     // "EDITALERT": the alert's editor
    OperatorPanel, // "OPERPANEL"
    NicknameInUse, // "DUPUSER": a box, then the modal Connect window
    PortInUse,     // the local port taken at the reconnect after the server fell silent: a box, then the
                   // modal Connect window
};

template <class F> QWidget* formOf()
{
    return Forms::find<F>();
}

// What an answer opens.
struct AnswerCase
{
    Answer answer;
    const char* name;
    QWidget* (*window)() = nullptr; // the window it opens, not modal
    const char* modal = nullptr;    // else the class of the modal window it opens
    const char* box = nullptr;      // the text of the box that comes before that window
};

const AnswerCase kAnswers[] = {
    {Answer::MessageBoard, "MSGBOARD", formOf<frmMessageBoard>},
    {Answer::ChannelList, "LIST", nullptr, "frmChannels"},
    {Answer::UserList, "USERLIST", formOf<frmBroadcast>},
    {Answer::Topic, "TOPIC", nullptr, "frmTopic"},
    {Answer::ChannelNames, "CHANNELLIST", formOf<frmBroadChannel>},
    {Answer::UsersReport, "R_USERLIST", formOf<frmUserList>},
    {Answer::AlertList, "ALERTLIST", formOf<frmAlertList>},
    {Answer::ShowAlert, "SHOWALERT", formOf<frmAlertShow>},
    {Answer::EditAlert, "EDITALERT", formOf<frmCreateAlert>},
    {Answer::OperatorPanel, "OPERPANEL", formOf<frmOperator>},
    {Answer::NicknameInUse, "DUPUSER", nullptr, "frmConnect", "That nickname is in use"},
    {Answer::PortInUse, "PortInUse", nullptr, "frmConnect", "is in use by another process"},
};

const char* nameOf(const AnswerCase& a)
{
    return a.name;
}

void PrintTo(const AnswerCase& a, std::ostream* os)
{
    *os << a.name;
}

// Boxes for real, on the screen; modal windows through the script, which runs its step inside them.
class RealBoxes : public QtPrompts
{
public:
    void showModal(QWidget* window) override { ScriptedPrompts::instance().showModal(window); }
};

// What came just before the answer.
enum class Before
{
    Nothing,
    AChatLinesPopup,
};

const char* nameOf(Before before)
{
    return before == Before::AChatLinesPopup ? "AfterAChatLinesPopup" : "Alone";
}

// The keys that reach the program's windows from the window system, by the top-level window they
// went to.
class KeysIntoTheProgram : public QObject
{
public:
    KeysIntoTheProgram() { qApp->installEventFilter(this); }
    ~KeysIntoTheProgram() override { qApp->removeEventFilter(this); }
    QString into(const QWidget& window) const { return typed_.value(&window); }
    QString all() const
    {
        QString keys;
        for (const QString& t : typed_)
            keys += t;
        return keys;
    }

protected:
    // At the native window, which gets each key once (its widgets get it passed on, to each parent).
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress || !watched->isWindowType()) return false;
        const auto* key = static_cast<QKeyEvent*>(e);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == watched)
                typed_[top] += key->key() == Qt::Key_Return ? QStringLiteral("\\n") : key->text();
        return false;
    }

private:
    QHash<const QWidget*, QString> typed_;
};

} // namespace

class PopupKeyboardTest : public ServerConnectedWindowTest
{
protected:
    bool connects() const override { return qEnvironmentVariableIsSet(kOnDisplay); }
    void TearDown() override
    {
        // A case cut short may leave its real prompts set.
        Set_Prompts(&script());
        TrayIcon::setTrayAvailableForTest(std::nullopt);
        endHelperProcess(other);
        endHelperProcess(tray);
        ServerConnectedWindowTest::TearDown();
        portHolder_.reset();
    }

    // Runs the case again on a display of its own under the window manager; there, with the main
    // window shown, Bob in the channel, the tray and the other program on the screen and the user
    // typing in the other program, `check` runs.
    void runCase(const char* windowManager, const std::function<void(PeerUser& bob)>& check)
    {
        windowManager_ = windowManager;
        if (qEnvironmentVariableIsSet(kOnDisplay)) {
            ASSERT_TRUE(showActive(w()));
            w().txtSend->setFocus();
            PeerUser bob("Bob");
            ASSERT_TRUE(login(bob));
            ASSERT_TRUE(x.connect(qEnvironmentVariable("DISPLAY")));
            startTray();
            if (HasFatalFailure()) return;
            startOtherProgram();
            if (HasFatalFailure()) return;
            // The user works in the other program: what the window manager does with a new window is done.
            typeInOtherProgram(QString());
            if (HasFatalFailure()) return;
            check(bob);
            return;
        }
        if (!trayOfItsOwn()) requireDesktopTools({"trayer"});
        if (IsSkipped() || HasFatalFailure()) return;
        // A click focuses and raises, as in openbox's own set-up: so it sees the user's clicks, and
        // keeps a window that is not clicked from taking the keyboard from one that was.
        runThisTestUnder(windowManager, scratch(), kOnDisplay, openboxClicksFocus());
    }

    bool under(const char* name) const { return qstrcmp(windowManager_, name) == 0; }

    // The main window left as the user left it, before typing elsewhere.
    void leave(Left left)
    {
        switch (left) {
        case Left::Covered:
            leaveMainWindow();
            return;
        case Left::OnTheTaskBar:
            minimiseMainWindow(false);
            return;
        case Left::InTheTray:
            minimiseMainWindow(true);
            return;
        }
    }

    // Another program's window, standing where the chat's window is, with the keyboard.
    void startOtherProgram() { ::startOtherProgram(other, otherId, editor_); }

    // The user clicks into the other program and types there, with real input events.
    void typeInOtherProgram(const QString& typed)
    {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), otherId});
        // Each click away from the last: two in one spot soon after each other make a double click,
        // which selects the last word for the typing to replace.
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), otherId,
                 QString::number(100 + 40 * (++clicks % 2)), QStringLiteral("100"), QStringLiteral("click"),
                 QStringLiteral("1")});
        // The typing goes on at the end of what it holds, wherever the click put the caret.
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+End")});
        // The window manager's word and the X server's input focus both, so no key goes astray.
        ASSERT_TRUE(Pump::waitFor(
            [&] {
                return activeWindow() == otherId && QString::number(x.inputFocus()) == otherId &&
                       !QApplication::activeWindow();
            },
            5000))
            << "the other program did not get the keyboard; active: " << described(activeWindow());
        ASSERT_TRUE(typeOn(typed)) << "the other program holds \"" << typed_.seen.toStdString()
                                   << "\", not \"" << typed_.expected.toStdString() << "\"; the input line \""
                                   << w().txtSend->toPlainText().toStdString() << '"';
    }

    // Types into whatever has the keyboard; true when the other program got it all.
    bool typeOn(const QString& typed) { return typed_.type(typed); }

    // The window's frame moved to the screen's right edge at `top`, where the window manager has it.
    void moveToTheRightEdge(QWidget& window, int top)
    {
        const QRect screen = window.screen()->availableGeometry();
        window.move(screen.right() - window.frameGeometry().width() - 10, top);
        ASSERT_TRUE(Pump::waitFor(
            [&] { return x.frame(static_cast<quint32>(window.winId())).right() >= screen.right() - 40; }, 5000))
            << "not moved to the screen's right edge";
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
            ASSERT_TRUE(
                Pump::waitFor([&] { return !x.stacking().contains(static_cast<quint32>(m.winId())); }, 5000))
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
        const QWidget* focus = QApplication::focusWidget();
        return ::testing::AssertionFailure()
               << "the input line holds \"" << held.toStdString() << "\"; the X server's focus: "
               << described(QString::number(x.inputFocus())) << " (the main window: " << idOf(w()).toStdString() << ')'
               << "; Qt's: " << (focus ? focus->metaObject()->className() : "none");
    }

    // Icewm and fluxbox have a tray of their own; beside the others a panel holds one, as on a desktop.
    bool trayOfItsOwn() const { return under("icewm") || under("fluxbox"); }

    // The tray the user clicks, with the program's icon in it.
    void startTray()
    {
        if (!trayOfItsOwn()) {
            tray.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            endsWithThisProcess(tray);
            tray.start(QStringLiteral("trayer"),
                       {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                        QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                        QStringLiteral("--height"), QStringLiteral("24"), QStringLiteral("--SetDockType"),
                        QStringLiteral("true")});
            ASSERT_TRUE(tray.waitForStarted(5000)) << "trayer did not start";
        }
        ASSERT_TRUE(Pump::waitFor(
            [&] {
                const QWidget* icon = trayIconWindow();
                return QSystemTrayIcon::isSystemTrayAvailable() && icon && icon->windowHandle() &&
                       icon->windowHandle()->isExposed();
            },
            10000))
            << "the program's icon never came into the tray";
    }

    // The icon's own window, which the tray holds.
    static QWidget* trayIconWindow()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qstrcmp(top->metaObject()->className(), "QSystemTrayIconSys") == 0 && top->isVisible())
                return top;
        return nullptr;
    }

    // The user clicks the tray icon (twice for a double click), with real input events.
    void clickTheTrayIcon(const char* button, int times = 1)
    {
        const QWidget* icon = trayIconWindow();
        ASSERT_TRUE(icon) << "no icon in the tray";
        const QPoint in = icon->rect().center();
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), idOf(*icon),
                 QString::number(in.x()), QString::number(in.y())});
        xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(times),
                 QStringLiteral("--delay"), QStringLiteral("60"), QLatin1String(button)});
    }

    // The tray icon's menu, opened by a right click, and its Restore clicked.
    void restoreFromTheTrayMenu()
    {
        clickTheTrayIcon("3");
        if (HasFatalFailure()) return;
        QMenu& menu = *w().mPopupSys;
        ASSERT_TRUE(Pump::waitFor([&] { return menu.isVisible() && menu.windowHandle()->isExposed(); }, 5000))
            << "the tray menu did not open";
        const QPoint at = menu.mapToGlobal(menu.actionGeometry(w().mPopRestore).center());
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                 QStringLiteral("click"), QStringLiteral("1")});
        EXPECT_TRUE(Pump::waitFor([&] { return !menu.isVisible(); }, 5000)) << "the menu stays open";
    }

    // The window that has the keyboard, as the window manager says (_NET_ACTIVE_WINDOW); empty for none.
    QString activeWindow()
    {
        const quint32 id = x.activeWindow();
        return id ? QString::number(id) : QString();
    }

    bool demandsAttention(const QWidget& w)
    {
        return x.states(static_cast<quint32>(w.winId()))
            .contains(QLatin1String("_NET_WM_STATE_DEMANDS_ATTENTION"));
    }

    // Given the time a window manager takes to hand the keyboard over, were it asked to.
    ::testing::AssertionResult keyboardStaysWithTheOtherProgram()
    {
        if (!Pump::waitFor([&] { return activeWindow() != otherId; }, 1500))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the keyboard went to " << described(activeWindow());
    }

    // Metacity marks no window in full view as asking for attention (nothing of another program
    // covers it: the user sees it), whoever asks; one that is covered it marks.
    ::testing::AssertionResult asksForAttention(const QWidget& w)
    {
        const bool markedOnlyCovered = under("metacity");
        if (Pump::waitFor(
                [&] {
                    return demandsAttention(w) ||
                           (markedOnlyCovered && x.inFullView(static_cast<quint32>(w.winId())));
                },
                5000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "no call for attention" << (markedOnlyCovered ? ", and covered" : "");
    }

    // The main window stands above the other program's (a window manager may first stack it with
    // the window it is restored over).
    bool raisedOverTheOtherProgram()
    {
        return stackedAbove(x.stacking(), static_cast<quint32>(w().winId()), otherId.toUInt());
    }

    // Kwin, metacity and fluxbox raise no window that raises itself while another program has the
    // keyboard: there the window only asks for attention.
    bool raisesUnasked() const
    {
        return !under("kwin_x11") && !under("metacity") && !under("fluxbox") && !under("xfwm4");
    }

    // The boxes of the program that are open.
    static QList<QMessageBox*> openBoxes()
    {
        QList<QMessageBox*> boxes;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) boxes << box;
        return boxes;
    }

    // Nothing the user typed went out: the peer, in the same channel, got no line with it.
    ::testing::AssertionResult nothingTypedReachedTheServer(PeerUser& bob)
    {
        for (const PeerUser::Frame& f : bob.takeUntilMarker())
            if (f.data.contains("Sir") || f.data.contains("and"))
                return ::testing::AssertionFailure()
                       << "the server sent on " << f.type.constData() << " \"" << f.data.constData() << '"';
        return ::testing::AssertionSuccess();
    }

    // A private chat that the partner opened by accepting the user's request of a while ago.
    void openPrivateChatByPartner(PeerUser& bob)
    {
        w().Send_UDP_Message(QStringLiteral("REQPRIVATE"), G.NickName,
                             QString::fromLatin1(DatagramFrame::nameCell(QByteArray("Bob"))));
        ASSERT_TRUE(bob.waitFor("SERVER", "REQPRIVATE"));
        ASSERT_TRUE(bob.send("BEGPRIVATE", "me"));
        ASSERT_TRUE(waitForShownForm<frmPrivateChat>()) << "the private chat never came up";
    }

    // The user clicks into the main window's input line, where it can be seen: where the window
    // manager left the window covered, the user first brings it up from the task bar, as a task bar
    // asks the window manager to; elsewhere the click comes once the window manager has raised it.
    void clickIntoTheInputLine()
    {
        frmClient& w = this->w();
        if (!raisesUnasked()) xdotool({QStringLiteral("windowactivate"), idOf(w)});
        ASSERT_TRUE(Pump::waitFor([&] { return raisedOverTheOtherProgram(); }, 5000))
            << (raisesUnasked() ? "still covered" : "not brought up");
        const QPoint inLine = w.txtSend->mapTo(&w, w.txtSend->rect().center());
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), idOf(w),
                 QString::number(inLine.x()), QString::number(inLine.y()), QStringLiteral("click"),
                 QStringLiteral("1")});
    }

    // A line of Bob's in the channel, with a text of its own; it has come once this returns.
    void lineArrives(PeerUser& bob, const char* type, const QByteArray& data, const QString& text)
    {
        ASSERT_TRUE(bob.send(type, data + text.toLatin1()));
        ASSERT_TRUE(Pump::waitFor([&] { return w().txtMessages[1]->toPlainText().contains(text); }, 5000))
            << "the line never came: " << text.toStdString();
    }

    void arrive(PeerUser& bob, Unasked what, const QString& text);
    void comeUp(PeerUser& bob, ComesUp what);
    void checkUnaskedArrival(PeerUser& bob, Unasked what, Left left);
    void checkUnaskedWindow(PeerUser& bob, ComesUp what);
    void checkStickyMessageSetOnTop(PeerUser& bob, bool onTop);
    void checkKeySwitchAfterAPopup(PeerUser& bob, Left left);
    void switchWithAltTab();
    void whenAPagesBoxIsUp(PeerUser& bob, const std::function<void(QMessageBox&)>& step);
    void whenABoxIsUp(const std::function<void()>& arrive, const std::function<void(QMessageBox&)>& step);
    void checkPageBox(PeerUser& bob, Left left);
    void checkClickIntoThePoppedUpWindow(PeerUser& bob);
    void checkAnotherWindowOfTheProgramActive(PeerUser& bob);
    void checkAsked(Asked how, Left left);
    void checkTaskBarWindowsButton();
    void checkWindowsOpenWhenALineArrives(PeerUser& bob, const OpenWindows& o, Left left);
    void checkTrayClickRightAfterAPopup(PeerUser& bob);
    void checkPopupRightAfterATrayClick(PeerUser& bob);
    void checkKeyboardGivenWhileTheTrayMenuIsOpen();
    void checkClickIntoTheInputLineRightAfterAPopup(PeerUser& bob);
    void checkSecondPopup(PeerUser& bob);
    void openPrivateChatWhileElsewhere(PeerUser& bob);
    ::testing::AssertionResult typingIsSentInThePrivateChat(PeerUser& bob);
    void activatePrivateChatFromATaskBar(PeerUser& bob);
    void checkPrivateChatClickedAfterThePartnersLine(PeerUser& bob);
    void checkPrivateChatCaptionClickedAfterALineWhileElsewhere(PeerUser& bob);
    void beforeTheRequest(PeerUser& bob, Answer answer);
    void requestedAWhileAgo(Answer answer);
    void checkUnaskedAnswer(PeerUser& bob, const AnswerCase& answer, Before before);
    ::testing::AssertionResult nothingTypedInTheServersLogSince(qsizetype logged);
    void checkPagesBoxTakesTheKeyboard(PeerUser& bob, const std::function<void()>& userGoesToTheProgram);
    void clickTheMainWindowsCaption();
    ::testing::AssertionResult typingReaches(const QWidget& window);
    void checkProgramOptionsFromTheMenuAfterAPopup(PeerUser& bob);
    void clickAt(const QWidget& window, const QWidget& part, QPoint at);

    XWindows x;

    QProcess tray; // the panel that holds the tray, where the window manager has none
    QProcess other;
    QString otherId;
    TypedIntoOther typed_{other}; // what is typed into it so far, and what it says it holds
    int clicks = 0;               // into it so far
    const char* windowManager_ = "";
    Editor editor_ = Editor::Qt;
    int n = 0;          // lines, pages and broadcasts sent so far, each with a text of its own
    int sentInChat = 0; // lines the user sent in the private chat so far
    std::unique_ptr<QUdpSocket> portHolder_; // another process's, on the client's local port
};

void PopupKeyboardTest::arrive(PeerUser& bob, Unasked what, const QString& text)
{
    const QByteArray me = DatagramFrame::nameCell(QByteArray("me"));
    switch (what) {
    case Unasked::ChatLine:
        lineArrives(bob, "CHAT", "00000000", text);
        return;
    case Unasked::Whisper:
        lineArrives(bob, "WHISPER", me + "00000000", text);
        return;
    case Unasked::ServerNotice:
        ASSERT_TRUE(bob.send("BOARD", "0000000000" + text.toLatin1()));
        ASSERT_TRUE(Pump::waitFor([&] { return w().txtMessages[1]->toPlainText().contains(text); }, 5000))
            << "the notice never came: " << text.toStdString();
        return;
    case Unasked::Page:
        script().expectMsgBox(text);
        ASSERT_TRUE(bob.send("PAGE", me + text.toLatin1()));
        ASSERT_TRUE(Pump::waitFor([&] { return script().records().size() > 0; }, 5000));
        return;
    }
}

void PopupKeyboardTest::checkUnaskedArrival(PeerUser& bob, Unasked what, Left left)
{
    frmClient& w = this->w();
    leave(left);
    if (HasFatalFailure()) return;
    typeInOtherProgram(QStringLiteral("Dear "));
    if (HasFatalFailure()) return;
    arrive(bob, what, QStringLiteral("line %1").arg(++n));
    if (HasFatalFailure()) return;
    EXPECT_TRUE(Pump::waitFor([&] { return w.isVisible() && !w.isMinimized(); }, 5000))
        << "the window did not pop up: visible " << w.isVisible() << ", minimised " << w.isMinimized();
    EXPECT_TRUE(keyboardStaysWithTheOtherProgram());
    EXPECT_EQ(QApplication::activeWindow(), nullptr);
    EXPECT_TRUE(asksForAttention(w));
    if (raisesUnasked()) {
        EXPECT_TRUE(Pump::waitFor([&] { return raisedOverTheOtherProgram(); }, 5000))
            << "the window stays behind the other program";
    }
    // The rest of the typing goes on where it began.
    EXPECT_TRUE(typeOn(QStringLiteral("Sir, ")));
    EXPECT_EQ(w.txtSend->toPlainText(), QString());
}

// The user goes to the chat that lines popped up with the window manager's own key switch. The
// second line comes while the window still calls for attention, so the window manager writes nothing
// on the window for it; and the user types in an editor that writes no user time at its keys (as
// xterm): nothing after the second popup tells a window manager of the time.
void PopupKeyboardTest::checkKeySwitchAfterAPopup(PeerUser& bob, Left left)
{
    leave(left);
    if (HasFatalFailure()) return;
    typeInOtherProgram(QStringLiteral("Dear "));
    if (HasFatalFailure()) return;
    arrive(bob, Unasked::ChatLine, QStringLiteral("line %1").arg(++n));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(asksForAttention(w()));
    ASSERT_TRUE(typeOn(QStringLiteral("Sir, ")));
    arrive(bob, Unasked::ChatLine, QStringLiteral("line %1").arg(++n));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(keyboardStaysWithTheOtherProgram());
    switchWithAltTab();
    EXPECT_TRUE(mainWindowHasTheKeyboard());
    EXPECT_TRUE(typingGoesToTheInputLine());
    EXPECT_TRUE(typeOn(QString())) << "the other program got what was typed in the chat";
}

// Alt+Tab as the user presses it: Alt held down over the Tab. The user types on once the window
// manager has let go of the keyboard, which it holds until it has seen Alt let go (keys typed meanwhile
// go to it). One that takes in the Tab only after Alt was let go (openbox and fluxbox do, under load)
// waits with the keyboard for a release it never sees, and the switch stays: the user lets go of Alt
// once more. The test's own grab asks only once the switch has come to the chat, or has had its time:
// before the window manager took in the Tab it could keep the window manager's grab from it.
void PopupKeyboardTest::switchWithAltTab()
{
    xdotool({QStringLiteral("keydown"), QStringLiteral("alt")});
    xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
    xdotool({QStringLiteral("keyup"), QStringLiteral("alt")});
    const auto switched = [&] { return activeWindow() == idOf(w()) && QApplication::activeWindow() == &w(); };
    for (int again = 0; again < 2; ++again) {
        Pump::waitFor(switched, 3000);
        if (XWindows::waitFor([&] { return !x.keyboardGrabbed(); }, 2000)) return;
        xdotool({QStringLiteral("key"), QStringLiteral("alt")});
    }
}

// The private chat that the partner opened by accepting, come up while the user typed elsewhere.
void PopupKeyboardTest::openPrivateChatWhileElsewhere(PeerUser& bob)
{
    leaveMainWindow();
    if (HasFatalFailure()) return;
    typeInOtherProgram(QStringLiteral("Dear "));
    if (HasFatalFailure()) return;
    openPrivateChatByPartner(bob);
}

void PopupKeyboardTest::comeUp(PeerUser& bob, ComesUp what)
{
    const QByteArray me = DatagramFrame::nameCell(QByteArray("me"));
    switch (what) {
    case ComesUp::StickyMessage:
        EXPECT_TRUE(bob.send("STICKY1", me + "00000000stuck"));
        return;
    case ComesUp::PrivateChat:
        // The user asked Bob a while ago; Bob accepts now.
        w().Send_UDP_Message(QStringLiteral("REQPRIVATE"), G.NickName,
                             QString::fromLatin1(DatagramFrame::nameCell(QByteArray("Bob"))));
        ASSERT_TRUE(bob.waitFor("SERVER", "REQPRIVATE"));
        ASSERT_TRUE(bob.send("BEGPRIVATE", "me"));
        return;
    case ComesUp::PartnersLine:
        ASSERT_TRUE(Forms::find<frmPrivateChat>()) << "no private chat open";
        ASSERT_TRUE(bob.send("PRIVATE", me + "00000000psst"));
        ASSERT_TRUE(Pump::waitFor(
            [&] { return Forms::find<frmPrivateChat>()->txtMessages->toPlainText().contains("psst"); }, 5000))
            << "the partner's line never came";
        return;
    case ComesUp::PartnersLineHidden: {
        frmPrivateChat* chat = Forms::find<frmPrivateChat>();
        ASSERT_TRUE(chat) << "no private chat open";
        chat->setWindowState(chat->windowState() | Qt::WindowMinimized);
        ASSERT_TRUE(Pump::waitFor([&] { return !chat->windowHandle()->isExposed(); }, 5000));
        typeInOtherProgram(QStringLiteral("again "));
        if (HasFatalFailure()) return;
        ASSERT_TRUE(bob.send("PRIVATE", me + "00000000hush"));
        ASSERT_TRUE(Pump::waitFor([&] { return chat->txtMessages->toPlainText().contains("hush"); }, 5000))
            << "the partner's line never came";
        return;
    }
    }
}

// Windows that another user's datagram opens or pops up leave the keyboard where it is too, and
// ask for attention: a sticky message, a private chat the partner opened by accepting, and the
// partner's line in it.
void PopupKeyboardTest::checkUnaskedWindow(PeerUser& bob, ComesUp what)
{
    G.PrivatePopup = true;
    if (what == ComesUp::PartnersLine || what == ComesUp::PartnersLineHidden) {
        openPrivateChatWhileElsewhere(bob);
        if (HasFatalFailure()) return;
    }
    leaveMainWindow();
    if (HasFatalFailure()) return;
    typeInOtherProgram(QStringLiteral("Dear "));
    if (HasFatalFailure()) return;
    comeUp(bob, what);
    if (HasFatalFailure()) return;
    QWidget* shown = nullptr;
    ASSERT_TRUE(Pump::waitFor(
        [&] {
            shown = what == ComesUp::StickyMessage ? static_cast<QWidget*>(Forms::find<frmStickyMessage>())
                                                   : Forms::find<frmPrivateChat>();
            return shown && shown->isVisible() && shown->windowHandle()->isExposed();
        },
        5000))
        << "the window never came up";
    EXPECT_TRUE(keyboardStaysWithTheOtherProgram());
    EXPECT_EQ(QApplication::activeWindow(), nullptr);
    EXPECT_TRUE(asksForAttention(*shown));
    EXPECT_TRUE(typeOn(QStringLiteral("Sir, ")));
}

// The peer's next sticky message replaces the one the open window shows (a table of one), on top or
// not, and the window's tick puts the window on top or takes it off there, while the user types in the
// other program, an editor that writes no user time (as xterm), so nothing of its own tells the window
// manager that the user types there. The window keeps what the window manager had on it (its call for
// attention among them), stands above the other program's window while on top, and every key stays
// in the other program.
void PopupKeyboardTest::checkStickyMessageSetOnTop(PeerUser& bob, bool onTop)
{
    const QByteArray me = DatagramFrame::nameCell(QByteArray("me"));
    const QLatin1String above("_NET_WM_STATE_ABOVE");
    G.StickyMax = 1;
    leaveMainWindow();
    if (HasFatalFailure()) return;
    typeInOtherProgram(QStringLiteral("Dear "));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(bob.send(onTop ? "STICKY1" : "STICKY2", me + "00000000stuck"));
    ASSERT_TRUE(waitForShownForm<frmStickyMessage>()) << "the sticky message never came up";
    frmStickyMessage& sticky = *Forms::find<frmStickyMessage>();
    const quint32 id = static_cast<quint32>(sticky.winId());
    ASSERT_EQ(WindowHelpers::isOnTop(&sticky), !onTop);
    ASSERT_TRUE(Pump::waitFor([&] { return sticky.windowHandle()->isExposed(); }, 5000)) << "never shown";
    ASSERT_TRUE(asksForAttention(sticky));
    ASSERT_TRUE(Pump::waitFor([&] { return x.states(id).contains(above) != onTop; }, 5000))
        << "states: " << x.states(id).join(' ').toStdString();
    // What the window manager has on the window apart from what the change and the attention rule move.
    QStringList kept = x.states(id);
    kept.removeAll(above);
    kept.removeAll(QStringLiteral("_NET_WM_STATE_STAYS_ON_TOP"));
    kept.removeAll(QStringLiteral("_NET_WM_STATE_DEMANDS_ATTENTION"));
    ASSERT_TRUE(typeOn(QStringLiteral("Sir, ")));
    ASSERT_TRUE(bob.send(onTop ? "STICKY2" : "STICKY1", me + "00000000the next"));
    ASSERT_TRUE(Pump::waitFor([&] { return G.StickyMessage[1].OnTop == onTop; }, 5000)) << "it never came";
    ASSERT_TRUE(sticky.tmrUpdate.Enabled());
    sticky.tmrUpdate.tick();
    ASSERT_EQ(WindowHelpers::isOnTop(&sticky), onTop);
    const auto keeps = [&] {
        const QStringList states = x.states(id);
        return states.contains(above) == onTop &&
               std::all_of(kept.begin(), kept.end(), [&](const QString& s) { return states.contains(s); });
    };
    EXPECT_TRUE(Pump::waitFor(keeps, 5000))
        << "states " << x.states(id).join(' ').toStdString() << "; had " << kept.join(' ').toStdString()
        << (onTop ? " and now above" : " and now not above");
    if (onTop) {
        EXPECT_TRUE(Pump::waitFor([&] { return stackedAbove(x.stacking(), id, otherId.toUInt()); }, 5000))
            << "on top, and under the other program's window";
    }
    EXPECT_TRUE(asksForAttention(sticky)) << "states " << x.states(id).join(' ').toStdString();
    // Qt's own flag agrees with the window manager's state: a later change of the window's flags, or
    // its next mapping, writes the states from it.
    EXPECT_EQ(sticky.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint), onTop);
    EXPECT_TRUE(keyboardStaysWithTheOtherProgram());
    EXPECT_EQ(QApplication::activeWindow(), nullptr);
    EXPECT_TRUE(typeOn(QStringLiteral("and so on")));
    EXPECT_EQ(sticky.txtResponse->toPlainText(), QString());
}

// A page from bob, answered by a real box: once the box is on the screen, step runs from inside its
// loop, and the box is closed after it.
void PopupKeyboardTest::whenAPagesBoxIsUp(PeerUser& bob, const std::function<void(QMessageBox&)>& step)
{
    const QByteArray me = DatagramFrame::nameCell(QByteArray("me"));
    whenABoxIsUp([&] { ASSERT_TRUE(bob.send("PAGE", me + QByteArray("page ") + QByteArray::number(++n))); },
                 step);
}

// `arrive` brings up a real box: once it is on the screen, step runs from inside its loop, and the box
// is closed after it. A modal window that comes after the box goes through the script. Returns once
// the box and whatever came after it are gone.
void PopupKeyboardTest::whenABoxIsUp(const std::function<void()>& arrive,
                                     const std::function<void(QMessageBox&)>& step)
{
    RealBoxes real;
    Set_Prompts(&real);
    bool checked = false;
    QTimer watch;
    watch.callOnTimeout([&] {
        auto* box = qobject_cast<QMessageBox*>(Blocking::innermost());
        if (!box || !box->windowHandle() || !box->windowHandle()->isExposed()) return;
        watch.stop();
        checked = true;
        step(*box);
        box->reject();
    });
    watch.start(20);
    arrive();
    EXPECT_TRUE(Pump::waitFor([&] { return checked && !Blocking::innermost(); }, 15000))
        << "the box never came, or stayed";
    Set_Prompts(&script());
}

// A real box for a page, its loop running as the user types on: it leaves the keyboard where it is
// and asks for attention, and a click into it answers it.
void PopupKeyboardTest::checkPageBox(PeerUser& bob, Left left)
{
    leave(left);
    if (HasFatalFailure()) return;
    typeInOtherProgram(QStringLiteral("Dear "));
    if (HasFatalFailure()) return;
    whenAPagesBoxIsUp(bob, [&](QMessageBox& box) {
        EXPECT_TRUE(keyboardStaysWithTheOtherProgram());
        EXPECT_TRUE(asksForAttention(box));
        EXPECT_TRUE(typeOn(QStringLiteral("Sir, ")));
        // The user clicks into the box, and it has the keyboard. A box that the window manager keeps
        // under the other program (metacity and kwin_x11 do with a window mapped without the keyboard)
        // the user brings up from the task bar first.
        const quint32 id = idOf(box).toUInt();
        if (!stackedAbove(x.stacking(), id, otherId.toUInt())) {
            x.activate(id);
            XWindows::waitFor([&] { return stackedAbove(x.stacking(), id, otherId.toUInt()); }, 3000);
        }
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), idOf(box), QStringLiteral("10"),
                 QStringLiteral("10"), QStringLiteral("click"), QStringLiteral("1")});
        EXPECT_TRUE(Pump::waitFor([&] { return activeWindow() == idOf(box) && box.isActiveWindow(); }, 5000))
            << "the click left the keyboard with " << described(activeWindow());
    });
}

// Shown without the keyboard, the window still takes it from a click of the user's.
void PopupKeyboardTest::checkClickIntoThePoppedUpWindow(PeerUser& bob)
{
    frmClient& w = this->w();
    minimiseMainWindow(false);
    if (HasFatalFailure()) return;
    typeInOtherProgram(QStringLiteral("Yours, "));
    if (HasFatalFailure()) return;
    lineArrives(bob, "CHAT", "00000000", QStringLiteral("line %1").arg(++n));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Pump::waitFor([&] { return w.windowHandle()->isExposed(); }, 5000));
    EXPECT_TRUE(keyboardStaysWithTheOtherProgram());
    clickIntoTheInputLine();
    EXPECT_TRUE(mainWindowHasTheKeyboard());
    EXPECT_TRUE(typingGoesToTheInputLine());
}

// While a window of the program has the keyboard, the popup takes it over.
void PopupKeyboardTest::checkAnotherWindowOfTheProgramActive(PeerUser& bob)
{
    // The user has come to the program: brought its window up from the task bar and clicked into it.
    xdotool({QStringLiteral("windowactivate"), idOf(w())});
    ASSERT_TRUE(Pump::waitFor([&] { return raisedOverTheOtherProgram(); }, 5000)) << "not brought up";
    clickIntoTheInputLine();
    ASSERT_TRUE(mainWindowHasTheKeyboard());
    leaveMainWindow();
    if (HasFatalFailure()) return;
    QWidget elsewhere;
    elsewhere.resize(300, 200);
    ASSERT_TRUE(showActive(elsewhere));
    lineArrives(bob, "CHAT", "00000000", QStringLiteral("line %1").arg(++n));
    if (HasFatalFailure()) return;
    EXPECT_TRUE(mainWindowHasTheKeyboard());
}

void PopupKeyboardTest::checkAsked(Asked how, Left left)
{
    frmClient& w = this->w();
    leave(left);
    if (HasFatalFailure()) return;
    typeInOtherProgram(QStringLiteral("x"));
    if (HasFatalFailure()) return;
    switch (how) {
    case Asked::TrayClick:
        clickTheTrayIcon("1");
        break;
    case Asked::TrayDoubleClick:
        clickTheTrayIcon("1", 2);
        break;
    case Asked::TrayMenusRestore:
        restoreFromTheTrayMenu();
        break;
    }
    if (HasFatalFailure()) return;
    EXPECT_TRUE(Pump::waitFor([&] { return w.isVisible() && !w.isMinimized(); }, 5000))
        << "the window did not come back: visible " << w.isVisible() << ", minimised " << w.isMinimized();
    EXPECT_TRUE(mainWindowHasTheKeyboard());
    EXPECT_TRUE(typingGoesToTheInputLine());
}

// The task-bar window's button, which the user clicks (the window manager is asked to activate the
// task-bar window, as a task bar asks it), gives the main window the keyboard as well.
void PopupKeyboardTest::checkTaskBarWindowsButton()
{
    frmClient& w = this->w();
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
        << "no task-bar window: " << (bar ? "hidden or not minimised" : "none")
        << "; the main window visible " << w.isVisible() << ", minimised " << w.isMinimized();
    typeInOtherProgram(QStringLiteral("x"));
    if (HasFatalFailure()) return;
    xdotool({QStringLiteral("windowactivate"), idOf(*bar)});
    EXPECT_TRUE(Pump::waitFor([&] { return w.isVisible() && !w.isMinimized(); }, 5000))
        << "the window did not come back: visible " << w.isVisible() << ", minimised " << w.isMinimized();
    EXPECT_TRUE(mainWindowHasTheKeyboard());
    EXPECT_TRUE(typingGoesToTheInputLine());
}

// Windows of the program open when a line arrives, their boxes real and their loops running: the
// main window pops up, nothing of the program takes the keyboard (Qt would hand a modal box the
// keyboard that a window manager offers the window it blocks), the typing and its Enter stay in the
// other program, and every box stays open, also once a sticky message on top has come over them.
void PopupKeyboardTest::checkWindowsOpenWhenALineArrives(PeerUser& bob, const OpenWindows& o, Left left)
{
    frmClient& w = this->w();
    const QByteArray me = DatagramFrame::nameCell(QByteArray("me"));
    G.PrivatePopup = true;
    // The next sticky message replaces the open one.
    if (o.sticky && o.stickyOnTopOverTheBoxes) G.StickyMax = 1;
    QtPrompts real;
    leaveMainWindow();
    if (HasFatalFailure()) return;
    typeInOtherProgram(QStringLiteral("Dear "));
    if (HasFatalFailure()) return;
    if (o.sticky) {
        ASSERT_TRUE(bob.send("STICKY1", me + "00000000stuck"));
        ASSERT_TRUE(waitForShownForm<frmStickyMessage>()) << "the sticky message never came up";
    }
    if (o.privateChat) openPrivateChatByPartner(bob);
    if (HasFatalFailure()) return;
    if (o.previewAndOptions) {
        asUser([&] {
            w.popShowPreview_Click();
            w.mnuOptions_Click();
        });
        ASSERT_TRUE(waitForShownForm<frmOnTop>()) << "the preview never came up";
        ASSERT_TRUE(waitForShownForm<frmOptionsPanel>()) << "Program Options never came up";
        // Asked for, it comes up active before the user goes over to the other program.
        frmOptionsPanel& options = *Forms::find<frmOptionsPanel>();
        ASSERT_TRUE(Pump::waitFor([&] { return activeWindow() == idOf(options); }, 5000))
            << "Program Options did not come up active; active: " << described(activeWindow());
        // On top of the other program while active: moved off the spot the user clicks there.
        moveToTheRightEdge(options, options.screen()->availableGeometry().bottom() -
                                        options.frameGeometry().height() - 10);
        if (HasFatalFailure()) return;
    }
    // The state comes last: opening the windows above must not bring the main window back.
    leave(left);
    if (HasFatalFailure()) return;
    typeInOtherProgram(QStringLiteral("Sir, "));
    if (HasFatalFailure()) return;
    bob.clear();

    Set_Prompts(&real);
    const int boxes = int(o.page) + int(o.broadcast);
    int asked = 0; // boxes asked for so far
    bool checked = false;
    const auto askNextBox = [&] {
        if (asked == 0 && o.page) {
            ASSERT_TRUE(bob.send("PAGE", me + QByteArray("page ") + QByteArray::number(++n)));
        } else {
            ASSERT_TRUE(bob.send("BROAD", QByteArray("broadcast ") + QByteArray::number(++n)));
        }
        ++asked;
    };
    const auto atTheLine = [&] {
        checked = true;
        const QString text = QStringLiteral("line %1").arg(++n);
        ASSERT_TRUE(bob.send("CHAT", "00000000" + text.toLatin1()));
        ASSERT_TRUE(Pump::waitFor([&] { return w.txtMessages[1]->toPlainText().contains(text); }, 5000))
            << "the line never came";
        EXPECT_TRUE(Pump::waitFor([&] { return w.isVisible() && !w.isMinimized(); }, 5000))
            << "the window did not pop up: visible " << w.isVisible() << ", minimised " << w.isMinimized();
        EXPECT_TRUE(keyboardStaysWithTheOtherProgram());
        EXPECT_EQ(QApplication::activeWindow(), nullptr);
        // A blank and an Enter would answer a box, and the Enter send the input line.
        EXPECT_TRUE(typeOn(QStringLiteral("and so on\n")))
            << "the other program holds \"" << typed_.seen.toStdString() << '"';
        EXPECT_EQ(activeWindow(), otherId);
        EXPECT_EQ(openBoxes().size(), boxes) << "a box was answered";
        EXPECT_EQ(w.txtSend->toPlainText(), QString());
        if (frmPrivateChat* chat = Forms::find<frmPrivateChat>()) {
            EXPECT_EQ(chat->txtSend->toPlainText(), QString());
        }
        EXPECT_TRUE(nothingTypedReachedTheServer(bob));
        // The popup leaves every box that blocks the main window above it, where the user sees it.
        if (Blocking::blockerOf(&w)) {
            const quint32 main = static_cast<quint32>(w.winId());
            for (QMessageBox* box : openBoxes()) {
                const quint32 id = static_cast<quint32>(box->winId());
                EXPECT_TRUE(Pump::waitFor([&] { return stackedAbove(x.stacking(), id, main); }, 3000))
                    << "the box \"" << box->text().toStdString() << "\" is under the main window";
            }
        }
        // And every box above the sticky message on top, which the window manager put over them.
        if (const frmStickyMessage* sticky = Forms::find<frmStickyMessage>();
            sticky && o.stickyOnTopOverTheBoxes) {
            const quint32 onTop = static_cast<quint32>(sticky->winId());
            for (QMessageBox* box : openBoxes()) {
                const quint32 id = static_cast<quint32>(box->winId());
                EXPECT_TRUE(Pump::waitFor([&] { return stackedAbove(x.stacking(), id, onTop); }, 3000))
                    << "the box \"" << box->text().toStdString() << "\" is under the sticky message";
            }
        }
        for (QMessageBox* box : openBoxes())
            box->reject();
    };
    if (boxes == 0) {
        atTheLine();
    } else {
        QTimer watch;
        watch.callOnTimeout([&] {
            int shown = 0;
            for (QMessageBox* box : openBoxes())
                if (box->windowHandle() && box->windowHandle()->isExposed()) ++shown;
            if (shown < asked) return;
            if (asked < boxes) {
                askNextBox();
                return;
            }
            watch.stop();
            if (o.stickyOnTopOverTheBoxes) {
                // Mapped over the boxes, or put on top over them while open, it has them put back above it.
                ASSERT_TRUE(bob.send("STICKY2", me + "00000000on top"));
                ASSERT_TRUE(waitForShownForm<frmStickyMessage>()) << "the sticky message never came up";
                if (o.sticky) {
                    ASSERT_TRUE(Pump::waitFor([] { return G.StickyMessage[1].OnTop; }, 5000))
                        << "it never came";
                    Forms::find<frmStickyMessage>()->tmrUpdate.tick();
                }
            }
            atTheLine();
        });
        watch.start(20);
        askNextBox();
        EXPECT_TRUE(Pump::waitFor([&] { return checked && openBoxes().isEmpty(); }, 20000))
            << "the boxes never came, or stayed";
    }
    Set_Prompts(&script());
    EXPECT_TRUE(checked);
}

// Each step of the guard at once after the one before, without waiting for a window manager to
// finish: the user's own activation right after an unasked popup, a click right after one, a popup
// right after the user's activation.
void PopupKeyboardTest::checkTrayClickRightAfterAPopup(PeerUser& bob)
{
    leaveMainWindow();
    typeInOtherProgram(QStringLiteral("x"));
    if (HasFatalFailure()) return;
    lineArrives(bob, "CHAT", "00000000", QStringLiteral("line %1").arg(++n));
    if (HasFatalFailure()) return;
    clickTheTrayIcon("1");
    EXPECT_TRUE(mainWindowHasTheKeyboard());
    EXPECT_TRUE(typingGoesToTheInputLine());
}

void PopupKeyboardTest::checkPopupRightAfterATrayClick(PeerUser& bob)
{
    minimiseMainWindow(true);
    if (HasFatalFailure()) return;
    typeInOtherProgram(QStringLiteral("x"));
    if (HasFatalFailure()) return;
    clickTheTrayIcon("1");
    lineArrives(bob, "CHAT", "00000000", QStringLiteral("line %1").arg(++n));
    if (HasFatalFailure()) return;
    EXPECT_TRUE(mainWindowHasTheKeyboard());
    EXPECT_TRUE(typingGoesToTheInputLine());
}

// As kwin does under load, answering the right click's activation only once the menu holds the
// keyboard: the window gets it while the menu is open, and again as the menu lets go.
void PopupKeyboardTest::checkKeyboardGivenWhileTheTrayMenuIsOpen()
{
    frmClient& w = this->w();
    leaveMainWindow();
    typeInOtherProgram(QStringLiteral("x"));
    if (HasFatalFailure()) return;
    clickTheTrayIcon("3");
    if (HasFatalFailure()) return;
    QMenu& menu = *w.mPopupSys;
    ASSERT_TRUE(Pump::waitFor([&] { return menu.isVisible() && menu.windowHandle()->isExposed(); }, 5000))
        << "the tray menu did not open";
    for (const QString& id : {otherId, idOf(w)}) {
        xdotool({QStringLiteral("windowactivate"), id});
        ASSERT_TRUE(Pump::waitFor([&] { return QString::number(x.inputFocus()) == id; }, 5000));
        Pump::events();
    }
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(Pump::waitFor([&] { return !menu.isVisible(); }, 5000)) << "the menu stays open";
    EXPECT_TRUE(mainWindowHasTheKeyboard());
    EXPECT_TRUE(typingGoesToTheInputLine());
}

void PopupKeyboardTest::checkClickIntoTheInputLineRightAfterAPopup(PeerUser& bob)
{
    leaveMainWindow();
    typeInOtherProgram(QStringLiteral("x"));
    if (HasFatalFailure()) return;
    lineArrives(bob, "CHAT", "00000000", QStringLiteral("line %1").arg(++n));
    if (HasFatalFailure()) return;
    clickIntoTheInputLine();
    EXPECT_TRUE(mainWindowHasTheKeyboard());
    EXPECT_TRUE(typingGoesToTheInputLine());
}

// After a popup that the user clicked into, a second one while the user types in the other
// program again.
void PopupKeyboardTest::checkSecondPopup(PeerUser& bob)
{
    checkClickIntoTheInputLineRightAfterAPopup(bob);
    if (HasFailure()) return;
    typeInOtherProgram(QStringLiteral("y"));
    if (HasFatalFailure()) return;
    lineArrives(bob, "CHAT", "00000000", QStringLiteral("line %1").arg(++n));
    if (HasFatalFailure()) return;
    EXPECT_TRUE(keyboardStaysWithTheOtherProgram());
    EXPECT_TRUE(typeOn(QStringLiteral("z")));
}

// Whenever the private chat window is active, typing goes into its input line and Enter sends it.
::testing::AssertionResult PopupKeyboardTest::typingIsSentInThePrivateChat(PeerUser& bob)
{
    frmPrivateChat* chat = Forms::find<frmPrivateChat>();
    if (!chat) return ::testing::AssertionFailure() << "no private chat open";
    if (!Pump::waitFor([&] { return activeWindow() == idOf(*chat) && chat->isActiveWindow(); }, 5000))
        return ::testing::AssertionFailure() << "active: " << described(activeWindow());
    bob.clear();
    const QByteArray text = "said " + QByteArray::number(++sentInChat);
    xdotool({QStringLiteral("type"), QString::fromLatin1(text)});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    const auto frame = bob.waitFor("SERVER", "PRIVATE");
    if (!frame || !frame->data.contains(text))
        return ::testing::AssertionFailure() << "the partner got no line; the input line holds \""
                                             << chat->txtSend->toPlainText().toStdString() << '"';
    return ::testing::AssertionSuccess();
}

// The private chat that came up while the user typed elsewhere, activated as a task bar does it.
// The partner's lines pop it up.
void PopupKeyboardTest::activatePrivateChatFromATaskBar(PeerUser& bob)
{
    G.PrivatePopup = true;
    openPrivateChatWhileElsewhere(bob);
    if (HasFatalFailure()) return;
    xdotool({QStringLiteral("windowactivate"), idOf(*Forms::find<frmPrivateChat>())});
}

// After the partner's line, the user having clicked into the chat's text.
void PopupKeyboardTest::checkPrivateChatClickedAfterThePartnersLine(PeerUser& bob)
{
    const QByteArray me = DatagramFrame::nameCell(QByteArray("me"));
    activatePrivateChatFromATaskBar(bob);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(typingIsSentInThePrivateChat(bob));
    frmPrivateChat& chat = *Forms::find<frmPrivateChat>();
    const QPoint inText = chat.txtMessages->mapTo(&chat, chat.txtMessages->rect().center());
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), idOf(chat), QString::number(inText.x()),
             QString::number(inText.y()), QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(Pump::waitFor([&] { return chat.isActiveWindow(); }, 5000));
    ASSERT_TRUE(bob.send("PRIVATE", me + "00000000psst"));
    ASSERT_TRUE(Pump::waitFor([&] { return chat.txtMessages->toPlainText().contains("psst"); }, 5000));
    EXPECT_TRUE(typingIsSentInThePrivateChat(bob));
}

// The partner's line while the user was in another program, then a click on the chat's caption.
void PopupKeyboardTest::checkPrivateChatCaptionClickedAfterALineWhileElsewhere(PeerUser& bob)
{
    const QByteArray me = DatagramFrame::nameCell(QByteArray("me"));
    activatePrivateChatFromATaskBar(bob);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(typingIsSentInThePrivateChat(bob));
    frmPrivateChat& chat = *Forms::find<frmPrivateChat>();
    // Clear of the other program, so that its caption can be clicked whether or not the window
    // manager raised it.
    const QRect screen = chat.screen()->geometry();
    const quint32 id = static_cast<quint32>(chat.winId());
    moveToTheRightEdge(chat, 120);
    if (HasFatalFailure()) return;
    typeInOtherProgram(QStringLiteral("y"));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(bob.send("PRIVATE", me + "00000000over here"));
    ASSERT_TRUE(Pump::waitFor([&] { return chat.txtMessages->toPlainText().contains("over here"); }, 5000));
    EXPECT_TRUE(keyboardStaysWithTheOtherProgram());
    // xfwm4 gets no unasked raise (it would give the raised window the keyboard): nothing to hold.
    if (!under("xfwm4")) {
        EXPECT_TRUE(KeyboardGuard::held()) << "the partner's line took no hold of the keyboard";
    }
    const QRect frame = x.frame(id), inside = x.geometry(id), besides = x.frame(otherId.toUInt());
    const QPoint caption(std::max(frame.center().x(), besides.right() + 40),
                         (frame.top() + inside.top()) / 2);
    ASSERT_TRUE(inside.top() - frame.top() >= 8 && caption.x() < frame.right() - 30 &&
                caption.x() < screen.right() && !besides.contains(caption))
        << "no caption to click: frame " << frame.x() << ',' << frame.y() << ' ' << frame.width() << 'x'
        << frame.height() << ", the other program's right edge " << besides.right();
    xdotool({QStringLiteral("mousemove"), QString::number(caption.x()), QString::number(caption.y()),
             QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(typingIsSentInThePrivateChat(bob));
    EXPECT_TRUE(typeOn(QString())) << "the other program got what was typed in the chat";
}

// What the server holds before the request: an alert that anyone may change, for the alert's answers;
// the grant of operator mode (serverArguments) for the panel; for the port, another process on it.
void PopupKeyboardTest::beforeTheRequest(PeerUser& bob, Answer answer)
{
    switch (answer) {
    case Answer::AlertList:
    case Answer::ShowAlert:
    case Answer::EditAlert: {
        const QString tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
        ASSERT_TRUE(bob.send("CREATEALERT", AlertRecords::submitRecord(tomorrow, QStringLiteral("12:00"),
                                                                       true, QStringLiteral("Fire drill"),
                                                                       QStringLiteral("at noon"))
                                                .toLatin1()));
        ASSERT_TRUE(Pump::waitFor([&] { return w().alertExists; }, 5000)) << "the alert was never posted";
        return;
    }
    case Answer::OperatorPanel:
        ASSERT_TRUE(Pump::waitFor([] { return G.IsOperator; }, 5000)) << "no operator mode";
        return;
    case Answer::PortInUse: {
        portHolder_ = std::make_unique<QUdpSocket>();
        const int port = freeUdpPort(10);
        ASSERT_TRUE(portHolder_->bind(QHostAddress::LocalHost, quint16(port)));
        G.LocalPort = int16_t(port);
        // No move on to the next port.
        w().serverLink().BindRetries = 10;
        return;
    }
    default:
        return;
    }
}

// The request as the program sends it when the user asks, a while before the answer comes.
void PopupKeyboardTest::requestedAWhileAgo(Answer answer)
{
    frmClient& w = this->w();
    const auto send = [&](const char* type, const QString& data) {
        w.Send_UDP_Message(QLatin1String(type), G.NickName, data);
    };
    switch (answer) {
    case Answer::MessageBoard:
        send("GETBOARD", QStringLiteral("Public"));
        return;
    case Answer::ChannelList:
        send("LIST", QStringLiteral(" "));
        return;
    case Answer::UserList:
        send("GETUSERS", QStringLiteral(" "));
        return;
    case Answer::Topic:
        send("GETTOPIC", QStringLiteral("Public"));
        return;
    case Answer::ChannelNames:
        send("GETCHANNELS", QStringLiteral(" "));
        return;
    case Answer::UsersReport:
        send("COMMAND", QStringLiteral("USERS"));
        return;
    case Answer::AlertList:
        send("LISTALERTS", QString());
        return;
    case Answer::ShowAlert:
        send("SHOWALERT", QStringLiteral("1"));
        return;
    case Answer::EditAlert:
        send("EDITALERT", QStringLiteral("1"));
        return;
    case Answer::OperatorPanel:
        send("OPERPANEL", QString());
        return;
    case Answer::NicknameInUse:
        // A log-in as Bob, whom the server has.
        w.Send_UDP_Message(
            QStringLiteral("CONNECT"), QStringLiteral("Bob"),
            LoginRecords::connectRecord(G.ClientVersion, G.LocalIP, G.LocalPortInUse, G.StartChannelLogin));
        return;
    case Answer::PortInUse:
        // No request: the server stops answering, and at the pong limit the client connects again.
        G.PongLimit = 1;
        QTimer::singleShot(0, &w, [client = &w] { client->tmrPongTimeout.tick(); });
        return;
    }
}

// The server's log holds, since `logged`, nothing of what the user typed in the other program.
::testing::AssertionResult PopupKeyboardTest::nothingTypedInTheServersLogSince(qsizetype logged)
{
    const QString log = server->output().mid(logged);
    for (const char* typed : {"Dear", "Sir", "and so"})
        if (log.contains(QLatin1String(typed)))
            return ::testing::AssertionFailure()
                   << "the server got \"" << typed << "\": " << log.toStdString();
    return ::testing::AssertionSuccess();
}

// The server's answer to a request the user made a while ago, come while the user types in the other
// program: the window it opens (a modal one too) is shown without the keyboard and asks for attention,
// and every key goes on to the other program, none to the program or the server.
void PopupKeyboardTest::checkUnaskedAnswer(PeerUser& bob, const AnswerCase& a, Before before)
{
    frmClient& w = this->w();
    beforeTheRequest(bob, a.answer);
    if (HasFatalFailure()) return;
    leaveMainWindow();
    if (HasFatalFailure()) return;
    typeInOtherProgram(QStringLiteral("Dear "));
    if (HasFatalFailure()) return;
    if (before == Before::AChatLinesPopup) {
        lineArrives(bob, "CHAT", "00000000", QStringLiteral("line %1").arg(++n));
        if (HasFatalFailure()) return;
        ASSERT_TRUE(keyboardStaysWithTheOtherProgram());
        ASSERT_TRUE(typeOn(QStringLiteral("Sir, ")));
    }
    const qsizetype logged = server->output().size();
    const KeysIntoTheProgram keys;
    int checked = 0;
    const auto check = [&](QWidget* shown) {
        ++checked;
        ASSERT_TRUE(Pump::waitFor(
            [&] { return shown->isVisible() && shown->windowHandle() && shown->windowHandle()->isExposed(); },
            5000))
            << "the window never came up";
        // Told so, where a window manager or the guard might keep the keyboard from it anyway.
        EXPECT_EQ(x.userTime(static_cast<quint32>(shown->winId())), 0) << "mapped to take the keyboard";
        EXPECT_TRUE(keyboardStaysWithTheOtherProgram());
        EXPECT_EQ(QApplication::activeWindow(), nullptr);
        EXPECT_TRUE(asksForAttention(*shown));
        // An Enter would answer a box or a modal window, or send what a window holds.
        EXPECT_TRUE(typeOn(QStringLiteral("and so on\n")))
            << "the other program holds \"" << typed_.seen.toStdString() << '"';
        EXPECT_EQ(activeWindow(), otherId);
        EXPECT_EQ(keys.all(), QString()) << "keys reached the program";
        EXPECT_EQ(w.txtSend->toPlainText(), QString());
        EXPECT_TRUE(nothingTypedReachedTheServer(bob));
        EXPECT_TRUE(nothingTypedInTheServersLogSince(logged));
    };
    if (a.modal) script().expectModal(QString::fromLatin1(a.modal), check);
    if (a.box) {
        whenABoxIsUp([&] { requestedAWhileAgo(a.answer); },
                     [&](QMessageBox& box) {
                         EXPECT_TRUE(box.text().contains(QLatin1String(a.box))) << box.text().toStdString();
                         check(&box);
                         EXPECT_TRUE(box.isVisible()) << "a key answered the box";
                     });
    } else {
        requestedAWhileAgo(a.answer);
    }
    if (a.modal) {
        const int checks = a.box ? 2 : 1;
        EXPECT_TRUE(Pump::waitFor(
            [&] { return checked == checks && !script().pendingExpectations() && !Blocking::innermost(); },
            20000))
            << "the window never came, or stayed";
        return;
    }
    QWidget* shown = nullptr;
    ASSERT_TRUE(Pump::waitFor(
        [&] {
            shown = a.window();
            return shown && shown->isVisible();
        },
        5000))
        << "the answer opened no window";
    check(shown);
}

// The user clicks where a window of the program shows `at` of its part, with real input events.
void PopupKeyboardTest::clickAt(const QWidget& window, const QWidget& part, QPoint at)
{
    const QPoint in = part.mapTo(&window, at);
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), idOf(window), QString::number(in.x()),
             QString::number(in.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// The main window's caption, clicked beside the other program (the window stands at the screen's
// right edge).
void PopupKeyboardTest::clickTheMainWindowsCaption()
{
    const quint32 id = static_cast<quint32>(w().winId());
    const QRect frame = x.frame(id), inside = x.geometry(id), besides = x.frame(otherId.toUInt());
    const QPoint caption(std::max(frame.center().x(), besides.right() + 40),
                         (frame.top() + inside.top()) / 2);
    ASSERT_TRUE(inside.top() - frame.top() >= 8 && caption.x() < frame.right() - 30 &&
                !besides.contains(caption))
        << "no caption to click: frame " << frame.x() << ',' << frame.y() << ' ' << frame.width() << 'x'
        << frame.height() << ", the other program's right edge " << besides.right();
    xdotool({QStringLiteral("mousemove"), QString::number(caption.x()), QString::number(caption.y()),
             QStringLiteral("click"), QStringLiteral("1")});
}

// What the user types next reaches the window, and so not the other program.
::testing::AssertionResult PopupKeyboardTest::typingReaches(const QWidget& window)
{
    const KeysIntoTheProgram keys;
    xdotool({QStringLiteral("type"), QStringLiteral("zz")});
    if (Pump::waitFor([&] { return keys.into(window) == QLatin1String("zz"); }, 5000))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the window got \"" << keys.into(window).toStdString()
                                         << "\", the program \"" << keys.all().toStdString() << '"';
}

// A page's box come while the user typed in the other program; the user goes to the program, and
// the box, which blocks the main window, has the keyboard.
void PopupKeyboardTest::checkPagesBoxTakesTheKeyboard(PeerUser& bob,
                                                      const std::function<void()>& userGoesToTheProgram)
{
    leaveMainWindow();
    if (HasFatalFailure()) return;
    moveToTheRightEdge(w(), 120);
    if (HasFatalFailure()) return;
    typeInOtherProgram(QStringLiteral("Dear "));
    if (HasFatalFailure()) return;
    whenAPagesBoxIsUp(bob, [&](QMessageBox& box) {
        EXPECT_TRUE(keyboardStaysWithTheOtherProgram());
        EXPECT_TRUE(typeOn(QStringLiteral("Sir, ")));
        userGoesToTheProgram();
        EXPECT_TRUE(Pump::waitFor([&] { return activeWindow() == idOf(box) && box.isActiveWindow(); }, 5000))
            << "the keyboard went to " << described(activeWindow());
        EXPECT_TRUE(typingReaches(box));
        EXPECT_TRUE(typeOn(QString())) << "the other program got what was typed in the box";
    });
}

// The main window, hidden in the tray, popped up by a chat line; the user comes to it and opens
// Program Options from its File menu with real clicks: Program Options comes up with the keyboard.
void PopupKeyboardTest::checkProgramOptionsFromTheMenuAfterAPopup(PeerUser& bob)
{
    frmClient& w = this->w();
    minimiseMainWindow(true);
    if (HasFatalFailure()) return;
    typeInOtherProgram(QStringLiteral("Dear "));
    if (HasFatalFailure()) return;
    lineArrives(bob, "CHAT", "00000000", QStringLiteral("line %1").arg(++n));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Pump::waitFor([&] { return w.isVisible() && w.windowHandle()->isExposed(); }, 5000))
        << "the window did not pop up";
    ASSERT_TRUE(keyboardStaysWithTheOtherProgram());
    // Where the window manager left it covered, the user brings it up from the task bar first.
    if (!raisesUnasked()) xdotool({QStringLiteral("windowactivate"), idOf(w)});
    ASSERT_TRUE(Pump::waitFor([&] { return raisedOverTheOtherProgram(); }, 5000))
        << (raisesUnasked() ? "still covered" : "not brought up");
    QMenu& file = *w.mnuFile;
    clickAt(w, *w.menuBar, w.menuBar->actionGeometry(file.menuAction()).center());
    ASSERT_TRUE(Pump::waitFor([&] { return file.isVisible() && file.windowHandle()->isExposed(); }, 5000))
        << "the File menu did not open";
    clickAt(file, file, file.actionGeometry(w.mnuOptions).center());
    ASSERT_TRUE(waitForShownForm<frmOptionsPanel>()) << "Program Options never came up";
    frmOptionsPanel& options = *Forms::find<frmOptionsPanel>();
    EXPECT_TRUE(Pump::waitFor(
        [&] {
            return activeWindow() == idOf(options) && options.isActiveWindow() &&
                   QString::number(x.inputFocus()) == idOf(options);
        },
        5000))
        << "active: " << described(activeWindow()) << ", the X server's focus " << x.inputFocus();
    EXPECT_TRUE(typingReaches(options));
    EXPECT_TRUE(typeOn(QString())) << "the other program got what was typed in Program Options";
}

// One test for each case of a kind, under each window manager.
class PopupTest : public PopupKeyboardTest, public ::testing::WithParamInterface<const char*>
{
};
template <class... Part>
class PopupCaseTest : public PopupKeyboardTest,
                      public ::testing::WithParamInterface<std::tuple<const char*, Part...>>
{
};
class PopupArrivalTest : public PopupCaseTest<Unasked, Left>
{
};
class PopupWindowTest : public PopupCaseTest<ComesUp>
{
};
class PopupPageBoxTest : public PopupCaseTest<Left>
{
};
class PopupSwitchTest : public PopupCaseTest<Left>
{
};
class PopupAskedTest : public PopupCaseTest<Asked, Left>
{
};
class PopupOpenWindowsTest : public PopupCaseTest<OpenWindows, Left>
{
};
class PopupAnswerTest : public PopupCaseTest<AnswerCase, Before>
{
protected:
    // Only an operator gets the panel.
    QStringList serverArguments() const override
    {
        if (std::get<1>(GetParam()).answer != Answer::OperatorPanel) return {};
        return {QStringLiteral("--operator"), QStringLiteral("me")};
    }
};

TEST_P(PopupArrivalTest, LeavesTheKeyboardWithTheOtherProgramAndAsksForAttention)
{
    const auto [windowManager, what, left] = GetParam();
    runCase(windowManager,
            [&, what = what, left = left](PeerUser& bob) { checkUnaskedArrival(bob, what, left); });
}

TEST_P(PopupWindowTest, ComesUpWithoutTheKeyboardAndAsksForAttention)
{
    const auto [windowManager, what] = GetParam();
    runCase(windowManager, [&, what = what](PeerUser& bob) { checkUnaskedWindow(bob, what); });
}

TEST_P(PopupSwitchTest, TheWindowManagersKeySwitchToThePoppedUpChatGivesItTheKeyboard)
{
    const auto [windowManager, left] = GetParam();
    editor_ = Editor::Plain;
    runCase(windowManager, [&, left = left](PeerUser& bob) { checkKeySwitchAfterAPopup(bob, left); });
}

TEST_P(PopupPageBoxTest, LeavesTheKeyboardWithTheOtherProgramUntilTheUserClicksIntoIt)
{
    const auto [windowManager, left] = GetParam();
    runCase(windowManager, [&, left = left](PeerUser& bob) { checkPageBox(bob, left); });
}

TEST_P(PopupTest, APeersStickyMessageSetOnTopInTheOpenWindowLeavesEveryKeyWithTheOtherProgram)
{
    editor_ = Editor::Plain;
    runCase(GetParam(), [&](PeerUser& bob) { checkStickyMessageSetOnTop(bob, true); });
}

TEST_P(PopupTest, APeersStickyMessageTakenOffTopInTheOpenWindowLeavesEveryKeyWithTheOtherProgram)
{
    editor_ = Editor::Plain;
    runCase(GetParam(), [&](PeerUser& bob) { checkStickyMessageSetOnTop(bob, false); });
}

TEST_P(PopupTest, AClickIntoTheWindowPoppedUpFromTheTaskBarGivesItTheKeyboard)
{
    runCase(GetParam(), [&](PeerUser& bob) { checkClickIntoThePoppedUpWindow(bob); });
}

TEST_P(PopupTest, WithAnotherWindowOfTheProgramActiveTheMainWindowTakesTheKeyboard)
{
    runCase(GetParam(), [&](PeerUser& bob) { checkAnotherWindowOfTheProgramActive(bob); });
}

TEST_P(PopupAskedTest, BringsTheMainWindowBackWithTheKeyboard)
{
    const auto [windowManager, how, left] = GetParam();
    runCase(windowManager, [&, how = how, left = left](PeerUser&) { checkAsked(how, left); });
}

TEST_P(PopupTest, TheTaskBarWindowsButtonBringsTheMainWindowBackWithTheKeyboard)
{
    runCase(GetParam(), [&](PeerUser&) { checkTaskBarWindowsButton(); });
}

TEST_P(PopupOpenWindowsTest, AChatLineLeavesEveryKeyWithTheOtherProgramAndEveryBoxOpen)
{
    const auto [windowManager, open, left] = GetParam();
    runCase(windowManager, [&, open = open, left = left](PeerUser& bob) {
        checkWindowsOpenWhenALineArrives(bob, open, left);
    });
}

TEST_P(PopupTest, ATrayClickRightAfterAPopupGivesTheMainWindowTheKeyboard)
{
    runCase(GetParam(), [&](PeerUser& bob) { checkTrayClickRightAfterAPopup(bob); });
}

TEST_P(PopupTest, APopupRightAfterATrayClickLeavesTheMainWindowTheKeyboard)
{
    runCase(GetParam(), [&](PeerUser& bob) { checkPopupRightAfterATrayClick(bob); });
}

TEST_P(PopupTest, TheKeyboardGivenToTheMainWindowWhileTheTrayMenuIsOpenStaysThere)
{
    runCase(GetParam(), [&](PeerUser&) { checkKeyboardGivenWhileTheTrayMenuIsOpen(); });
}

TEST_P(PopupTest, AClickIntoTheInputLineRightAfterAPopupGivesTheMainWindowTheKeyboard)
{
    runCase(GetParam(), [&](PeerUser& bob) { checkClickIntoTheInputLineRightAfterAPopup(bob); });
}

TEST_P(PopupTest, ASecondPopupWhileTheUserTypesInTheOtherProgramAgainLeavesTheKeyboardThere)
{
    runCase(GetParam(), [&](PeerUser& bob) { checkSecondPopup(bob); });
}

TEST_P(PopupTest, ThePrivateChatActivatedFromATaskBarSendsWhatIsTyped)
{
    runCase(GetParam(), [&](PeerUser& bob) {
        activatePrivateChatFromATaskBar(bob);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(typingIsSentInThePrivateChat(bob));
    });
}

TEST_P(PopupTest, ThePrivateChatClickedIntoAfterThePartnersLineSendsWhatIsTyped)
{
    runCase(GetParam(), [&](PeerUser& bob) { checkPrivateChatClickedAfterThePartnersLine(bob); });
}

TEST_P(PopupTest, ThePrivateChatsCaptionClickedAfterALineWhileElsewhereSendsWhatIsTyped)
{
    runCase(GetParam(), [&](PeerUser& bob) { checkPrivateChatCaptionClickedAfterALineWhileElsewhere(bob); });
}

TEST_P(PopupAnswerTest, ShowsItsWindowWithoutTheKeyboardAndEveryKeyGoesOnToTheOtherProgram)
{
    const auto [windowManager, answer, before] = GetParam();
    // One that writes no user time at its keys (as xterm): a window manager has no time of the user's
    // to keep the keyboard from a window mapped to take it.
    editor_ = Editor::Plain;
    runCase(windowManager, [&, answer = answer, before = before](PeerUser& bob) {
        checkUnaskedAnswer(bob, answer, before);
    });
}

TEST_P(PopupTest, AClickOnTheMainWindowsCaptionGivesThePagesBoxTheKeyboard)
{
    runCase(GetParam(), [&](PeerUser& bob) {
        checkPagesBoxTakesTheKeyboard(bob, [&] { clickTheMainWindowsCaption(); });
    });
}

TEST_P(PopupTest, ATrayClickGivesThePagesBoxTheKeyboard)
{
    runCase(GetParam(),
            [&](PeerUser& bob) { checkPagesBoxTakesTheKeyboard(bob, [&] { clickTheTrayIcon("1"); }); });
}

TEST_P(PopupTest, ProgramOptionsOpenedFromTheMenuAfterAPopupComesUpWithTheKeyboard)
{
    runCase(GetParam(), [&](PeerUser& bob) { checkProgramOptionsFromTheMenuAfterAPopup(bob); });
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PopupTest, ::testing::ValuesIn(kWindowManagers),
                         NameUnderWindowManager());
INSTANTIATE_TEST_SUITE_P(WindowManagers, PopupArrivalTest,
                         ::testing::Combine(::testing::ValuesIn(kWindowManagers),
                                            ::testing::Values(Unasked::ChatLine, Unasked::Whisper,
                                                              Unasked::ServerNotice, Unasked::Page),
                                            ::testing::Values(Left::Covered, Left::OnTheTaskBar,
                                                              Left::InTheTray)),
                         NameUnderWindowManager());
INSTANTIATE_TEST_SUITE_P(WindowManagers, PopupWindowTest,
                         ::testing::Combine(::testing::ValuesIn(kWindowManagers),
                                            ::testing::Values(ComesUp::StickyMessage, ComesUp::PrivateChat,
                                                              ComesUp::PartnersLine,
                                                              ComesUp::PartnersLineHidden)),
                         NameUnderWindowManager());
INSTANTIATE_TEST_SUITE_P(WindowManagers, PopupPageBoxTest,
                         ::testing::Combine(::testing::ValuesIn(kWindowManagers),
                                            ::testing::Values(Left::Covered, Left::InTheTray)),
                         NameUnderWindowManager());
INSTANTIATE_TEST_SUITE_P(WindowManagers, PopupSwitchTest,
                         ::testing::Combine(::testing::ValuesIn(kWindowManagers),
                                            ::testing::Values(Left::Covered, Left::OnTheTaskBar,
                                                              Left::InTheTray)),
                         NameUnderWindowManager());
INSTANTIATE_TEST_SUITE_P(WindowManagers, PopupAskedTest,
                         ::testing::Combine(::testing::ValuesIn(kWindowManagers),
                                            ::testing::Values(Asked::TrayClick, Asked::TrayDoubleClick,
                                                              Asked::TrayMenusRestore),
                                            ::testing::Values(Left::Covered, Left::InTheTray)),
                         NameUnderWindowManager());
INSTANTIATE_TEST_SUITE_P(
    WindowManagers, PopupOpenWindowsTest,
    ::testing::Combine(::testing::ValuesIn(kWindowManagers), ::testing::ValuesIn(kOpenWindows),
                       ::testing::Values(Left::Covered, Left::OnTheTaskBar, Left::InTheTray)),
    NameUnderWindowManager());
INSTANTIATE_TEST_SUITE_P(WindowManagers, PopupAnswerTest,
                         ::testing::Combine(::testing::ValuesIn(kWindowManagers),
                                            ::testing::ValuesIn(kAnswers),
                                            ::testing::Values(Before::Nothing, Before::AChatLinesPopup)),
                         NameUnderWindowManager());
