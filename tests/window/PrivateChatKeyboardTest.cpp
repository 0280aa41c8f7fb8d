// The private chat window takes the keyboard only when the user asked for it. The requester's window,
// opened by the partner's acceptance just after the user went over to another program, leaves the
// keyboard there, though Qt still names a window of the program active for a while after its
// FocusOut. The user's own Yes in the request box opens it with the keyboard in its input line, also
// while a page's box is open, which it leaves open. On an Xvfb display under each window manager,
// beside another process's window, with the program's boxes real; each case a test of its own.

#include "connection/DatagramFrame.h"
#include "dialogs/frmPrivateChat.h"
#include "platform/Forms.h"
#include "platform/KeyboardGuard.h"
#include "platform/Prompts.h"
#include "platform/RichTextBox.h"
#include "settings/Globals.h"
#include "support/OtherProgram.h"
#include "support/VirtualDisplay.h"
#include "support/WindowManager.h"
#include "support/XWindows.h"
#include "window/ServerConnectedWindow.h"
#include "window/frmClient.h"

#include <QAbstractButton>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <tuple>
#include <xcb/xcb.h>

namespace {

const char* const kOnDisplay = "ZT_PRIVATE_CHAT_KEYBOARD_ON_DISPLAY";

enum class ChatCase
{
    RequesterAfterGoingElsewhere,
    YesWithAPageComeWhileInTheProgram,
    YesWithAPageComeWhileElsewhere,
    YesTypedAtOnceWithAPageAndABroadcastOpen,
};

const char* nameOf(ChatCase c)
{
    switch (c) {
    case ChatCase::RequesterAfterGoingElsewhere:
        return "ThePartnerAcceptsJustAfterTheUserWentElsewhere";
    case ChatCase::YesWithAPageComeWhileInTheProgram:
        return "YesWithAPagesBoxComeWhileTheUserWasInTheProgram";
    case ChatCase::YesWithAPageComeWhileElsewhere:
        return "YesWithAPagesBoxComeWhileTheUserWasElsewhere";
    case ChatCase::YesTypedAtOnceWithAPageAndABroadcastOpen:
        return "YesTypedAtOnceWithAPagesAndABroadcastsBoxOpen";
    }
    return "";
}

QString idOf(const QWidget& w)
{
    return QString::number(w.winId());
}

QList<QMessageBox*> openBoxes()
{
    QList<QMessageBox*> boxes;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) boxes << box;
    return boxes;
}

QMessageBox* openBox(const QString& title)
{
    for (QMessageBox* box : openBoxes())
        if (box->windowTitle().simplified() == title && box->windowHandle() &&
            box->windowHandle()->isExposed())
            return box;
    return nullptr;
}

// Runs `then` as the X server's FocusOut of the window comes in, before Qt has taken it.
class OnFocusOut : public QAbstractNativeEventFilter
{
public:
    OnFocusOut(const QWidget& window, std::function<void()> then)
        : id_(static_cast<xcb_window_t>(window.winId())), then_(std::move(then))
    {
        qApp->installNativeEventFilter(this);
    }
    ~OnFocusOut() override { qApp->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (!then_ || type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_FOCUS_OUT) return false;
        const auto* f = reinterpret_cast<const xcb_focus_out_event_t*>(event);
        if (f->event != id_ || f->detail == XCB_NOTIFY_DETAIL_POINTER || f->mode != XCB_NOTIFY_MODE_NORMAL)
            return false;
        std::exchange(then_, nullptr)();
        return false;
    }

private:
    xcb_window_t id_;
    std::function<void()> then_;
};

// Whether the program still named a window active when the private chat came up.
class ActiveAtShow : public QObject
{
public:
    ActiveAtShow() { qApp->installEventFilter(this); }
    std::optional<bool> active;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Show && !active && qobject_cast<frmPrivateChat*>(watched))
            active = QApplication::activeWindow() != nullptr;
        return false;
    }
};

} // namespace

