// What the server sends is never the user's request: each answer that opens a window or brings one
// forward, while the user works in another program, shows it without the keyboard and the guard
// holds, also after a chat line has popped the main window up; while the user is in a window of the
// program, the same answer takes the keyboard.

#include "connection/ServerLink.h"
#include "dialogs/ChannelTestSupport.h"
#include "dialogs/frmAlertList.h"
#include "dialogs/frmAlertShow.h"
#include "dialogs/frmBroadChannel.h"
#include "dialogs/frmBroadcast.h"
#include "dialogs/frmChannels.h"
#include "dialogs/frmConnect.h"
#include "dialogs/frmCreateAlert.h"
#include "dialogs/frmMessageBoard.h"
#include "dialogs/frmOperator.h"
#include "dialogs/frmTopic.h"
#include "dialogs/frmUserList.h"
#include "platform/KeyboardGuard.h"
#include "platform/RichTextBox.h"

#include <QGuiApplication>
#include <QTimer>
#include <QUdpSocket>
#include <QWindow>
#include <map>
#include <memory>

namespace {

// The program the user works in: a bare native window is none of the program's widget windows, so
// while it is the focus window QApplication::activeWindow() is null, as with another program's.
class OtherProgram
{
public:
    OtherProgram()
    {
        window_.resize(300, 200);
        window_.show();
    }
    // The user goes there: also from a window of the program that the offscreen platform activated
    // as it mapped it (a window manager honours the mapping without activation instead).
    ::testing::AssertionResult takeKeyboard()
    {
        // The guard refuses the keyboard to the program's windows only.
        window_.setFlag(Qt::WindowDoesNotAcceptFocus, false);
        window_.requestActivate();
        if (!Pump::until([&] { return QGuiApplication::focusWindow() == &window_; }))
            return ::testing::AssertionFailure() << "the other program never got the keyboard";
        if (QApplication::activeWindow())
            return ::testing::AssertionFailure() << "a window of the program is still active";
        return ::testing::AssertionSuccess();
    }

private:
    QWindow window_;
};

// Whether each native window was mapped without activation, as Qt reads it when it maps the window.
class Mappings : public QObject
{
public:
    Mappings() { qApp->installEventFilter(this); }
    ~Mappings() override { qApp->removeEventFilter(this); }
    // Nothing when the window was not mapped since the last clear.
    std::optional<bool> withoutActivation(const QWidget* window) const
    {
        const auto it = seen_.find(window ? window->windowHandle() : nullptr);
        if (it == seen_.end()) return std::nullopt;
        return it->second;
    }
    void clear() { seen_.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Show && watched->isWindowType())
            seen_[static_cast<QWindow*>(watched)] = watched->property("_q_showWithoutActivating").toBool();
        return false;
    }

private:
    std::map<const QWindow*, bool> seen_;
};

class UnaskedAnswersTest;

// One answer of the server's, and the window it opens.
struct Answer
{
    const char* name;
    std::function<void(UnaskedAnswersTest&)> send;
    std::function<QWidget*()> window;
    // The class of the modal window it opens; null for a window that is not modal.
    const char* modal = nullptr;
    // Whether a second answer brings the open window forward.
    bool bringsForward = true;
    // The box before the window.
    const char* box = nullptr;
};

void PrintTo(const Answer& a, std::ostream* os)
{
    *os << a.name;
}

template <class F> std::function<QWidget*()> windowOf()
{
    return [] { return static_cast<QWidget*>(Forms::find<F>()); };
}

// Where the user is when the answer comes.
enum class User
{
    InAnotherProgram,
    InTheProgram,
};

class UnaskedAnswersTest : public ChannelClientTest, public ::testing::WithParamInterface<Answer>
{
public:
    void serverSays(const QByteArray& subCommand, const QByteArray& data) { answer(subCommand, data); }

    // The server stops answering: at the pong limit the client connects again, and the local port
    // it asks for is taken.
    void portTakenAtTheReconnect()
    {
        if (!portHolder_) {
            portHolder_ = std::make_unique<QUdpSocket>();
            const int port = freeUdpPort(10);
            ASSERT_TRUE(portHolder_->bind(QHostAddress::LocalHost, quint16(port)));
            G.LocalPort = int16_t(port);
        }
        main->serverLink().BindRetries = 10; // no move to the next port
        G.PongLimit = 1;
        QTimer::singleShot(0, main, [w = main] { w->tmrPongTimeout.tick(); });
    }

protected:
    void TearDown() override
    {
        portHolder_.reset();
        KeyboardGuard::release();
        ChannelClientTest::TearDown();
    }

