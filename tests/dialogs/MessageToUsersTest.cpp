// The message-to-users window against a scripted server: the list and its ticks, the three
// kinds of Send with their waits and echoes, and the user popup.

#include "dialogs/MessagingTestSupport.h"
#include "platform/RichTextBox.h"
#include "platform/WaitHook.h"
#include "settings/Globals.h"
#include "window/frmClient.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The last name has no fill, as a server may leave the final cell short. The names arrive unsorted
// and in mixed case, so a test can tell sorted rows from rows in order of arrival.
const QByteArray kUsers = cellOf("bob") + cellOf("Ann") + cellOf("me") + "Zed";

// Notices and echoes of the main window are read from txtMessages[1]. The tests drive the window
// through its real controls, then compare three things: the frames that reached the peer, the
// notice text and the shared values in G.
class MessageToUsersTest : public MessagingWindowTest
{
protected:
    // The notice line that holds the text, or a null cursor.
    QTextCursor noticeLine(const QString& text, const QTextCursor& after = {})
    {
        // With a null cursor the search starts at the top of the document. With an earlier match
        // it starts behind that match, which is how a test proves that a line occurs only once.
        // The search ignores case.
        return w().txtMessages[1]->document()->find(text, after);
    }
};

TEST_F(MessageToUsersTest, OpensWithTheUsersSortedWithoutRegardToCase)
{
    frmBroadcast& b = openUsers(kUsers);
    QStringList rows;
    for (int i = 0; i < b.lstUsers->count(); ++i)
        rows << b.lstUsers->item(i)->text();
    // A sort by character code would put Zed before bob. The rows also keep their blanks, so code
    // that shows or compares a name has to trim it first.
    EXPECT_EQ(rows,
              (QStringList{QString(cellOf("Ann")), QString(cellOf("bob")), QString(cellOf("me")), "Zed"}));
    EXPECT_TRUE(b.optType[0]->isChecked());
    // Send waits for text, not for ticks: typing alone enables it, even with Nobody as the target.
    EXPECT_FALSE(b.cmdSend->isEnabled());
    EXPECT_FALSE(b.chkStickyOnTop->isEnabled());
    EXPECT_EQ(b.lblUserList->text(), "Send message to Nobody");
    EXPECT_EQ(b.windowTitle(), "Message to Selected Users");
}

TEST_F(MessageToUsersTest, TickingSendsQueryWspAndUntickingSendsNothing)
{
    frmBroadcast& b = openUsers(kUsers);
    tick(b.lstUsers, "bob");
    EXPECT_TRUE(sent("QUERYWSP", cellOf("bob")));
    tick(b.lstUsers, "Ann");
    EXPECT_TRUE(sent("QUERYWSP", cellOf("Ann")));
    EXPECT_EQ(b.lblUserList->text(), "Send message to Ann, bob");
    // Bob was ticked first, yet Ann leads, so the names follow the order of the rows and not that
    // of the ticks. Each name takes a full cell of 16, which makes the length 2 x 16 = 32.
    EXPECT_EQ(G.SelectedNames, QString(cellOf("Ann") + cellOf("bob")));
    EXPECT_EQ(b.SelectedLength, 32);

    toggleRow(b.lstUsers, rowOf(b.lstUsers, "bob"));
    // The label changes on unticking too, but only ticking asks the server about the user.
    EXPECT_TRUE(nothingSentBeforeMarker(peer, w()));
    EXPECT_EQ(b.lblUserList->text(), "Send message to Ann");

    // Clear List unticks through the same steps.
    b.cmdClear->click();
    EXPECT_EQ(b.lblUserList->text(), "Send message to Nobody");
    EXPECT_TRUE(G.SelectedNames.isEmpty());
    EXPECT_TRUE(nothingSentBeforeMarker(peer, w()));
}

