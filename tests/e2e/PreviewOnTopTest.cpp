// The preview window stays above every other program's window under real window managers, with no
// minimise or maximise button, no task-bar button and no call for attention; a left click on the
// tray icon leaves the keyboard with the main window, the preview still above it; a modal window
// comes up above the find dialog and the preview, and a box and Program Options above a sticky
// message on top, also when the main window is activated with the box open. Offscreen there is no
// stacking and no keyboard to give; each case runs under openbox, xfwm4 (which stacks a program's
// group its own way), kwin_x11, metacity, icewm and fluxbox.

#include "X11Session.h"
#include "connection/ServerLink.h"
#include "dialogs/frmChannels.h"
#include "dialogs/frmFindText.h"
#include "dialogs/frmOptionsPanel.h"
#include "dialogs/frmStickyMessage.h"
#include "handlers/ServerCommands.h"
#include "platform/Blocking.h"
#include "platform/Prompts.h"
#include "platform/RichTextBox.h"
#include "platform/Screen.h"
#include "settings/Globals.h"
#include "settings/SettingsFile.h"
#include "settings/SmallHelpers.h"
#include "support/WindowManager.h"
#include "support/XWindows.h"
#include "window/ChatTextTools.h"
#include "window/MainWindowTestSupport.h"
#include "window/MenuCommands.h"
#include "window/frmOnTop.h"

#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>

namespace {

// Set in the run on the display: the one that drives the windows.
const char* const kOnDisplay = "ZT_PREVIEW_ON_TOP_ON_DISPLAY";

// The innermost open box, checked from inside its loop; a failure when there is none.
QWidget* openBoxOrFail(const char* what)
{
    QWidget* box = Blocking::innermost();
    if (!box) ADD_FAILURE() << what << ": no box";
    return box;
}

std::string text(const QList<quint32>& windows)
{
    QStringList ids;
    for (const quint32 w : windows)
        ids << QString::number(w, 16);
    return ids.join(QLatin1Char(' ')).toStdString();
}

// The preview's states: on top, not on the task bar, and not in the pager where the window manager
// has one.
QStringList previewStates(XWindows& x)
{
    QStringList states = {QStringLiteral("_NET_WM_STATE_ABOVE"),
                          QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")};
    if (x.supported().contains(QLatin1String("_NET_WM_STATE_SKIP_PAGER")))
        states << QStringLiteral("_NET_WM_STATE_SKIP_PAGER");
    return states;
}

// The modal windows that come up above the find dialog and the preview.
enum class Modal
{
    Box,
    CreateJoinPrompt,
    ChannelListAndItsJoinPrompt, // the channel list, and the Join prompt opened from inside it
};

const char* nameOf(Modal m)
{
    switch (m) {
    case Modal::Box:
        return "ABox";
    case Modal::CreateJoinPrompt:
        return "TheCreateJoinPrompt";
    case Modal::ChannelListAndItsJoinPrompt:
        return "TheChannelListAndTheJoinPromptOverIt";
    }
    return "";
}

// A broadcast's box and a sticky message on top, which of them came first, and whether the find
// dialog (on top, and owned by the main window, which a window manager may raise with it) is open.
struct BoxAndSticky
{
    const char* name;
    bool stickyFirst;
    bool findOpen;
};

const BoxAndSticky kBoxesAndStickies[] = {{"TheBoxFirstNothingElseOnTop", false, false},
                                          {"TheStickyMessageFirstTheFindDialogOpen", true, true},
                                          {"TheBoxFirstTheFindDialogOpen", false, true}};

const char* nameOf(const BoxAndSticky& c)
{
    return c.name;
}

class PreviewOnTopTest : public ClientOnDisplayTest, public ::testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        ClientOnDisplayTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        startWindowManager(GetParam());
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(x.connect(display.name()));
    }

    XWindows x;
};

