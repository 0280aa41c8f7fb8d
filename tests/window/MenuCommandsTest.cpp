// The Server, Operator and user-menu commands through their menu items, shortcuts and toolbar
// buttons, byte for byte at a scripted server peer; and the commands of an operator and of an
// administrator at ztchat-server.

#include "dialogs/frmCreateChannel.h"
#include "dialogs/frmPage.h"
#include "dialogs/frmUser.h"
#include "platform/Clock.h"
#include "platform/RichTextBox.h"
#include "platform/WaitHook.h"
#include "window/ChatTabs.h"
#include "window/PeerConnectedWindow.h"
#include "window/ServerConnectedWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

namespace {

// The expected names are built with this helper, while the literals in the tests spell the same
// cells out by hand: "Bob" and 13 spaces make 16 characters.
QByteArray cell(const QByteArray& s)
{
    return DatagramFrame::nameCell(s);
}

// Fixture for the commands at a scripted peer. Commands take their target from the selected tab
// and the current entry of its list, so a test that names no user is acting on Bob in "Games" on
// tab 3.
class MenuCommandsTest : public PeerConnectedWindowTest
{
protected:
    void SetUp() override
    {
        PeerConnectedWindowTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so without this
        // check the lines below would go on with a window that may not be there.
        if (HasFatalFailure()) return;
        // Tab 3 shows channel "Games" with "Bob" as the current entry of its user list.
        w().selectTab(3);
        w().setTabCaption(3, QStringLiteral("Games"));
        w().lstUsers[3]->addItem(ChatTabs::newUserEntry(QStringLiteral("me              ")));
        w().lstUsers[3]->addItem(ChatTabs::newUserEntry(QStringLiteral("Bob             ")));
        w().lstUsers[3]->setCurrentRow(1);
        // Pending events run before the peer is cleared, so that frames caused by the setup itself
        // are dropped and cannot be taken for those of a command.
        Pump::events();
        peer.clear();
    }
    void TearDown() override
    {
        // The hooks capture locals of the test body by reference. Those are gone by now, so the
        // hook has to go before the base class takes the window down.
        WaitHook::clear();
        PeerConnectedWindowTest::TearDown();
    }

    ::testing::AssertionResult nothingSent() { return nothingSentBeforeMarker(peer, w()); }

    // Looks through buttons 1 to 24, counted from one, and returns the first whose key matches, or
    // nullptr when there is none.
    QAction* toolbarButton(const QString& key)
    {
        for (int n = 1; n <= 24; ++n)
            if (w().Toolbar1ButtonKey(n) == key) return w().Toolbar1Button(n);
        return nullptr;
    }