    // A main window of its own for each pass, loaded and aimed at the peer; nothing of an earlier pass.
    void freshClient()
    {
        if (main) {
            script().verifyAllUsed();
            script().setAutoAnswer(true);
            Forms::destroyAllForTest();
            Pump::events(2);
            script().reset();
            Reset_Globals();
            portHolder_.reset();
            // What the last pass's client sent (its requests, its goodbye).
            server.clear();
        }
        loadAimedAtPeer({QStringLiteral("MessagePopup=True")});
        Pump::events();
        KeyboardGuard::release();
        mappings_.clear();
    }

    // Where the user is.
    void userGoes(User where)
    {
        if (where == User::InAnotherProgram) {
            ASSERT_TRUE(other_.takeKeyboard());
        } else {
            ASSERT_TRUE(showActive(*main));
        }
    }

    // Every datagram sent before it has been handled (a modal window's loop entered is handled).
    void handled()
    {
        const bool locked = !main->lockString.isEmpty();
        answer(locked ? "UNLOCKED" : "LOCKED", "Probe");
        ASSERT_TRUE(Pump::waitFor([&] { return main->lockString.isEmpty() == locked; }));
    }

    // A chat line pops the main window up: unasked, it takes no keyboard.
    void chatLinePopsUp(User where)
    {
        const bool shown = main->isVisible();
        ASSERT_TRUE(server.sendFrame("CHAT", "Bob", "00000000hello"));
        ASSERT_TRUE(Pump::waitFor([&] { return main->txtMessages[1]->toPlainText().contains("hello"); }));
        Pump::events();
        if (where == User::InTheProgram) return;
        EXPECT_TRUE(KeyboardGuard::held()) << "the popup left the guard off";
        if (shown) {
            EXPECT_EQ(QApplication::activeWindow(), nullptr) << "the popup took the keyboard";
            return;
        }
        EXPECT_EQ(mappings_.withoutActivation(main), std::optional<bool>(true))
            << "the popup mapped the window to take the keyboard";
        ASSERT_TRUE(other_.takeKeyboard());
    }

    // The window the answer has just shown: mapped without activation while the user is elsewhere.
    void expectShown(QWidget* window, User where)
    {
        ASSERT_NE(window, nullptr);
        const bool unasked = where == User::InAnotherProgram;
        EXPECT_EQ(mappings_.withoutActivation(window), std::optional<bool>(unasked))
            << (unasked ? "mapped to take the keyboard" : "mapped without activation, or not mapped");
        EXPECT_EQ(KeyboardGuard::held(), unasked);
    }

    // The open window the answer has just brought forward: activated only while the user is in the
    // program.
    void expectBroughtForward(QWidget* window, User where)
    {
        ASSERT_NE(window, nullptr);
        Pump::events();
        const bool unasked = where == User::InAnotherProgram;
        EXPECT_TRUE(window->isVisible());
        if (unasked)
            EXPECT_EQ(QApplication::activeWindow(), nullptr) << "brought forward with the keyboard";
        else
            EXPECT_EQ(QApplication::activeWindow(), window) << "the user's program kept no keyboard";
        EXPECT_EQ(KeyboardGuard::held(), unasked);
    }

    void expectBox(const Answer& a)
    {
        if (a.box) script().expectMsgBox(QString::fromLatin1(a.box));
    }

    // The answer again while its window is open, from where the user is.
    void again(const Answer& a, QWidget* window, User where)
    {
        // A modal window blocks the main window: the user in the program is in the modal window.
        if (where == User::InAnotherProgram || !a.modal) userGoes(where);
        KeyboardGuard::release();
        expectBox(a);
        a.send(*this);
        // A box comes before the window is brought forward (and a port that is taken leaves no
        // socket for the probe).
        if (a.box)
            ASSERT_TRUE(Pump::waitFor([&] { return !script().pendingExpectations(); }));
        else
            handled();
        expectBroughtForward(window, where);
    }