TEST_P(PreviewOnTopTest, ThePreviewStaysAboveAnotherProgramsWindowThatIsActivatedOverIt)
{
    G.SplashScreen = false;
    G.ShowPreviewWindow = true;
    G.RestoreWindowSize = true;
    G.WindowLeft = Screen::toTwipsX(40);
    G.WindowTop = Screen::toTwipsY(40);
    G.WindowWidth = Screen::toTwipsX(600);
    G.WindowHeight = Screen::toTwipsY(450);
    const QSize previewSize(380, 70);
    G.OnTopWindowLeft = Screen::toTwipsX(500);
    G.OnTopWindowTop = Screen::toTwipsY(300);
    G.OnTopWindowWidth = Screen::toTwipsX(previewSize.width());
    G.OnTopWindowHeight = Screen::toTwipsY(previewSize.height());
    writeScratchFile(QStringLiteral("Client.INI"), Settings_File_Text().toLatin1());

    startClient();
    const QString main = waitForWindow(QStringLiteral("^Zolvane Trevik Chat Client - NOT CONNECTED$"));
    ASSERT_FALSE(main.isEmpty()) << "no main window";
    const QString previewId = windowOfSize(QStringLiteral("^Trevik Chat Client$"), previewSize);
    ASSERT_FALSE(previewId.isEmpty()) << "no preview window";
    const quint32 preview = previewId.toUInt();
    // On top, and no task-bar button (nor a place in the pager) although it is no tool window.
    const QStringList wanted = previewStates(x);
    EXPECT_TRUE(XWindows::waitFor([&] {
        const QStringList states = x.states(preview);
        return std::all_of(wanted.begin(), wanted.end(),
                           [&](const QString& s) { return states.contains(s); });
    })) << x.states(preview).join(QLatin1Char(' ')).toStdString();

    // Another program's window over both of the client's, activated and clicked.
    const quint32 other = x.createWindow(QStringLiteral("Other Program"), QRect(20, 20, 1000, 700));
    ASSERT_TRUE(XWindows::waitFor([&] { return x.stacking().contains(other); })) << "not managed";
    const QString otherId = QString::number(other);
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), otherId});
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), otherId, QStringLiteral("100"),
             QStringLiteral("100"), QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(XWindows::waitFor([&] { return x.activeWindow() == other; }))
        << "active: " << std::hex << x.activeWindow();

    const QList<quint32> stacking = x.stacking();
    EXPECT_TRUE(stackedAbove(stacking, preview, other))
        << "preview " << std::hex << preview << ", other " << other << ", bottom up: " << text(stacking);
    EXPECT_TRUE(stackedAbove(stacking, other, main.toUInt())) << text(stacking);
}

// The client's windows shown in this process, on a display of its own under a window manager.
class WindowsOnDisplayTest : public MainWindowTest
{
protected:
    static quint32 windowOf(QWidget* window) { return static_cast<quint32>(window->windowHandle()->winId()); }

    // The main window in the normal state and active, the preview on top over its right part.
    void showBothWithTheMainWindowActive(XWindows& x, bool withPreview = true)
    {
        writeIni({QStringLiteral("ShowPreviewWindow=%1").arg(withPreview ? "True" : "False"),
                  QStringLiteral("Autosave=False"),
                  QStringLiteral("RestoreWindowSize=True"),
                  QStringLiteral("WindowLeft=%1").arg(Screen::toTwipsX(40)),
                  QStringLiteral("WindowTop=%1").arg(Screen::toTwipsY(40)),
                  QStringLiteral("WindowWidth=%1").arg(Screen::toTwipsX(600)),
                  QStringLiteral("WindowHeight=%1").arg(Screen::toTwipsY(450)),
                  QStringLiteral("OnTopWindowLeft=%1").arg(Screen::toTwipsX(500)),
                  QStringLiteral("OnTopWindowTop=%1").arg(Screen::toTwipsY(300))});
        frmClient& w = Forms::get<frmClient>();
        ASSERT_TRUE(showActive(w));
        frmOnTop* preview = Forms::find<frmOnTop>();
        if (withPreview) {
            ASSERT_NE(preview, nullptr);
        }
        ASSERT_TRUE(XWindows::waitFor([&] {
            return (!withPreview || x.stacking().contains(windowOf(preview))) && x.activeWindow() == windowOf(&w);
        })) << "active: "
            << std::hex << x.activeWindow();
    }