class PrivateChatKeyboardTest : public ServerConnectedWindowTest,
                                public ::testing::WithParamInterface<std::tuple<const char*, ChatCase>>
{
protected:
    bool connects() const override { return qEnvironmentVariableIsSet(kOnDisplay); }
    void TearDown() override
    {
        Set_Prompts(&script());
        endHelperProcess(other);
        ServerConnectedWindowTest::TearDown();
    }

    QString activeWindow()
    {
        const quint32 id = x.activeWindow();
        return id ? QString::number(id) : QString();
    }

    // Types into whatever has the keyboard; true when the other program got it all.
    bool typeOn(const QString& typed) { return typed_.type(typed); }

    // The user clicks into the main window's input line and types there: the program is active.
    void useTheClient()
    {
        frmClient& m = w();
        m.showNormal();
        // Not --sync: it waits for a change, and the window may have the keyboard already. Its request
        // carries no time, which metacity now and then holds against the other program's last input:
        // the user clicks the task bar again. The user clicks into the window once it stands above the
        // other program (fluxbox raises it a moment after it has made it active).
        const auto active = [&] {
            return activeWindow() == idOf(m) && QApplication::activeWindow() == &m &&
                   stackedAbove(x.stacking(), idOf(m).toUInt(), otherId.toUInt());
        };
        for (int click = 0; click < 3 && (click == 0 || !active()); ++click) {
            xdotool({QStringLiteral("windowactivate"), idOf(m)});
            Pump::waitFor(active, 2000);
        }
        ASSERT_TRUE(active()) << "the main window was not activated; active: " << described(activeWindow());
        const QPoint inLine = m.txtSend->mapTo(&m, m.txtSend->rect().center());
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), idOf(m),
                 QString::number(inLine.x()), QString::number(inLine.y()), QStringLiteral("click"),
                 QStringLiteral("1")});
        ASSERT_TRUE(Pump::waitFor(
            [&] {
                return activeWindow() == idOf(m) && QApplication::activeWindow() == &m &&
                       m.txtSend->hasFocus();
            },
            5000))
            << "the main window did not get the keyboard; active: " << described(activeWindow());
        xdotool({QStringLiteral("type"), QStringLiteral("q")});
        ASSERT_TRUE(Pump::waitFor([&] { return m.txtSend->toPlainText() == QLatin1String("q"); }, 5000));
        m.txtSend->clear();
    }

    // The user clicks into the other program; the rest of the typing goes there.
    void goOverToTheOtherProgram()
    {
        xdotool({QStringLiteral("windowactivate"), otherId});
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), otherId,
                 QString::number(100 + 40 * (++clicks % 2)), QStringLiteral("100"), QStringLiteral("click"),
                 QStringLiteral("1")});
    }

    // The user clicks the box's Yes. A box that the window manager keeps under the other program
    // (metacity does with a window mapped without the keyboard) the user brings up from the task bar
    // first.
    void clickYes(QMessageBox& box)
    {
        const quint32 id = idOf(box).toUInt();
        if (!stackedAbove(x.stacking(), id, otherId.toUInt())) {
            x.activate(id);
            XWindows::waitFor([&] { return stackedAbove(x.stacking(), id, otherId.toUInt()); }, 3000);
        }
        QAbstractButton* yes = box.button(QMessageBox::Yes);
        const QPoint at = yes->mapTo(&box, yes->rect().center());
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), idOf(box), QString::number(at.x()),
                 QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
    }

    void checkRequesterAfterGoingElsewhere(PeerUser& anna);
    void checkYesWithAPageOpen(PeerUser& anna, bool pageWhileElsewhere);
    void checkYesTypedAtOnce(PeerUser& anna);

    XWindows x;
    QProcess other;
    QString otherId;
    TypedIntoOther typed_{other};
    int clicks = 0;
};

// The user asked Anna for a chat and went over to the other program; her acceptance comes while Qt
// still takes the program as active. The other program keeps the keyboard and gets every key.
void PrivateChatKeyboardTest::checkRequesterAfterGoingElsewhere(PeerUser& anna)
{
    SCOPED_TRACE("the partner accepts just after the user went over to another program");
    // Some tries, until the acceptance comes inside Qt's delay.
    std::optional<bool> caught;
    for (int attempt = 0; attempt < 3 && caught != true; ++attempt) {
        Forms::unload<frmPrivateChat>();
        Pump::events();
        useTheClient();
        if (HasFatalFailure()) return;
        w().Send_UDP_Message(QStringLiteral("REQPRIVATE"), G.NickName,
                             QString::fromLatin1(DatagramFrame::nameCell(QByteArray("Anna"))));
        ASSERT_TRUE(anna.waitFor("SERVER", "REQPRIVATE"));
        ActiveAtShow atShow;
        {
            OnFocusOut accept(w(), [&] { anna.send("BEGPRIVATE", "me"); });
            goOverToTheOtherProgram();
            ASSERT_TRUE(waitForShownForm<frmPrivateChat>()) << "the private chat never came up";
        }
        caught = atShow.active;
        frmPrivateChat& chat = *Forms::find<frmPrivateChat>();
        // Given the window manager's time to hand the keyboard over, were it asked to.
        EXPECT_FALSE(Pump::waitFor([&] { return activeWindow() != otherId; }, 1500))
            << "the keyboard went to " << described(activeWindow());
        EXPECT_FALSE(chat.isActiveWindow());
        anna.clear();
        EXPECT_TRUE(typeOn(QStringLiteral("Dear Sir, and so on\n")))
            << "the other program holds \"" << typed_.seen.toStdString() << "\"; the chat's input line \""
            << chat.txtSend->toPlainText().toStdString() << '"';
        EXPECT_EQ(chat.txtSend->toPlainText(), QString());
        for (const PeerUser::Frame& f : anna.takeUntilMarker())
            EXPECT_FALSE(f.data.contains("Sir") || f.data.contains("and"))
                << "the server sent on " << f.type.constData() << " \"" << f.data.constData() << '"';
        if (HasFailure()) break;
    }
    EXPECT_EQ(caught, true) << "the acceptance never came while Qt still named the program's window active";
    Forms::unload<frmPrivateChat>();
    Pump::events();
}