TEST_F(MessageToUsersTest, WhisperToTwoUsersWaits500BetweenAndEchoesOnceInTheTabsColour)
{
    // The colour is a decimal number with red in the lowest byte, so 255 is pure red. It travels
    // as eight digits in front of the text and also colours the echo.
    G.ChatTextColor[1] = QStringLiteral("00000255");
    frmBroadcast& b = openUsers(kUsers);
    tick(b.lstUsers, "Ann");
    tick(b.lstUsers, "bob");
    peer.clear();
    type(b.txtSend, "hi");
    ASSERT_TRUE(b.cmdSend->isEnabled());

    std::vector<int> waits;
    // The function has a name because it must set itself again from inside: a hook serves one
    // wait, and without this step only the first of the two waits would be recorded.
    std::function<void()> record = [&] {
        waits.push_back(w().tmrWait.Interval());
        WaitHook::setOnWaitBegun(record);
    };
    WaitHook::setOnWaitBegun(record);
    // The waits run inside this click, so all frames, waits and echoes are complete when it
    // returns.
    QTest::mouseClick(b.cmdSend, Qt::LeftButton);

    EXPECT_TRUE(sent("WHISPER", cellOf("Ann") + "00000255(To Ann, bob) hi"));
    EXPECT_TRUE(sent("WHISPER", cellOf("bob") + "00000255(To Ann, bob) hi"));
    // Two targets give two waits, so the count follows the targets and not the gaps between them.
    EXPECT_EQ(waits, (std::vector<int>{500, 500}));
    const QTextCursor echo = noticeLine("(To Ann, bob) hi");
    ASSERT_FALSE(echo.isNull());
    EXPECT_EQ(echo.charFormat().foreground().color(), QColor(255, 0, 0));
    // This search goes on behind the first echo; a second hit would mean one echo for each target
    // instead of one for the whole send.
    EXPECT_TRUE(noticeLine("(To Ann, bob) hi", echo).isNull());
    EXPECT_TRUE(b.txtSend->toPlainText().isEmpty());
    EXPECT_FALSE(b.cmdSend->isEnabled());
    EXPECT_TRUE(G.ServerSoundArmed);
    EXPECT_FALSE(G.EchoInOwnColour);
}

TEST_F(MessageToUsersTest, OneTargetCarriesNoHeaderAndTypedLineBreaksGoOutAsCrLf)
{
    frmBroadcast& b = openUsers(kUsers);
    tick(b.lstUsers, "bob");
    peer.clear();
    type(b.txtSend, "one");
    // Ctrl+Enter puts a line break into the box, because plain Enter is taken by Send.
    QTest::keyClick(b.txtSend, Qt::Key_Return, Qt::ControlModifier);
    type(b.txtSend, "two");
    // Enter presses Send, also in the message box.
    QTest::keyClick(b.txtSend, Qt::Key_Return);
    // The header is left out only on the wire. The echo below still says who got the message, even
    // when there is a single target.
    EXPECT_TRUE(sent("WHISPER", cellOf("bob") + "00000000one\r\ntwo"));
    // Only the first line is looked for, since a document search does not match across a line
    // break.
    EXPECT_FALSE(noticeLine("(To bob) one").isNull());
}

// One kind of Send with the frame and the notice it must produce. The data is the part that is the
// same for both targets.
struct KindCase
{
    const char* what;
    // This is the index into optType: 1 is the page and 2 the sticky message. The whisper, 0, is
    // the choice on opening.
    int option;
    bool onTop;
    QByteArray type;
    QByteArray data; // after the target's cell
    QString echo;
};