    // The run on the display: the main window in the normal state, covered by another program's
    // active window, the preview on top; then the tray icon's left release.
    void trayClickOnTheDisplay(XWindows& x, frmClient& w, frmOnTop* previewForm)
    {
        const quint32 main = windowOf(&w);
        const auto preview = [&] { return windowOf(previewForm); };

        const quint32 other = x.createWindow(QStringLiteral("Other Program"), QRect(20, 20, 700, 560));
        ASSERT_TRUE(XWindows::waitFor([&] { return x.stacking().contains(other); })) << "not managed";
        x.activate(other);
        ASSERT_TRUE(XWindows::waitFor([&] { return x.activeWindow() == other && !w.isActiveWindow(); }))
            << "the other program's window did not become active: " << std::hex << x.activeWindow();
        ASSERT_TRUE(stackedAbove(x.stacking(), other, main)) << text(x.stacking());
        ASSERT_FALSE(w.isMinimized());

        w.Handle_Tray_Mouse(514);
        EXPECT_TRUE(XWindows::waitFor([&] { return x.activeWindow() == main && w.isActiveWindow(); }))
            << "active: " << std::hex << x.activeWindow() << ", main " << main << ", preview " << preview();
        // Nor handed on a moment later.
        EXPECT_FALSE(XWindows::waitFor([&] { return x.activeWindow() != main; }, 500))
            << "active: " << std::hex << x.activeWindow() << ", main " << main << ", preview " << preview();
        const QList<quint32> stacking = x.stacking();
        EXPECT_TRUE(stackedAbove(stacking, main, other)) << text(stacking);
        EXPECT_TRUE(stackedAbove(stacking, preview(), main)) << text(stacking);
    }

    // The run on the display: the main window active, the preview on top beside it; then the
    // preview put on top again, hidden and shown again, as its menu items do. The preview has
    // nothing to type into: the keyboard stays with the main window.
    void previewOnTopAgainOnTheDisplay(XWindows& x, frmClient& w, frmOnTop* previewForm)
    {
        const quint32 main = windowOf(&w);
        const auto preview = [&] { return windowOf(previewForm); };

        const auto keyboardStaysWithTheMainWindow = [&](const char* step) {
            EXPECT_FALSE(XWindows::waitFor([&] { return x.activeWindow() != main; }, 700))
                << step << ": active " << std::hex << x.activeWindow() << ", main " << main << ", preview "
                << preview();
            EXPECT_TRUE(w.isActiveWindow())
                << step << ": X focus " << std::hex << x.inputFocus() << ", main " << main << ", in the program "
                << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() +
                                                       (" \"" + QApplication::activeWindow()->windowTitle().toStdString() + '"')
                                                 : std::string("none"));
            EXPECT_TRUE(stackedAbove(x.stacking(), preview(), main)) << step << ": " << text(x.stacking());
        };
        asUser([&] { w.popRestore_Click(); });
        keyboardStaysWithTheMainWindow("on top again");
        asUser([&] { previewForm->popHidePreview_Click(); });
        ASSERT_TRUE(XWindows::waitFor([&] { return !x.stacking().contains(preview()); }));
        asUser([&] { w.popShowPreview_Click(); });
        ASSERT_TRUE(XWindows::waitFor([&] { return x.stacking().contains(preview()); }));
        keyboardStaysWithTheMainWindow("shown again");