    // Answers the modal prompt `cls` by typing into it and pressing its confirm button.
    template <class F> void answerModal(const QString& cls, std::function<void(F&)> action)
    {
        // This only registers the answer, so it has to be called before the command that opens the
        // prompt: a modal prompt holds up its caller until it closes. The action is captured by
        // value because it runs after answerModal has returned.
        script().expectModal(cls, [action](QWidget* widget) {
            auto* f = qobject_cast<F*>(widget);
            ASSERT_NE(f, nullptr);
            // The prompt becomes the active window first, so that typing and focus work in it as
            // they would for a user.
            QApplication::setActiveWindow(f);
            action(*f);
        });
    }
};

// Runs the table in order on one window, so the state left by a row carries over to the next. The
// two rows for Spy and the two for Do Not Disturb depend on this: the first switches on, the
// second off.
TEST_F(MenuCommandsTest, EachCommandSendsItsRequest)
{
    const QByteArray me = cell("me");
    const QByteArray bob = cell("Bob");
    struct Case
    {
        QAction* item;
        // The three parts of the expected frame. The name is the user's own cell in nearly all
        // rows; Send To Public puts Bob's there instead, as the one who is to be moved.
        QByteArray type, name, data;
    };
    const Case cases[] = {
        {w().mnuBroadcast, "GETUSERS", me, " "},
        {w().mnuBroadcastChannel, "GETCHANNELS", me, " "},
        {w().mnuListChannels, "LIST", me, " "},
        {w().mnuMessageBoard, "GETBOARD", me, "Games"},
        {w().mnuAll, "SPY", me, "MONALLON"},
        {w().mnuAll, "SPY", me, "MONALLOFF"},
        {w().mnuOperPanel, "OPERPANEL", me, ""},
        {w().mnuQueryUser, "COMMAND", me, "WHOIS Bob             "},
        {w().mnuShowPhone, "COMMAND", me, "PHONE Bob             "},
        {w().mnuPrivateChat, "REQPRIVATE", me, bob},
        {w().mnuKick, "KICK", me, bob},
        {w().mnuSendToPublic, "CREATE3", bob, "PUBLIC          NONE"},
        {w().mnuVoice, "VOICE", me, bob},
        {w().mnuDnd, "DISTURB", me, "ON"},
        {w().mnuDnd, "DISTURB", me, "OFF"},
    };
    for (const Case& c : cases) {
        c.item->trigger();
        // A wrong frame does not stop the loop; the item's object name tells which row failed.
        EXPECT_TRUE(peer.expectFrame(c.type, c.name, c.data)) << c.item->objectName().toStdString();
    }
    EXPECT_FALSE(w().mnuAll->isChecked());
    // These globals were left by the Send To Public and Private Chat rows above. They keep the
    // padded 16-character cells, while the notice shows the bare name.
    EXPECT_EQ(G.NewChannelName, QStringLiteral("PUBLIC          "));
    EXPECT_EQ(G.NewChannelPassword, QStringLiteral("NONE"));
    EXPECT_EQ(G.PrivateRequester, QStringLiteral("Bob             "));
    EXPECT_TRUE(w().txtMessages[3]->Text().contains(QStringLiteral("Private chat request sent to Bob")));
    EXPECT_EQ(w().cursor().shape(), Qt::BusyCursor); // List Channels awaits its answer

    // From tab 1, on a tab without a channel, without a current entry.
    w().selectTab(1);
    w().setTabCaption(1, QStringLiteral("(none)"));
    w().mnuMessageBoard->trigger();
    EXPECT_TRUE(peer.expectFrame("GETBOARD", me, "(none)"));
    w().mnuQueryUser->trigger();
    // With no current entry the request ends after the space that follows WHOIS; no padding stands
    // in for the name.
    EXPECT_TRUE(peer.expectFrame("COMMAND", me, "WHOIS "));
    w().mnuSendToPublic->trigger();
    // The type depends on the tab: tab 3 sent CREATE3, tab 1 sends plain CREATE. Without a current
    // entry the name is empty and not the user's own.
    EXPECT_TRUE(peer.expectFrame("CREATE", "", "PUBLIC          NONE"));
}

TEST_F(MenuCommandsTest, AwayAndDoNotDisturbFollowTheirStateWithMarkIndicatorAndNotice)
{
    struct Case
    {
        QAction* item;
        QLabel* indicator;
        // Points at the global itself, so each step reads the value as the command has just left
        // it.
        bool* state;
        QByteArray type;
        QString onNotice, offNotice;
    };
    const Case cases[] = {
        {w().mnuAway, w().lblAway, &G.IsAway, "AWAY", "You are now 'Away' from chat", "You are no longer 'Away'"},
        {w().mnuDnd, w().lblDND, &G.IsDoNotDisturb, "DISTURB", "Do Not Disturb enabled", "Do Not Disturb disabled"},
    };
    for (const Case& c : cases) {
        // On comes first because both states start off; each trigger then has to turn the state,
        // the mark, the indicator and the notice together.
        for (const bool on : {true, false}) {
            c.item->trigger();
            EXPECT_TRUE(sent(c.type, on ? "ON" : "OFF"));
            EXPECT_EQ(*c.state, on);
            EXPECT_EQ(c.item->isChecked(), on);
            // isHidden reads the label's own flag, so the check holds even when the window around
            // it is not on the screen. isVisible would be false there in both steps.
            EXPECT_EQ(!c.indicator->isHidden(), on);
            EXPECT_EQ(w().lblMessage->text(), on ? c.onNotice : c.offNotice);
            EXPECT_FALSE(w().lblMessage->font().bold());
            EXPECT_EQ(w().tmrClearMessage.Interval(), 5000);
        }
    }
    // Set elsewhere (the personal-message dialog), Away is ended by the command: the state decides.
    G.IsAway = true;
    // The item's mark is still off here while the state is on. A command that followed the mark
    // would send ON.
    w().mnuAway->trigger();
    EXPECT_TRUE(sent("AWAY", "OFF"));
}

TEST_F(MenuCommandsTest, ShortcutsAndToolbarButtonsReachTheCommands)
{
    // Shortcuts are delivered to the active window only, so it has to be shown and active before
    // the first key.
    showActive();
    QTest::keyClick(&w(), Qt::Key_F11);
    EXPECT_TRUE(sent("AWAY", "ON"));
    QTest::keyClick(&w(), Qt::Key_F12);
    EXPECT_TRUE(sent("DISTURB", "ON"));
    QTest::keyClick(&w(), Qt::Key_F8);
    EXPECT_TRUE(sent("GETBOARD", "Games"));
    QTest::keyClick(&w(), Qt::Key_F9);
    EXPECT_TRUE(sent("GETUSERS", " "));
    Clock::setForTest(QDateTime(QDate(2026, 12, 15), QTime(9, 7)));
    WaitHook::setOnWaitBegun([] {});
    // Shift+F7 clears the board. Away is still on from F11 above, so the board frame is followed
    // by AWAY OFF; the fixed clock turns 9:07 into "09:07 am  ".
    QTest::keyClick(&w(), Qt::Key_F7, Qt::ShiftModifier);
    EXPECT_TRUE(sent("BOARD", "09:07 am  "));
    EXPECT_TRUE(sent("AWAY", "OFF"));

    for (const auto& [key, type, data] : {std::tuple{"LISTCHANNELS", "LIST", " "},
                                          std::tuple{"SHOWMESSAGE", "GETBOARD", "Games"},
                                          std::tuple{"MESSAGEUSER", "GETUSERS", " "}}) {
        QAction* button = toolbarButton(QLatin1String(key));
        ASSERT_NE(button, nullptr) << key;
        // The click goes to the widget the toolbar made for the action, so the button itself is
        // tested and not just its QAction.
        QTest::mouseClick(w().Toolbar1->widgetForAction(button), Qt::LeftButton);
        EXPECT_TRUE(sent(type, data)) << key;
    }
    // The answer is registered before the click, since the click does not return until the prompt
    // has closed.
    answerModal<frmUser>(QStringLiteral("frmUser"), [](frmUser& d) {
        QTest::keyClicks(d.txtUser, QStringLiteral("Carol"));
        QTest::mouseClick(d.cmdFind, Qt::LeftButton);
    });
    QTest::mouseClick(w().Toolbar1->widgetForAction(toolbarButton(QStringLiteral("FINDUSER"))), Qt::LeftButton);
    EXPECT_TRUE(sent("FIND", "Carol"));
    answerModal<frmCreateChannel>(QStringLiteral("frmCreateChannel"), [](frmCreateChannel& d) {
        EXPECT_EQ(d.cmdCreate->text(), QStringLiteral("&Join"));
        QTest::keyClicks(d.txtChannelName, QStringLiteral("Chess"));
        QTest::mouseClick(d.cmdCreate, Qt::LeftButton);
    });
    QTest::mouseClick(w().Toolbar1->widgetForAction(toolbarButton(QStringLiteral("JOINCHANNEL"))),
                      Qt::LeftButton);
    // "Chess" is padded to 16 characters and the password follows at once. A password left empty
    // goes out as NONE.
    EXPECT_TRUE(sent("CREATE3", "Chess           NONE"));
    QTest::mouseClick(w().Toolbar1->widgetForAction(toolbarButton(QStringLiteral("PAGEUSER"))), Qt::LeftButton);
    // The page prompt is modeless: the click returns with it still open, so it is looked up
    // afterwards and needs no registered answer.
    frmPage* page = Forms::find<frmPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->txtUser->text(), QStringLiteral("Bob"));
    EXPECT_TRUE(nothingSent());
}