TEST_F(MessageToUsersTest, StickyWithAndWithoutOnTopAndPages)
{
    // On top changes only the frame type, not the data. A page carries no colour digits, and its
    // notice names one user's cell, while a sticky echo lists all targets in angle brackets.
    // Unlike a whisper, a sticky message to two users goes out without the header.
    const KindCase cases[] = {
        {"sticky", 2, false, "STICKY1", "00000000hi", "<To Ann, bob> hi"},
        {"sticky on top", 2, true, "STICKY2", "00000000hi", "<To Ann, bob> hi"},
        {"page", 1, false, "PAGE", "hi", "Your page was sent to " + QString(cellOf("bob"))},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.what);
        frmBroadcast& b = openUsers(kUsers);
        tick(b.lstUsers, "Ann");
        tick(b.lstUsers, "bob");
        // The kind has to be chosen before the on-top box is clicked, because a click on a
        // disabled box does nothing and the case would then send STICKY1.
        b.optType[c.option]->click();
        EXPECT_EQ(b.chkStickyOnTop->isEnabled(), c.option == 2);
        if (c.onTop) b.chkStickyOnTop->click();
        type(b.txtSend, "hi");
        peer.clear();
        QTest::mouseClick(b.cmdSend, Qt::LeftButton);
        EXPECT_TRUE(sent(c.type, cellOf("Ann") + c.data));
        EXPECT_TRUE(sent(c.type, cellOf("bob") + c.data));
        EXPECT_FALSE(noticeLine(c.echo).isNull());
        // Both targets have been served by now, so a further frame would be a repeated or stray
        // send.
        EXPECT_TRUE(nothingSentBeforeMarker(peer, w()));
    }
    // Pages print no echo of their own.
    EXPECT_TRUE(noticeLine("(To Ann, bob)").isNull());
}

TEST_F(MessageToUsersTest, RightsWithheldDisableBroadcastAndOnTop)
{
    // The rights are set before the window opens, so that it starts with them.
    G.CanBroadcast = false;
    G.CanStickyOnTop = false;
    frmBroadcast& b = openUsers(kUsers);
    EXPECT_FALSE(b.optType[1]->isEnabled());
    // Choosing sticky normally enables the on-top box; without the right it has to stay off even
    // then.
    b.optType[2]->click();
    EXPECT_FALSE(b.chkStickyOnTop->isEnabled());
}

TEST_F(MessageToUsersTest, SendWithNoRowTickedSendsNothingButEchoes)
{
    // The box takes its first state from this setting, so the setting must be in place before the
    // window opens.
    G.CloseMessageWindow = true;
    frmBroadcast& b = openUsers(kUsers);
    EXPECT_TRUE(b.chkCloseWindow->isChecked());
    type(b.txtSend, "hi");
    // Send closes the window when the box is ticked, so b may be gone afterwards. The guarded
    // pointer turns null in that case, and the last check accepts a window that is deleted or
    // still unloading.
    QPointer<frmBroadcast> window(&b);
    QTest::mouseClick(b.cmdSend, Qt::LeftButton);
    EXPECT_TRUE(nothingSentBeforeMarker(peer, w()));
    EXPECT_FALSE(noticeLine("(To Nobody) hi").isNull());
    EXPECT_TRUE(!window || window->isUnloading());
}

TEST_F(MessageToUsersTest, TargetsAreThisWindowsTicksWhateverSelectedNamesHoldsLater)
{
    // The tick stores bob in the shared text, which is then overwritten. The whisper must still go
    // to bob, so Send has to read the ticks of its own list.
    frmBroadcast& b = openUsers(kUsers);
    tick(b.lstUsers, "bob");
    // The page commands and the channel window rewrite the shared text.
    G.SelectedNames = QString(cellOf("Lobby"));
    peer.clear();
    type(b.txtSend, "hi");
    b.cmdSend->click();
    EXPECT_TRUE(sent("WHISPER", cellOf("bob") + "00000000hi"));
}