        // Its menu, from a real right click in the pane, still takes the keys: Down, Enter clears.
        previewForm->appendLine(QStringLiteral("a line"), Qt::black, false);
        const auto xdotool = [](const QStringList& args) {
            QProcess p;
            p.start(QStringLiteral("xdotool"), args);
            return p.waitForFinished(10000) && p.exitCode() == 0;
        };
        const QString previewId = QString::number(preview());
        ASSERT_TRUE(
            xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), previewId, QStringLiteral("20"),
                     QStringLiteral("20"), QStringLiteral("click"), QStringLiteral("3")}));
        ASSERT_TRUE(XWindows::waitFor([&] { return previewForm->popPreviewWindow->isVisible(); }))
            << "no menu";
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")}));
        EXPECT_TRUE(XWindows::waitFor([&] { return previewForm->txtChat->Text().isEmpty(); }))
            << previewForm->txtChat->Text().toStdString();
        EXPECT_TRUE(previewForm->isVisible());
    }

    // The preview's frame and states as the window manager keeps them, with the main window active
    // and then with another program's window active: no minimise or maximise action (nor button),
    // no call for attention, no task-bar button (icewm's task bar, the others' skip state), on top.
    void previewLookOnTheDisplay(XWindows& x, frmClient& w, frmOnTop* previewForm)
    {
        const auto preview = [&] { return windowOf(previewForm); };
        const auto looksRight = [&](const char* step) {
            const QStringList buttons = {QStringLiteral("_NET_WM_ACTION_MINIMIZE"),
                                         QStringLiteral("_NET_WM_ACTION_MAXIMIZE_HORZ"),
                                         QStringLiteral("_NET_WM_ACTION_MAXIMIZE_VERT")};
            ASSERT_TRUE(XWindows::waitFor([&] { return !x.allowedActions(preview()).isEmpty(); }))
                << step << ": no allowed actions";
            const QStringList actions = x.allowedActions(preview());
            for (const QString& b : buttons)
                EXPECT_FALSE(actions.contains(b)) << step << ": " << actions.join(QLatin1Char(' ')).toStdString();
            const auto asksForAttention = [&] {
                return x.states(preview()).contains(QStringLiteral("_NET_WM_STATE_DEMANDS_ATTENTION"));
            };
            // A window manager may ask for attention for it as it puts it on the screen (metacity a
            // moment after it is mapped): taken off at once, and never asked for again.
            ASSERT_TRUE(XWindows::waitFor([&] { return x.viewable(preview()); })) << step << ": not shown";
            int calls = 0;
            bool asking = false;
            XWindows::waitFor(
                [&] {
                    const bool now = asksForAttention();
                    calls += now && !asking;
                    asking = now;
                    return false;
                },
                700);
            EXPECT_LE(calls, 1) << step << ": asked for attention again";
            EXPECT_TRUE(XWindows::waitFor([&] { return !asksForAttention(); }, 2000))
                << step << ": " << x.states(preview()).join(QLatin1Char(' ')).toStdString();
            const QStringList states = x.states(preview());
            for (const QString& s : previewStates(x))
                EXPECT_TRUE(states.contains(s))
                    << step << ": " << states.join(QLatin1Char(' ')).toStdString();
        };
        looksRight("at start-up");
        if (HasFatalFailure()) return;

        const quint32 other = x.createWindow(QStringLiteral("Other Program"), QRect(20, 20, 900, 650));
        ASSERT_TRUE(XWindows::waitFor([&] { return x.stacking().contains(other); })) << "not managed";
        x.activate(other);
        ASSERT_TRUE(XWindows::waitFor([&] { return x.activeWindow() == other && !w.isActiveWindow(); }));
        asUser([&] { previewForm->popHidePreview_Click(); });
        ASSERT_TRUE(XWindows::waitFor([&] { return !x.stacking().contains(preview()); }));
        // icewm's task bar settles a moment after a window comes or goes.
        const auto settledButtons = [&] {
            XWindows::waitFor([] { return false; }, 400);
            return x.taskBarButtons();
        };
        const int buttons = settledButtons();
        // The main window's and the other program's.
        if (qstrcmp(windowManager_, "icewm") == 0) {
            EXPECT_EQ(buttons, 2);
        }

        // Shown again as its menu item does, and taken off the top and put back as the options do
        // (Qt makes the native window anew for that).
        asUser([&] { w.popShowPreview_Click(); });
        ASSERT_TRUE(XWindows::waitFor([&] { return x.stacking().contains(preview()); }));
        looksRight("shown again");
        EXPECT_EQ(settledButtons(), buttons) << "shown again";
        Set_Always_On_Top(previewForm, false);
        Set_Always_On_Top(previewForm, true);
        ASSERT_TRUE(XWindows::waitFor([&] { return x.stacking().contains(preview()); }));
        looksRight("on top again");
        EXPECT_EQ(settledButtons(), buttons) << "on top again";
        EXPECT_TRUE(stackedAbove(x.stacking(), preview(), other)) << text(x.stacking());
        EXPECT_EQ(x.activeWindow(), other);
    }

    // The run on the display: the find dialog on top below the main window; then a box through the
    // real prompts or a modal window comes up above it and above the preview, while it is open.
    void modalAboveOnTheDisplay(XWindows& x, frmClient& w, frmOnTop* previewForm, Modal modal)
    {
        asUser([&] { w.chatTextTools().showFindDialog(); });
        frmFindText* find = Forms::find<frmFindText>();
        ASSERT_NE(find, nullptr);
        ASSERT_TRUE(XWindows::waitFor([&] {
            const QList<quint32> s = x.stacking();
            return s.contains(windowOf(find)) && stackedAbove(s, windowOf(find), windowOf(&w));
        })) << text(x.stacking());
        bringToFrontOf(x, w);

        // Checked from inside the modal loop; the innermost modal window, or null.
        const auto aboveFindAndPreview = [&](const char* what) -> QWidget* {
            QWidget* modal = openBoxOrFail(what);
            if (!modal) return nullptr;
            const quint32 id = windowOf(modal);
            EXPECT_TRUE(XWindows::waitFor([&] {
                const QList<quint32> s = x.stacking();
                return stackedAbove(s, id, windowOf(find)) && stackedAbove(s, id, windowOf(previewForm));
            })) << what << " " << std::hex << id << ", find " << windowOf(find) << ", preview "
                << windowOf(previewForm) << ", bottom up: " << text(x.stacking()) << "; "
                << x.states(id).join(QLatin1Char(' ')).toStdString();
            return modal;
        };
        // Then the modal window is closed.
        const auto checkAbove = [&](const char* what) {
            if (QWidget* modal = aboveFindAndPreview(what)) modal->hide();
        };
        Set_Prompts(nullptr);
        switch (modal) {
        case Modal::Box:
            QTimer::singleShot(0, [&] { checkAbove("box"); });
            MsgBox(QStringLiteral("A box of the program"), Mb::OKOnly, QStringLiteral("Modal Box"));
            break;
        case Modal::CreateJoinPrompt:
            // A modal window of the program's own.
            QTimer::singleShot(0, [&] { checkAbove("Create/Join prompt"); });
            asUser([&] { w.menuCommands().mnuCreateChannel_Click(); });
            break;
        case Modal::ChannelListAndItsJoinPrompt:
            // As the server's answer to List Channels opens it: a modal window over a modal window.
            QTimer::singleShot(0, [&] {
                auto* list = qobject_cast<frmChannels*>(aboveFindAndPreview("channel list"));
                if (!list) {
                    ADD_FAILURE() << "the channel list is not the modal window";
                    return;
                }
                QTimer::singleShot(0, [&] { checkAbove("Join prompt over the channel list"); });
                asUser([&] { list->cmdJoin_Click(); });
            });
            Forms::get<frmChannels>().showModal();
            EXPECT_EQ(Forms::find<frmChannels>(), nullptr) << "the channel list stayed open";
            break;
        }
        Set_Prompts(&script());
        // Once closed the find dialog is free again, still above the main window.
        EXPECT_TRUE(stackedAbove(x.stacking(), windowOf(find), windowOf(&w))) << text(x.stacking());
    }

    static frmStickyMessage* sticky() { return Forms::find<frmStickyMessage>(); }
    static bool stickyUp(XWindows& x)
    {
        const frmStickyMessage* s = sticky();
        return s && s->isVisible() && s->windowHandle() && x.stacking().contains(windowOf(sticky())) &&
               x.states(windowOf(sticky())).contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
    }
    static void stickyArrives(frmClient& w, const char* text)
    {
        w.serverLink().DatagramName = QStringLiteral("Bob");
        w.serverCommands().Store_Sticky_Message(QStringLiteral("Bob"), QStringLiteral("00000000") + text,
                                                true);
    }
    static std::string stackingText(XWindows& x, quint32 id)
    {
        return std::string("window ") + QString::number(id, 16).toStdString() + ", sticky " +
               QString::number(sticky() ? windowOf(sticky()) : 0, 16).toStdString() +
               ", bottom up: " + text(x.stacking()) + "; " +
               x.states(id).join(QLatin1Char(' ')).toStdString();
    }

    // A sticky message on top over the main window, which is active.
    void stickyMessageOnTop(XWindows& x, frmClient& w)
    {
        stickyArrives(w, "stuck on top");
        ASSERT_TRUE(XWindows::waitFor([&] { return stickyUp(x); })) << text(x.stacking());
        bringToFrontOf(x, w);
    }

    // The run on the display: a sticky message on top over the main window. A box and Program Options
    // come up above it.
    void boxAndOptionsAboveStickyOnTheDisplay(XWindows& x, frmClient& w)
    {
        stickyMessageOnTop(x, w);
        if (HasFatalFailure()) return;
        const auto aboveSticky = [&](quint32 id) {
            return XWindows::waitFor(
                [&] { return stickyUp(x) && stackedAbove(x.stacking(), id, windowOf(sticky())); });
        };

        Set_Prompts(nullptr);
        QTimer::singleShot(0, [&] {
            QWidget* box = openBoxOrFail("a box");
            if (!box) return;
            EXPECT_TRUE(aboveSticky(windowOf(box))) << "a box: " << stackingText(x, windowOf(box));
            box->hide();
        });
        MsgBox(QStringLiteral("A box of the program"), Mb::OKOnly, QStringLiteral("Modal Box"));
        Set_Prompts(&script());
        // Another program, open before Program Options: xfwm4 undoes a click into a window it has
        // only just mapped, handing the keyboard back to the window that had it.
        const quint32 other = x.createWindow(QStringLiteral("Other Program"), QRect(20, 20, 900, 650));
        ASSERT_TRUE(XWindows::waitFor([&] { return x.stacking().contains(other); })) << "not managed";
        asUser([&] { w.mnuOptions_Click(); });
        frmOptionsPanel* options = Forms::find<frmOptionsPanel>();
        ASSERT_NE(options, nullptr);
        EXPECT_TRUE(aboveSticky(windowOf(options)))
            << "Program Options: " << stackingText(x, windowOf(options));
        // Modeless: once the user works in another program it leaves the top band. (Where it is stacked
        // then is the window manager's: xfwm4, metacity and icewm keep a transient of the program
        // above another program's window while a window of the program is on top.)
        // A click into the other program, clear of every window of ours stacked above it (the window
        // manager chose where Program Options and the sticky message stand).
        const QRect inOther = x.geometry(other);
        QList<QRect> ours;
        const QList<quint32> stacking = x.stacking();
        for (qsizetype i = stacking.indexOf(other) + 1; i < stacking.size(); ++i)
            ours << x.frame(stacking[i]);
        std::optional<QPoint> clear;
        for (int y = inOther.bottom() - 5; y > inOther.top() && !clear; y -= 20)
            for (int dx = 5; dx < inOther.width() && !clear; dx += 20)
                if (const QPoint at(inOther.left() + dx, y);
                    std::none_of(ours.begin(), ours.end(), [&](const QRect& r) { return r.contains(at); }))
                    clear = at;
        ASSERT_TRUE(clear) << "the other program is covered: " << text(stacking);
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                    {QStringLiteral("mousemove"), QString::number(clear->x()),
                                     QString::number(clear->y()), QStringLiteral("click"), QStringLiteral("1")}),
                  0);
        EXPECT_TRUE(XWindows::waitFor([&] {
            return x.activeWindow() == other &&
                   !x.states(windowOf(options)).contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
        })) << "another program "
            << std::hex << other << " asked to be active, active " << x.activeWindow() << ": "
            << stackingText(x, windowOf(options));
        Forms::unload<frmOptionsPanel>();
    }

    // The run on the display: a sticky message on top over the main window, another program's window
    // beside them. A broadcast's box, open when the sticky message comes up or come up over it, stays
    // above it with the keyboard when the user activates the main window as the task bar does: the
    // box, blocking it, gets the keyboard.
    void boxAboveStickyOnTheDisplay(XWindows& x, frmClient& w, const BoxAndSticky& c)
    {
        stickyMessageOnTop(x, w);
        if (HasFatalFailure()) return;
        const quint32 other = x.createWindow(QStringLiteral("Other Program"), QRect(20, 20, 900, 650));
        ASSERT_TRUE(XWindows::waitFor([&] { return x.stacking().contains(other); })) << "not managed";
        bringToFrontOf(x, w);
        if (!c.stickyFirst) {
            Forms::unload<frmStickyMessage>();
            ASSERT_TRUE(XWindows::waitFor([&] { return !sticky(); }));
        }
        frmFindText* find = nullptr;
        if (c.findOpen) {
            asUser([&] { w.chatTextTools().showFindDialog(); });
            find = Forms::find<frmFindText>();
            ASSERT_NE(find, nullptr);
            ASSERT_TRUE(XWindows::waitFor([&] { return x.stacking().contains(windowOf(find)); }))
                << text(x.stacking());
        } else {
            Forms::unload<frmFindText>();
        }
        bringToFrontOf(x, w);
        const auto aboveAll = [&](quint32 id) {
            return XWindows::waitFor([&] {
                return stickyUp(x) && stackedAbove(x.stacking(), id, windowOf(sticky())) &&
                       (!find || stackedAbove(x.stacking(), id, windowOf(find)));
            });
        };
        const auto findText = [&] {
            return ", find " + QString::number(find ? windowOf(find) : 0, 16).toStdString();
        };
        Set_Prompts(nullptr);
        QTimer::singleShot(0, [&] {
            QWidget* box = openBoxOrFail("a box");
            if (!box) return;
            const quint32 id = windowOf(box);
            if (!c.stickyFirst) {
                EXPECT_TRUE(XWindows::waitFor([&] { return x.stacking().contains(id); }));
                stickyArrives(w, "stuck over the box");
                EXPECT_TRUE(XWindows::waitFor([&] { return stickyUp(x); })) << text(x.stacking());
            }
            EXPECT_TRUE(aboveAll(id)) << "shown: " << stackingText(x, id) << findText();
            x.activate(windowOf(&w));
            // The window manager's restacking and Qt's hand-over of the keyboard settle.
            XWindows::waitFor([] { return false; }, 500);
            EXPECT_TRUE(aboveAll(id)) << "main window activated: " << stackingText(x, id) << findText();
            EXPECT_TRUE(XWindows::waitFor([&] { return x.activeWindow() == id && box->isActiveWindow(); }))
                << "active " << std::hex << x.activeWindow() << ", box " << id << ", main " << windowOf(&w);
            box->hide();
        });
        w.serverCommands().Show_Broadcast(QStringLiteral("Hello all"));
        if (find) {
            // The box closed, the find dialog is back on top.
            EXPECT_TRUE(XWindows::waitFor([&] {
                return x.states(windowOf(find)).contains(QStringLiteral("_NET_WM_STATE_ABOVE")) &&
                       stackedAbove(x.stacking(), windowOf(find), windowOf(&w));
            })) << x.states(windowOf(find)).join(QLatin1Char(' ')).toStdString()
                << "; " << text(x.stacking());
        }
        Set_Prompts(&script());
    }

    // Until the window manager says so too: it raises the main window's own windows (the find dialog)
    // as it takes the activation on, which may come after Qt has it active.
    static void bringToFrontOf(XWindows& x, frmClient& w)
    {
        w.activateWindow();
        XWindows::waitFor([&] { return w.isActiveWindow() && x.activeWindow() == windowOf(&w); }, 3000);
    }

    // Runs `onDisplay` in a run of this test of its own on an Xvfb display under the window manager,
    // once its windows are shown there with the main one active.
    void runOnDisplay(const char* windowManager,
                      const std::function<void(XWindows&, frmClient&, frmOnTop*)>& onDisplay,
                      bool withPreview = true)
    {
        windowManager_ = windowManager;
        if (qEnvironmentVariableIsSet(kOnDisplay)) {
            XWindows x;
            ASSERT_TRUE(x.connect(qEnvironmentVariable("DISPLAY")));
            showBothWithTheMainWindowActive(x, withPreview);
            if (HasFatalFailure()) return;
            onDisplay(x, Forms::get<frmClient>(), Forms::find<frmOnTop>());
            return;
        }
        runThisTestUnder(windowManager, scratch(), kOnDisplay, openboxClicksFocus());
    }

    const char* windowManager_ = "";
};