// Both captions mark B as their Alt key. The test holds that Alt+B goes to the menu, neither
// ticking nor focusing the box, which stays within reach by Tab and mouse.
TEST_F(MenuCommandsTest, AltBOpensTheBuddyListMenuAndTheBroadcastBoxStaysAtHand)
{
    showActive();
    EXPECT_EQ(w().mnuBuddyList->title(), QStringLiteral("&Buddy List"));
    EXPECT_EQ(w().chkBroadcast->text(), QStringLiteral("&Broadcast"));

    // The key is sent from the input line, where the user's focus normally is while chatting.
    w().txtSend->setFocus();
    QTest::keyClick(w().txtSend, Qt::Key_B, Qt::AltModifier);
    EXPECT_TRUE(w().mnuBuddyList->isVisible());
    EXPECT_FALSE(w().chkBroadcast->isChecked());
    EXPECT_FALSE(w().chkBroadcast->hasFocus());
    QTest::keyClick(w().mnuBuddyList, Qt::Key_Escape);
    // The menu must be gone before the next steps, because an open popup takes the keys and clicks
    // meant for the window.
    w().mnuBuddyList->hide();

    // Tab from the Whisper box, and a click.
    w().chkWhisper->setFocus();
    QTest::keyClick(w().chkWhisper, Qt::Key_Tab);
    EXPECT_TRUE(w().chkBroadcast->hasFocus());
    QTest::mouseClick(w().chkBroadcast, Qt::LeftButton);
    EXPECT_TRUE(w().chkBroadcast->isChecked());
}