    void pass(const Answer& a, bool popup, User where)
    {
        freshClient();
        userGoes(where);
        if (popup) chatLinePopsUp(where);
        expectBox(a);
        if (!a.modal) {
            a.send(*this);
            ASSERT_TRUE(Pump::waitFor([&] { return a.window() && a.window()->isVisible(); }));
            expectShown(a.window(), where);
            if (a.bringsForward) again(a, a.window(), where);
            return;
        }
        bool looped = false;
        script().expectModal(QString::fromLatin1(a.modal), [&](QWidget* window) {
            looped = true;
            expectShown(window, where);
            if (a.bringsForward) again(a, window, where);
        });
        a.send(*this);
        ASSERT_TRUE(Pump::waitFor([&] { return looped && !script().pendingExpectations(); }));
    }

    Mappings mappings_;
    OtherProgram other_;
    std::unique_ptr<QUdpSocket> portHolder_;
};

TEST_P(UnaskedAnswersTest, ShowsItsWindowWithoutTheKeyboardUnlessTheUserIsInTheProgram)
{
    const Answer& a = GetParam();
    for (const bool popup : {false, true})
        for (const User where : {User::InAnotherProgram, User::InTheProgram}) {
            SCOPED_TRACE(std::string(popup ? "after a popup, " : "") + (where == User::InAnotherProgram
                                                                            ? "the user in another program"
                                                                            : "the user in the main window"));
            pass(a, popup, where);
        }
}

QString pad(const QString& s, int width)
{
    return s.leftJustified(width, QLatin1Char(' '), true);
}

QByteArray alertRecord()
{
    return (pad("Title", 50) + pad("bob", 16) + pad("Bob", 20) + "2024-03-07" + "09:30" + "2024-03-01" +
            "12:05" + "N" + pad("12", 3) + "the text")
        .toLatin1();
}

std::function<void(UnaskedAnswersTest&)> says(const char* subCommand, QByteArray data)
{
    return [subCommand, data](UnaskedAnswersTest& t) { t.serverSays(subCommand, data); };
}

const Answer kAnswers[] = {
    {"LIST", says("LIST", "Lobby|Y|N|Welcome||"), windowOf<frmChannels>(), "frmChannels"},
    {"TOPIC", says("TOPIC", "old topic"), windowOf<frmTopic>(), "frmTopic"},
    {"MSGBOARD", says("MSGBOARD", "10:00 am  Ann: back soon"), windowOf<frmMessageBoard>()},
    // A fresh window for each list.
    {"USERLIST",
     says("USERLIST",
          DatagramFrame::nameCell(QByteArray("Ann")) + DatagramFrame::nameCell(QByteArray("Bob"))),
     windowOf<frmBroadcast>(), nullptr, false},
    // An open window keeps its list and stays where it is.
    {"CHANNELLIST", says("CHANNELLIST", DatagramFrame::nameCell(QByteArray("Lobby"))),
     windowOf<frmBroadChannel>(), nullptr, false},
    {"R_USERLIST", says("R_USERLIST", "xxAnn^10.0.0.1^5.01^Public^Ann Smith^"), windowOf<frmUserList>(),
     nullptr, false},
    {"ALERTLIST",
     says("ALERTLIST", (pad("Title", 50) + "2024-03-07" + "09:30" + "N" + pad("Bob", 20) + "12 ").toLatin1()),
     windowOf<frmAlertList>()},
    {"SHOWALERT", says("SHOWALERT", alertRecord()), windowOf<frmAlertShow>()},
    {"EDITALERT", says("EDITALERT", alertRecord()), windowOf<frmCreateAlert>()},
    {"OPERPANEL", says("OPERPANEL", "Option|NOFLOOD>True+"), windowOf<frmOperator>()},
    {"DUPUSER", says("DUPUSER", ""), windowOf<frmConnect>(), "frmConnect", true, "That nickname is in use"},
    {"PortInUse", [](UnaskedAnswersTest& t) { t.portTakenAtTheReconnect(); }, windowOf<frmConnect>(),
     "frmConnect", true, "is in use by another process"},
};

INSTANTIATE_TEST_SUITE_P(EveryAnswer, UnaskedAnswersTest, ::testing::ValuesIn(kAnswers),
                         [](const ::testing::TestParamInfo<Answer>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