class TrayClickOnDisplayTest : public WindowsOnDisplayTest, public ::testing::WithParamInterface<const char*>
{
};

class ModalOnDisplayTest : public WindowsOnDisplayTest,
                           public ::testing::WithParamInterface<std::tuple<const char*, Modal>>
{
};

class BoxAndStickyOnDisplayTest : public WindowsOnDisplayTest,
                                  public ::testing::WithParamInterface<std::tuple<const char*, BoxAndSticky>>
{
};

TEST_P(TrayClickOnDisplayTest, ALeftClickLeavesTheKeyboardWithTheMainWindowAndThePreviewAboveIt)
{
    runOnDisplay(GetParam(), [this](XWindows& x, frmClient& w, frmOnTop* preview) {
        trayClickOnTheDisplay(x, w, preview);
    });
}

TEST_P(TrayClickOnDisplayTest, ThePreviewPutOnTopOrShownAgainLeavesTheKeyboardWithTheMainWindow)
{
    runOnDisplay(GetParam(), [this](XWindows& x, frmClient& w, frmOnTop* preview) {
        previewOnTopAgainOnTheDisplay(x, w, preview);
    });
}

TEST_P(TrayClickOnDisplayTest, ThePreviewHasNoMinimiseOrMaximiseButtonNoTaskBarButtonAndAsksForNoAttention)
{
    runOnDisplay(GetParam(), [this](XWindows& x, frmClient& w, frmOnTop* preview) {
        previewLookOnTheDisplay(x, w, preview);
    });
}