TEST_F(MessageToUsersTest, UserListDuringTheWaitsReplacesTheWindowAndEveryWhisperGoesOut)
{
    frmBroadcast& b = openUsers(kUsers);
    tick(b.lstUsers, "Ann");
    tick(b.lstUsers, "bob");
    peer.clear();
    type(b.txtSend, "hi");
    QPointer<frmBroadcast> old(&b);
    bool pressedAgain = false;
    // The hook runs inside the outer click, while the send loop is still on the stack. The loop
    // must therefore hold its own copy of targets and text, as the list it came from is replaced
    // before bob is served.
    WaitHook::setOnWaitBegun([&] {
        // A second press while sending is ignored, then the answer replaces the window.
        b.cmdSend->click();
        pressedAgain = true;
        // The length of 16 stands for one cell, so the new window has a single row.
        w().Handle_Server_Message(QStringLiteral("USERLIST"), 16, QString(cellOf("Ann")));
    });
    b.cmdSend->click();
    // Without this check the test could pass although no wait ever began and nothing was replaced.
    ASSERT_TRUE(pressedAgain);
    EXPECT_TRUE(sent("WHISPER", cellOf("Ann") + "00000000(To Ann, bob) hi"));
    EXPECT_TRUE(sent("WHISPER", cellOf("bob") + "00000000(To Ann, bob) hi"));
    // Had the second press counted, another pair of whispers would be left over here.
    EXPECT_TRUE(nothingSentBeforeMarker(peer, w()));
    frmBroadcast* fresh = Forms::find<frmBroadcast>();
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, old.data());
    EXPECT_EQ(fresh->lstUsers->count(), 1);
    EXPECT_FALSE(noticeLine("(To Ann, bob) hi").isNull());
    // The old window is only required to be gone after the event loop has run, since its own click
    // handler was active when it was replaced.
    Pump::events();
    EXPECT_TRUE(old.isNull());
}

TEST_F(MessageToUsersTest, TextTypedDuringTheWaitsStays)
{
    frmBroadcast& b = openUsers(kUsers);
    tick(b.lstUsers, "bob");
    type(b.txtSend, "hi");
    // After a send the box is emptied only if its text is unchanged. Here it changed during the
    // wait, so everything stays, including the "hi" already sent.
    WaitHook::setOnWaitBegun([&] { type(b.txtSend, " more"); });
    b.cmdSend->click();
    EXPECT_EQ(b.txtSend->toPlainText(), "hi more");
}

TEST_F(MessageToUsersTest, TooLongARequestIsRefusedAndTheTextStays)
{
    frmBroadcast& b = openUsers(kUsers);
    tick(b.lstUsers, "bob");
    peer.clear();
    // The data may have 9999 characters: 16 for the cell, 8 for the colour and at most 9975 for
    // the text. This text has 9976, which makes 10000 and is refused as a whole.
    b.txtSend->setPlainText(QString(9999 - 16 - 8 + 1, 'x'));
    b.cmdSend->click();
    EXPECT_TRUE(nothingSentBeforeMarker(peer, w()));
    EXPECT_EQ(w().lblMessage->text(), "Line too long to send");
    EXPECT_EQ(b.txtSend->toPlainText().size(), 9999 - 16 - 8 + 1);
    // One character fewer fits.
    b.txtSend->setPlainText(QString(9999 - 16 - 8, 'x'));
    b.cmdSend->click();
    const auto frame = peer.receiveFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->length, 9999);
}

TEST_F(MessageToUsersTest, PreselectionTicksTheBuddyOrElseTheReplyTarget)
{
    G.BroadcastPreselect = true;
    // The match ignores case, and the tick made for it sends the same query as a tick by hand. A
    // match uses up both the name and the flag.
    G.BroadcastPreselectName = QString(cellOf("BOB"));
    frmBroadcast& b = openUsers(kUsers);
    EXPECT_EQ(b.tickedUsers(), QStringList{QString(cellOf("bob"))});
    EXPECT_TRUE(sent("QUERYWSP", cellOf("bob")));
    EXPECT_TRUE(G.BroadcastPreselectName.isEmpty());
    EXPECT_FALSE(G.BroadcastPreselect);

    // The first opening cleared the flag, so each further opening that should preselect needs it
    // set again.
    G.BroadcastPreselect = true;
    G.BroadcastPreselectName = QString(cellOf("Nobody here"));
    frmBroadcast& second = openUsers(kUsers);
    EXPECT_TRUE(second.tickedUsers().isEmpty());
    // A name without a match is kept, so it has to be cleared by hand before the reply target gets
    // its turn below.
    EXPECT_EQ(G.BroadcastPreselectName, QString(cellOf("Nobody here")));

    G.BroadcastPreselect = true;
    G.BroadcastPreselectName.clear();
    G.ReplyToUser = QString(cellOf("ann"));
    frmBroadcast& third = openUsers(kUsers);
    EXPECT_EQ(third.tickedUsers(), QStringList{QString(cellOf("Ann"))});
}