TEST_F(MenuCommandsTest, CreateAndJoinSendTheChannelCellAndPasswordUnlessCancelled)
{
    answerModal<frmCreateChannel>(QStringLiteral("frmCreateChannel"), [](frmCreateChannel& d) {
        EXPECT_EQ(d.cmdCreate->text(), QStringLiteral("&Create"));
        EXPECT_TRUE(d.txtChannelName->text().isEmpty());
        QTest::keyClicks(d.txtChannelName, QStringLiteral("Games"));
        QTest::mouseClick(d.cmdCreate, Qt::LeftButton);
    });
    w().mnuCreateChannel->trigger();
    EXPECT_TRUE(sent("CREATE3", "Games           NONE"));

    w().selectTab(1);
    // Leftovers of an earlier channel. The prompt must open with an empty name all the same, and
    // neither value may reach the frame.
    G.NewChannelName = QStringLiteral("stale");
    G.NewChannelPassword = QStringLiteral("stale");
    answerModal<frmCreateChannel>(QStringLiteral("frmCreateChannel"), [](frmCreateChannel& d) {
        EXPECT_EQ(d.cmdCreate->text(), QStringLiteral("&Join"));
        EXPECT_TRUE(d.txtChannelName->text().isEmpty());
        QTest::keyClicks(d.txtChannelName, QStringLiteral("Vault"));
        QTest::keyClicks(d.txtPassword, QStringLiteral("a b"));
        QTest::mouseClick(d.cmdCreate, Qt::LeftButton);
    });
    w().mnuJoin->trigger();
    // The password follows the 16-character cell as typed, with its inner space and without
    // padding: "Vault", 11 spaces, then "a b". Tab 1 makes the type CREATE.
    EXPECT_TRUE(sent("CREATE", "Vault           a b"));

    answerModal<frmCreateChannel>(QStringLiteral("frmCreateChannel"), [](frmCreateChannel& d) {
        QTest::keyClicks(d.txtChannelName, QStringLiteral("Other"));
        QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
    });
    w().mnuCreateChannel->trigger();
    EXPECT_TRUE(nothingSent());
}

TEST_F(MenuCommandsTest, FindSendsTheNameAsTypedAndCancelSendsNothing)
{
    answerModal<frmUser>(QStringLiteral("frmUser"), [](frmUser& d) {
        QTest::keyClicks(d.txtUser, QStringLiteral(" bob "));
        QTest::mouseClick(d.cmdFind, Qt::LeftButton);
    });
    w().mnuFind->trigger();
    // The spaces on both sides are sent too, unlike the channel name of Banish, which is trimmed.
    EXPECT_TRUE(sent("FIND", " bob "));
    EXPECT_EQ(w().lblMessage->text(), QStringLiteral("Searching for  bob "));

    // Emptied so that the check after the cancel can tell a new notice from the one of the first
    // search.
    w().lblMessage->clear();
    answerModal<frmUser>(QStringLiteral("frmUser"), [](frmUser& d) {
        QTest::keyClicks(d.txtUser, QStringLiteral("carol"));
        QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
    });
    w().mnuFind->trigger();
    EXPECT_EQ(G.FindUserName, QString());
    EXPECT_TRUE(w().lblMessage->text().isEmpty());
    EXPECT_TRUE(nothingSent());
}