TEST_P(ModalOnDisplayTest, ComesUpAboveTheFindDialogAndThePreview)
{
    const auto [windowManager, modal] = GetParam();
    runOnDisplay(windowManager, [this, modal = modal](XWindows& x, frmClient& w, frmOnTop* preview) {
        modalAboveOnTheDisplay(x, w, preview, modal);
    });
}

// No preview: the sticky message is the program's only window on top.
TEST_P(TrayClickOnDisplayTest, ABoxAndProgramOptionsComeUpAboveAStickyMessageOnTop)
{
    runOnDisplay(
        GetParam(),
        [this](XWindows& x, frmClient& w, frmOnTop*) { boxAndOptionsAboveStickyOnTheDisplay(x, w); }, false);
}

TEST_P(BoxAndStickyOnDisplayTest,
       TheBoxStaysAboveTheStickyMessageOnTopWithTheKeyboardWhenTheMainWindowIsActivated)
{
    const auto [windowManager, boxAndSticky] = GetParam();
    runOnDisplay(
        windowManager,
        [this, c = boxAndSticky](XWindows& x, frmClient& w, frmOnTop*) {
            boxAboveStickyOnTheDisplay(x, w, c);
        },
        false);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(WindowManagers, PreviewOnTopTest, ::testing::ValuesIn(kWindowManagers),
                         NameUnderWindowManager());
INSTANTIATE_TEST_SUITE_P(WindowManagers, TrayClickOnDisplayTest, ::testing::ValuesIn(kWindowManagers),
                         NameUnderWindowManager());
INSTANTIATE_TEST_SUITE_P(WindowManagers, ModalOnDisplayTest,
                         ::testing::Combine(::testing::ValuesIn(kWindowManagers),
                                            ::testing::Values(Modal::Box, Modal::CreateJoinPrompt,
                                                              Modal::ChannelListAndItsJoinPrompt)),
                         NameUnderWindowManager());
INSTANTIATE_TEST_SUITE_P(WindowManagers, BoxAndStickyOnDisplayTest,
                         ::testing::Combine(::testing::ValuesIn(kWindowManagers),
                                            ::testing::ValuesIn(kBoxesAndStickies)),
                         NameUnderWindowManager());