// A page's box is open when Anna asks for a chat; the user clicks Yes. The chat comes up with the
// keyboard in its input line, Enter sends what is typed there, and the page's box stays open. The
// page came while the user was in the program, or in another one (its box then has no owner, and
// neither has the request's).
void PrivateChatKeyboardTest::checkYesWithAPageOpen(PeerUser& anna, bool pageWhileElsewhere)
{
    SCOPED_TRACE(std::string("the user's Yes with a page's box open, the page come while the user was in ") +
                 (pageWhileElsewhere ? "another program" : "the program"));
    useTheClient();
    if (HasFatalFailure()) return;
    if (pageWhileElsewhere) {
        goOverToTheOtherProgram();
        ASSERT_TRUE(
            Pump::waitFor([&] { return activeWindow() == otherId && !QApplication::activeWindow(); }, 5000))
            << "the other program did not get the keyboard; active: " << described(activeWindow());
    }
    const QByteArray me = DatagramFrame::nameCell(QByteArray("me"));
    QtPrompts real;
    Set_Prompts(&real);
    enum
    {
        Page,
        Request,
        Chat,
        Done
    } stage = Page;
    QDeadlineTimer chatDeadline;
    QElapsedTimer lastClick;
    QTimer watch;
    watch.callOnTimeout([&] {
        if (stage == Page) {
            if (!openBox(QStringLiteral("Page from Anna"))) return;
            stage = Request;
            anna.send("REQPRIVATE", me);
        } else if (stage == Request) {
            if (!openBox(QStringLiteral("Incoming Chat Request"))) return;
            stage = Chat;
            chatDeadline.setRemainingTime(5000);
        } else if (stage == Chat) {
            // The user clicks Yes, again if the box is still there a while later (a window manager
            // under load may move the box into its place after showing it).
            if (QMessageBox* box = openBox(QStringLiteral("Incoming Chat Request"));
                box && (!lastClick.isValid() || lastClick.hasExpired(500))) {
                lastClick.start();
                clickYes(*box);
                return;
            }
            // Polled from here: the request box's loop ends only once this returns.
            frmPrivateChat* chat = Forms::find<frmPrivateChat>();
            const bool active = chat && chat->isVisible() && activeWindow() == idOf(*chat) &&
                                chat->isActiveWindow() && chat->txtSend->hasFocus();
            if (!active && !chatDeadline.hasExpired()) return;
            watch.stop();
            stage = Done;
            EXPECT_TRUE(active) << "active: " << described(activeWindow()) << "; in the program: "
                                << (QApplication::activeWindow()
                                        ? QApplication::activeWindow()->metaObject()->className()
                                        : "none");
            anna.clear();
            xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("1"),
                     QStringLiteral("so glad")});
            xdotool({QStringLiteral("key"), QStringLiteral("Return")});
            const auto frame = anna.waitFor("SERVER", "PRIVATE");
            EXPECT_TRUE(frame && frame->data.contains("so glad"))
                << "the partner got no line; the chat's input line holds \""
                << (chat ? chat->txtSend->toPlainText().toStdString() : std::string("(no chat)")) << '"';
            const QList<QMessageBox*> boxes = openBoxes();
            EXPECT_EQ(boxes.size(), 1) << "a box was answered, or another came";
            for (QMessageBox* box : boxes) {
                EXPECT_EQ(box->windowTitle().simplified(), QStringLiteral("Page from Anna"));
                // The user activates the main window from the task bar. A box that blocks it (the page
                // came while the user was in the program) takes the keyboard; one that came while the
                // user was elsewhere blocks nothing: the main window or the box takes it, as the window
                // manager chooses.
                x.activate(idOf(w()).toUInt());
                EXPECT_TRUE(Pump::waitFor(
                    [&] {
                        const bool boxHasIt = activeWindow() == idOf(*box) && box->isActiveWindow();
                        const bool mainHasIt = activeWindow() == idOf(w()) && w().isActiveWindow();
                        return boxHasIt || (pageWhileElsewhere && mainHasIt);
                    },
                    5000))
                    << "the main window activated from the task bar; active: " << described(activeWindow());
                box->reject();
            }
        }
    });
    watch.start(20);
    ASSERT_TRUE(anna.send("PAGE", me + "are you there?"));
    EXPECT_TRUE(Pump::waitFor([&] { return stage == Done && openBoxes().isEmpty(); }, 20000))
        << "stopped at stage " << int(stage) << " with " << openBoxes().size() << " boxes open";
    Set_Prompts(&script());
    Forms::unload<frmPrivateChat>();
    Pump::events();
}