TEST_F(MenuCommandsTest, PageOpensThePromptModelessWithTheCurrentUser)
{
    // Both menu entries lead to the same prompt, so they go through the same checks.
    for (QAction* item : {w().mnuPageUser, w().mnuPage}) {
        item->trigger();
        frmPage* page = Forms::find<frmPage>();
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->isVisible());
        EXPECT_FALSE(page->isModal());
        EXPECT_EQ(G.SelectedNames, QStringLiteral("Bob             "));
        EXPECT_EQ(page->txtUser->text(), QStringLiteral("Bob"));
        // The first prompt is unloaded and its events are run, so that the next round cannot find
        // the old one and pass by mistake.
        Forms::unload<frmPage>();
        Pump::events();
    }
    // Without any entry the prompt still opens, only with an empty name.
    w().lstUsers[3]->clear();
    w().mnuPage->trigger();
    ASSERT_NE(Forms::find<frmPage>(), nullptr);
    EXPECT_TRUE(Forms::find<frmPage>()->txtUser->text().isEmpty());
    EXPECT_TRUE(nothingSent());
}

TEST_F(MenuCommandsTest, ClearBoardSendsTheTimeAloneAndEndsAwayAfterItsWait)
{
    Clock::setForTest(QDateTime(QDate(2026, 12, 15), QTime(14, 5)));
    // Set beforehand to show that clearing the board drops the message even when Away is off.
    G.AwayMessage = QStringLiteral("gone fishing");

    // Away off: the board alone, and no wait.
    WaitHook::setOnWaitBegun([] { ADD_FAILURE() << "waited with Away off"; });
    w().mnuClearBoard->trigger();
    EXPECT_TRUE(sent("BOARD", "02:05 pm  "));
    EXPECT_TRUE(G.AwayMessage.isEmpty());
    EXPECT_TRUE(nothingSent());

    // Away on: the board, then after 100 ms Away ends.
    w().mnuAway->trigger();
    EXPECT_TRUE(sent("AWAY", "ON"));
    bool waited = false;
    // Replaces the hook that fails the test. It runs inside the command, once the wait has begun:
    // Away is still on at that moment and ends only when the wait is over.
    WaitHook::setOnWaitBegun([&] {
        waited = true;
        EXPECT_TRUE(w().tmrWait.Enabled());
        EXPECT_EQ(w().tmrWait.Interval(), 100);
        EXPECT_TRUE(G.IsAway);
    });
    // The trigger returns after the wait, so the results can be checked straight away.
    w().mnuClearBoard->trigger();
    EXPECT_TRUE(waited);
    EXPECT_TRUE(sent("BOARD", "02:05 pm  "));
    EXPECT_TRUE(sent("AWAY", "OFF"));
    EXPECT_FALSE(G.IsAway);
    EXPECT_TRUE(w().lblAway->isHidden());
    EXPECT_EQ(w().lblMessage->text(), QStringLiteral("You are no longer 'Away'"));

    // Away ended by the user during the wait stays ended.
    w().mnuAway->trigger();
    EXPECT_TRUE(sent("AWAY", "ON"));
    // The user's own command ends Away in the middle of the wait and sends the single AWAY OFF.
    // The command has to look at the state again afterwards; a blind toggle would switch Away back
    // on and send ON.
    WaitHook::setOnWaitBegun([&] { w().mnuAway->trigger(); });
    w().mnuClearBoard->trigger();
    EXPECT_TRUE(sent("BOARD", "02:05 pm  "));
    EXPECT_TRUE(sent("AWAY", "OFF"));
    EXPECT_TRUE(nothingSent());
    EXPECT_FALSE(G.IsAway);
    EXPECT_FALSE(w().mnuAway->isChecked());
}

TEST_F(MenuCommandsTest, ClearBoardSendsAlsoWhileNotConnected)
{
    w().Set_Disconnected_State();
    EXPECT_TRUE(w().mnuClearBoard->isEnabled());
    Clock::setForTest(QDateTime(QDate(2026, 12, 15), QTime(0, 30)));
    // Half past midnight checks the twelve-hour clock at its edge: hour 0 is written as 12 am.
    w().mnuClearBoard->trigger();
    EXPECT_TRUE(sent("BOARD", "12:30 am  "));
}