TEST_F(MessageToUsersTest, CloseWindowTickWritesTheSetting)
{
    frmBroadcast& b = openUsers(kUsers);
    EXPECT_FALSE(b.chkCloseWindow->isChecked());
    b.chkCloseWindow->click();
    // The setting follows each click at once; it does not wait for a send or for the window to
    // close.
    EXPECT_TRUE(G.CloseMessageWindow);
    b.chkCloseWindow->click();
    EXPECT_FALSE(G.CloseMessageWindow);
}

TEST_F(MessageToUsersTest, RightPressMakesTheRowCurrentAndPreparesThePopup)
{
    G.NickName = QStringLiteral("me");
    // Buddies are counted from 1, so the first one is in slot 1 and not in slot 0.
    G.Buddy[1] = QStringLiteral("Ann");
    G.BuddyCount = 1;
    frmBroadcast& b = openUsers(kUsers);
    struct Case
    {
        const char* row;
        bool privateChat;
        bool addBuddy;
        QString caption;
    };
    // The own row turns both items off. A buddy's row changes only the caption, and the same item
    // then removes instead of adding.
    const Case cases[] = {
        {"me", false, false, "Add to Buddy List"},
        {"Ann", true, true, "Remove from Buddy List"},
        {"bob", true, true, "Add to Buddy List"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const int row = rowOf(b.lstUsers, c.row);
        const QPoint at = b.lstUsers->visualItemRect(b.lstUsers->item(row)).center();
        // The press goes to the viewport because an item view gets its mouse events there, and the
        // row's rectangle is in viewport coordinates too.
        QTest::mouseClick(b.lstUsers->viewport(), Qt::RightButton, {}, at);
        EXPECT_EQ(b.lstUsers->currentRow(), row);
        EXPECT_EQ(b.mnuPrivateChat->isEnabled(), c.privateChat);
        EXPECT_EQ(b.mnuAddBuddy->isEnabled(), c.addBuddy);
        EXPECT_EQ(b.mnuAddBuddy->text(), c.caption);
        EXPECT_TRUE(b.mnuUserMenu->isVisible());
        // An open pop-up would take the next press, so it is closed before the next row is tried.
        b.mnuUserMenu->hide();
    }
    // With the nickname blank-filled only the buddy item is off on the own row.
    G.NickName = QString(cellOf("me"));
    b.lstUsers_MouseDown(Qt::LeftButton);
    b.lstUsers->setCurrentRow(rowOf(b.lstUsers, "me"));
    b.lstUsers_MouseDown(Qt::LeftButton);
    // The two items treat the nickname differently: with its blanks it still matches the own row
    // for the buddy item, but no longer for private chat.
    EXPECT_TRUE(b.mnuPrivateChat->isEnabled());
    EXPECT_FALSE(b.mnuAddBuddy->isEnabled());
}

TEST_F(MessageToUsersTest, ThePopupAddsTheBuddyAndThenOffersToRemoveIt)
{
    frmBroadcast& b = openUsers(kUsers);
    // The item is clicked at its place in the open menu, so the whole path of a user is covered. A
    // failed ASSERT only leaves this lambda, so the callers need ASSERT_NO_FATAL_FAILURE to stop
    // the test.
    const auto choose = [&](const char* row, const QString& caption) {
        const QPoint at = b.lstUsers->visualItemRect(b.lstUsers->item(rowOf(b.lstUsers, row))).center();
        QTest::mouseClick(b.lstUsers->viewport(), Qt::RightButton, {}, at);
        ASSERT_TRUE(b.mnuUserMenu->isVisible());
        ASSERT_EQ(b.mnuAddBuddy->text(), caption);
        QTest::mouseClick(b.mnuUserMenu, Qt::LeftButton, {},
                          b.mnuUserMenu->actionGeometry(b.mnuAddBuddy).center());
    };
    ASSERT_NO_FATAL_FAILURE(choose("bob", "Add to Buddy List"));
    EXPECT_EQ(G.BuddyCount, 1);
    // The row holds a filled cell, but the buddy is stored without its blanks.
    EXPECT_EQ(G.Buddy[1], "bob");
    ASSERT_TRUE(w().mnuBuddy[1]);
    EXPECT_EQ(w().mnuBuddy[1]->text(), "bob");
    EXPECT_TRUE(w().txtMessages[1]->Text().contains("bob has been added to your buddy list"));
    EXPECT_EQ(Forms::find<frmBroadcast>(), &b); // the window stays

    peer.clear();
    ASSERT_NO_FATAL_FAILURE(choose("bob", "Remove from Buddy List"));
    EXPECT_EQ(G.BuddyCount, 0);
    EXPECT_TRUE(G.Buddy[1].isEmpty());
    // Removing asks the server for the buddies again; the request has a single blank as its data.
    EXPECT_TRUE(sent("GETBUDDIES", " "));
    EXPECT_TRUE(w().txtMessages[1]->Text().contains("bob has been removed from your buddy list"));
}

TEST_F(MessageToUsersTest, PopupItemsActOnTheCurrentRow)
{
    frmBroadcast& b = openUsers(kUsers);
    // No row is ticked, so the frames below can only get bob from the current row.
    b.lstUsers->setCurrentRow(rowOf(b.lstUsers, "bob"));
    peer.clear();
    b.mnuQueryUser->trigger();
    EXPECT_TRUE(sent("COMMAND", "WHOIS " + cellOf("bob")));
    b.mnuShowPhone->trigger();
    EXPECT_TRUE(sent("COMMAND", "PHONE " + cellOf("bob")));
    b.cmdRefresh->click();
    EXPECT_TRUE(sent("GETUSERS", " "));
    // Asking for a private chat closes the window, so this has to be the last item tried, and b is
    // not used after it.
    QPointer<frmBroadcast> window(&b);
    b.mnuPrivateChat->trigger();
    EXPECT_TRUE(sent("REQPRIVATE", cellOf("bob")));
    EXPECT_EQ(G.PrivateRequester, QString(cellOf("bob")));
    EXPECT_TRUE(
        w().txtMessages[1]->Text().endsWith("\r\nPrivate chat request sent to " + QString(cellOf("bob"))));
    EXPECT_TRUE(!window || window->isUnloading());
}

// Enter in the open pop-up runs the highlighted item on the row; the typed message to the
// ticked users stays unsent.
TEST_F(MessageToUsersTest, EnterInThePopupRunsTheHighlightedItemAndNotSend)
{
    frmBroadcast& b = openUsers(kUsers);
    tick(b.lstUsers, "Ann");
    // This query is checked first, so that it cannot count as an unexpected frame at the end.
    ASSERT_TRUE(sent("QUERYWSP", cellOf("Ann")));
    type(b.txtSend, "hello");
    ASSERT_TRUE(b.cmdSend->isEnabled());

    // The pop-up opens on bob while Ann is ticked, so the name in the frame shows which of the two
    // was used.
    const QPoint at = b.lstUsers->visualItemRect(b.lstUsers->item(rowOf(b.lstUsers, "bob"))).center();
    QTest::mouseClick(b.lstUsers->viewport(), Qt::RightButton, {}, at);
    ASSERT_TRUE(b.mnuUserMenu->isVisible());
    // A menu opened by mouse has no highlighted item yet; Down moves to the first one.
    QTest::keyClick(b.mnuUserMenu, Qt::Key_Down);
    ASSERT_EQ(b.mnuUserMenu->activeAction(), b.mnuQueryUser);
    QTest::keyClick(b.mnuUserMenu, Qt::Key_Return);

    EXPECT_TRUE(sent("COMMAND", "WHOIS " + cellOf("bob")));
    EXPECT_TRUE(nothingSentBeforeMarker(peer, w())); // no "WHISPER"
    EXPECT_FALSE(b.mnuUserMenu->isVisible());
    EXPECT_EQ(b.txtSend->toPlainText(), "hello");
}

} // namespace