// The user types in the other program; a page's box, a broadcast's box and Anna's request come, none
// with the keyboard. The user clicks the request's Yes and types a line with Enter at once, as the chat
// comes up, not waiting for it to have the keyboard: the line reaches Anna as a private one, the
// page's and the broadcast's boxes stay open, and nothing else goes to the server (no key reaches a
// box or the main window).
void PrivateChatKeyboardTest::checkYesTypedAtOnce(PeerUser& anna)
{
    const QByteArray me = DatagramFrame::nameCell(QByteArray("me"));
    const QString page = QStringLiteral("Page from Anna");
    const QString broadcast = QStringLiteral("Broadcast from Anna");
    const QString request = QStringLiteral("Incoming Chat Request");
    QtPrompts real;
    Set_Prompts(&real);
    enum
    {
        Page,
        Broadcast,
        Request,
        Yes,
        Answered,
        Done
    } stage = Page;
    QElapsedTimer lastClick;
    const QDeadlineTimer deadline(15000);
    QTimer watch;
    watch.callOnTimeout([&] {
        // Never left hanging in the boxes' loops.
        if (deadline.hasExpired() && stage != Done) {
            ADD_FAILURE() << "stopped at stage " << int(stage) << "; active: " << described(activeWindow())
                          << "; in the program: "
                          << (QApplication::activeWindow()
                                  ? QApplication::activeWindow()->windowTitle().toStdString()
                                  : std::string("none"));
            stage = Done;
            watch.stop();
            for (QMessageBox* box : openBoxes())
                box->reject();
            return;
        }
        switch (stage) {
        case Page:
            if (!openBox(page)) return;
            stage = Broadcast;
            anna.send("BROAD", "the server goes down at noon");
            return;
        case Broadcast:
            if (!openBox(broadcast)) return;
            stage = Request;
            anna.send("REQPRIVATE", me);
            return;
        case Request:
            if (!openBox(request)) return;
            EXPECT_EQ(activeWindow(), otherId) << "a box took the keyboard: " << described(activeWindow());
            stage = Yes;
            [[fallthrough]];
        case Yes:
            // Again if the box is still there a while later (a window manager under load may move the
            // box into its place after showing it).
            if (QMessageBox* box = openBox(request)) {
                if (lastClick.isValid() && !lastClick.hasExpired(500)) return;
                lastClick.start();
                clickYes(*box);
                return;
            }
            // The user types on as soon as the chat comes up on the screen, not waiting for it to
            // have the keyboard. On the screen: the X server's exposure, which the program has seen;
            // Qt takes the window for exposed at its map, which may come well before the window
            // manager maps its frame, and keys typed then go where the keyboard still is.
            if (frmPrivateChat* chat = Forms::find<frmPrivateChat>();
                !chat || !chat->windowHandle() || !chat->windowHandle()->isExposed() ||
                KeyboardGuard::takesTheKeyboardOnScreen(chat))
                return;
            stage = Answered;
            anna.clear();
            xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("1"),
                     QStringLiteral("so glad you asked")});
            xdotool({QStringLiteral("key"), QStringLiteral("Return")});
            return;
        case Answered: {
            watch.stop();
            stage = Done;
            frmPrivateChat* chat = Forms::find<frmPrivateChat>();
            const auto frame = anna.waitFor("SERVER", "PRIVATE");
            EXPECT_TRUE(frame && frame->data.contains("so glad you asked"))
                << "the partner got " << (frame ? frame->data.constData() : "no line")
                << "; the chat's input line holds \""
                << (chat ? chat->txtSend->toPlainText().toStdString() : std::string("(no chat)"))
                << "\"; active: " << described(activeWindow());
            for (const PeerUser::Frame& f : anna.takeUntilMarker())
                EXPECT_FALSE(f.data.contains("so") || f.data.contains("glad") || f.data.contains("asked"))
                    << "the server sent on " << f.type.constData() << " \"" << f.data.constData() << '"';
            QStringList open;
            for (QMessageBox* box : openBoxes())
                open << box->windowTitle().simplified();
            open.sort();
            EXPECT_EQ(open, QStringList({broadcast, page})) << "a box was answered, or another came";
            EXPECT_EQ(w().txtSend->toPlainText(), QString()) << "keys reached the main window";
            QString otherHolds = typed_.seen;
            while (other.canReadLine())
                if (const QString line = QString::fromUtf8(other.readLine()).chopped(1);
                    line.startsWith(QLatin1String("text:")))
                    otherHolds = line.mid(5);
            EXPECT_EQ(otherHolds, typed_.seen) << "keys reached the other program";
            // The window manager's close of the page's box, which the broadcast's box blocks, does not
            // answer it.
            if (QMessageBox* pageBox = openBox(page)) {
                x.closeAsPager(idOf(*pageBox).toUInt());
                EXPECT_FALSE(Pump::waitFor([&] { return !pageBox->isVisible(); }, 1000))
                    << "the window manager closed the blocked page's box";
            }
            for (QMessageBox* box : openBoxes())
                box->reject();
            return;
        }
        case Done:
            return;
        }
    });
    watch.start(20);
    // Whatever box is left open then (one that came later too) is closed: the test never hangs in it.
    QObject lifetime;
    QTimer::singleShot(18000, &lifetime, [&] {
        for (QMessageBox* box : openBoxes()) {
            ADD_FAILURE() << "still open: " << box->windowTitle().simplified().toStdString() << ": "
                          << box->text().toStdString();
            box->reject();
        }
    });
    ASSERT_TRUE(anna.send("PAGE", me + "are you there?"));
    EXPECT_TRUE(Pump::waitFor([&] { return stage == Done && openBoxes().isEmpty(); }, 20000))
        << "stopped at stage " << int(stage) << " with " << openBoxes().size() << " boxes open";
    Set_Prompts(&script());
    Forms::unload<frmPrivateChat>();
    Pump::events();
}