TEST_F(MenuCommandsTest, BanishNeedsAChannelInTheInputLine)
{
    // Blanks alone count as no channel name, and the refused text is left in the line.
    w().txtSend->setPlainText(QStringLiteral("   "));
    script().expectMsgBox(QStringLiteral("You must enter the channel name in the outbound text box   "));
    w().mnuBanish->trigger();
    const PromptRecord* box = script().last();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->title, QStringLiteral("Enter Channel Name"));
    EXPECT_EQ(box->icon, int(Mb::Exclamation));
    EXPECT_EQ(box->buttons, int(Mb::OKOnly));
    EXPECT_EQ(w().txtSend->toPlainText(), QStringLiteral("   "));
    EXPECT_TRUE(nothingSent());

    w().txtSend->setPlainText(QStringLiteral("  Jail "));
    w().mnuBanish->trigger();
    // "  Jail " loses the spaces at both ends and is then padded with 12 to fill its cell. Bob,
    // the current entry, goes in the name; the input line is emptied once the request is out.
    EXPECT_TRUE(peer.expectFrame("CREATE3", cell("Bob"), "Jail            NONE"));
    EXPECT_TRUE(w().txtSend->toPlainText().isEmpty());
}

TEST_F(MenuCommandsTest, OperatorOffSendsNothingAndKeepsTheUserMenuEntries)
{
    // Puts the window by hand into the state of an operator, so that each item has something to
    // lose when the mode is switched off.
    G.IsOperator = true;
    w().mnuOper->menuAction()->setVisible(true);
    w().mnuKick->setVisible(true);
    w().mnuAll->setChecked(true);
    w().mnuOperOff->trigger();
    EXPECT_FALSE(G.IsOperator);
    EXPECT_FALSE(w().mnuOper->menuAction()->isVisible());
    EXPECT_TRUE(w().mnuKick->isVisible());
    EXPECT_TRUE(w().mnuAll->isChecked());
    EXPECT_TRUE(nothingSent());
}

// ---- An operator at ztchat-server ----

class OperatorCommandsTest : public ServerConnectedWindowTest
{
protected:
    // Starts the server with "me" as an operator. The administrator fixture below overrides this
    // again and keeps the rest.
    QStringList serverArguments() const override { return {QStringLiteral("--operator"), QStringLiteral("me")}; }

    // Makes the user's entry the current one of tab n's list once the server has listed it.
    ::testing::AssertionResult makeCurrent(int n, const QString& cellText)
    {
        QListWidget* list = w().lstUsers[n];
        // The list is filled by frames from the server, so the entry is awaited first and looked
        // up again afterwards. A timeout comes back as a failure naming the tab, for the caller to
        // assert on.
        const bool listed = Pump::waitFor([&] {
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->text() == cellText) return true;
            return false;
        });
        if (!listed) return ::testing::AssertionFailure() << "not listed in tab " << n;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == cellText) list->setCurrentRow(i);
        return ::testing::AssertionSuccess();
    }
};

TEST_F(OperatorCommandsTest, SendToPublicMovesThePeerAndKickDropsIt)
{
    PeerUser bob("Bob");
    ASSERT_TRUE(login(bob, "Games"));
    w().selectTab(2);
    w().Join_From_List(QStringLiteral("Games"));
    // The join is answered by the server, and the tab takes the channel's name only then; the user
    // list is of no use before that.
    ASSERT_TRUE(Pump::waitFor([&] { return w().tabCaption(2) == QLatin1String("Games"); }));
    ASSERT_TRUE(makeCurrent(2, QString::fromLatin1(bob.cell())));
    // Drops what Bob received while logging in and joining, so that the move is the next frame
    // looked for.
    bob.clear();

    w().mnuSendToPublic->trigger();
    EXPECT_TRUE(bob.expectFrame("SERVER", "CHANNEL", "Public"));
    ASSERT_TRUE(makeCurrent(1, QString::fromLatin1(bob.cell())));

    // Bob is now listed in tab 1. That tab has to be selected too, as Kick acts on the current
    // entry of the tab shown.
    w().selectTab(1);
    w().mnuKick->trigger();
    EXPECT_TRUE(bob.waitFor("SERVER", "KICKED"));
}