TEST_P(PrivateChatKeyboardTest, TheChatTakesTheKeyboardOnlyOnTheUsersYes)
{
    const auto [windowManager, chatCase] = GetParam();
    if (!qEnvironmentVariableIsSet(kOnDisplay)) {
        runThisTestUnder(windowManager, scratch(), kOnDisplay, openboxClicksFocus());
        return;
    }
    ASSERT_TRUE(showActive(w()));
    PeerUser anna("Anna");
    ASSERT_TRUE(login(anna));
    ASSERT_TRUE(x.connect(qEnvironmentVariable("DISPLAY")));
    startOtherProgram(other, otherId);
    if (HasFatalFailure()) return;
    // The user works in the other program: what the window manager does with a new window is done.
    goOverToTheOtherProgram();
    ASSERT_TRUE(
        Pump::waitFor([&] { return activeWindow() == otherId && !QApplication::activeWindow(); }, 5000))
        << "the other program did not get the keyboard; active: " << described(activeWindow());
    G.PrivatePopup = true;
    if (chatCase == ChatCase::RequesterAfterGoingElsewhere) {
        checkRequesterAfterGoingElsewhere(anna);
    } else if (chatCase == ChatCase::YesTypedAtOnceWithAPageAndABroadcastOpen) {
        checkYesTypedAtOnce(anna);
    } else {
        checkYesWithAPageOpen(anna, chatCase == ChatCase::YesWithAPageComeWhileElsewhere);
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PrivateChatKeyboardTest,
                         ::testing::Combine(::testing::ValuesIn(kWindowManagers),
                                            ::testing::Values(ChatCase::RequesterAfterGoingElsewhere,
                                                              ChatCase::YesWithAPageComeWhileInTheProgram,
                                                              ChatCase::YesWithAPageComeWhileElsewhere)),
                         NameUnderWindowManager());
INSTANTIATE_TEST_SUITE_P(
    TypedAtOnce, PrivateChatKeyboardTest,
    ::testing::Combine(::testing::ValuesIn(kWindowManagers),
                       ::testing::Values(ChatCase::YesTypedAtOnceWithAPageAndABroadcastOpen)),
    NameUnderWindowManager());