TEST_F(OperatorCommandsTest, FindPrintsWhereALoggedOnUserIs)
{
    PeerUser bob("Bob");
    ASSERT_TRUE(login(bob, "Games"));
    // The answer gives the name as the user logged on with it: "bob" is typed and "Bob" is
    // printed. A name that is not logged on is repeated as typed.
    for (const auto& [typed, line] : {std::pair{"bob", "Bob is in channel Games."},
                                      std::pair{"Nobody", "Nobody is not logged on."}}) {
        // The copy is named anew because a structured binding cannot be captured directly by a
        // lambda in C++17.
        script().expectModal(QStringLiteral("frmUser"), [typed = typed](QWidget* widget) {
            auto* d = qobject_cast<frmUser*>(widget);
            ASSERT_NE(d, nullptr);
            QApplication::setActiveWindow(d);
            QTest::keyClicks(d->txtUser, QLatin1String(typed));
            QTest::mouseClick(d->cmdFind, Qt::LeftButton);
        });
        w().mnuFind->trigger();
        EXPECT_TRUE(Pump::waitFor([&, line = line] { return w().txtMessages[1]->Text().contains(QLatin1String(line)); }))
            << line;
    }
}

// ---- An administrator, not an operator, at ztchat-server ----

class AdministratorCommandsTest : public OperatorCommandsTest
{
protected:
    QStringList serverArguments() const override { return {QStringLiteral("--admin"), QStringLiteral("me")}; }
};

TEST_F(AdministratorCommandsTest, TheGrantShowsTheAdministratorEntriesOnlyAndKickWorks)
{
    // The grant arrives from the server after the login, so it is awaited before anything that
    // depends on it is checked.
    ASSERT_TRUE(Pump::waitFor([] { return G.IsAdministrator; }));
    EXPECT_FALSE(G.IsOperator);
    EXPECT_EQ(w().panelText(5), QStringLiteral("ADMINISTRATOR"));
    EXPECT_TRUE(w().Toolbar1Button(24)->isEnabled());
    // The Operator menu belongs to operators alone.
    EXPECT_FALSE(w().mnuOper->menuAction()->isVisible());

    PeerUser bob("Bob");
    ASSERT_TRUE(login(bob));
    ASSERT_TRUE(makeCurrent(1, QString::fromLatin1(bob.cell())));
    QListWidget* users = w().lstUsers[1];
    // The right button is pressed on Bob's row itself, in viewport coordinates as visualItemRect
    // gives them, to open the user menu as a user would.
    QTest::mousePress(users->viewport(), Qt::RightButton, {},
                      users->visualItemRect(users->currentItem()).center());
    ASSERT_TRUE(w().mnuOperator->isVisible());
    EXPECT_TRUE(w().mnuKick->isVisible());
    EXPECT_TRUE(w().mnuKick->isEnabled());
    EXPECT_TRUE(w().mnuSendToPublic->isVisible());
    EXPECT_TRUE(w().mnuBanish->isVisible());
    EXPECT_FALSE(w().mnuVoice->isVisible());
    bob.clear();
    // Clicks the Kick entry at its place in the open menu, so the test also shows that an
    // administrator can reach it with the mouse.
    QTest::mouseClick(w().mnuOperator, Qt::LeftButton, {},
                      w().mnuOperator->actionGeometry(w().mnuKick).center());
    EXPECT_TRUE(bob.waitFor("SERVER", "KICKED"));
}

TEST_F(AdministratorCommandsTest, TheGrantAtAReconnectEmptiesTheInputLine)
{
    ASSERT_TRUE(Pump::waitFor([] { return G.IsAdministrator; }));
    w().mnuDisconnect->trigger();
    // The connection has to be down before the text is set, or the new attempt would not be a
    // reconnect.
    ASSERT_TRUE(Pump::waitFor([] { return !G.IsConnected; }));
    // The input line takes no typing while disconnected; the text stands for a half-typed line.
    w().txtSend->setPlainText(QStringLiteral("half typed"));
    w().Attempt_Server_Connection();
    ASSERT_TRUE(Pump::waitFor([] { return G.IsConnected; }, 5000));
    // The connection is reported before the grant has been handled, so the emptied line is awaited
    // and not read at once.
    EXPECT_TRUE(Pump::waitFor([&] { return w().txtSend->toPlainText().isEmpty(); }));
    EXPECT_EQ(w().panelText(5), QStringLiteral("ADMINISTRATOR"));
}

} // namespace
