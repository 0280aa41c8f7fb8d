// The channel broadcast, sticky message, all-users report, personal message and message board
// windows against a scripted server.

#include "dialogs/MessagingTestSupport.h"
#include "dialogs/frmEditMessage.h"
#include "dialogs/frmMessageBoard.h"
#include "dialogs/frmUserList.h"
#include "platform/Clock.h"
#include "platform/WaitHook.h"
#include "platform/WindowHelpers.h"
#include "settings/Globals.h"
#include "window/frmClient.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// ---- Broadcast to channels ----

const QByteArray kChannels = cellOf("Zed") + cellOf("lobby") + cellOf("Public");

TEST_F(MessagingWindowTest, TwoChannelsTickedSendTheirCellsAndTheText)
{
    frmBroadChannel& c = openChannels(kChannels);
    EXPECT_EQ(c.windowTitle(), "Broadcast to Channel");
    // The cells arrive as Zed, lobby, Public. Row 0 is lobby only if sorting ignores case, because
    // a capital P has a lower character code than a small l.
    EXPECT_EQ(c.lstChannels->item(0)->text(), QString(cellOf("lobby")));
    EXPECT_EQ(c.lblUserList->text(), "Broadcast to Nobody");
    // Ticked in reverse order on purpose: the caption and the request follow the rows, so lobby
    // still comes before Zed.
    tick(c.lstChannels, "Zed");
    tick(c.lstChannels, "lobby");
    EXPECT_EQ(c.lblUserList->text(), "Broadcast to lobby, Zed");
    // Characters of the ticked cells, 2 * 16 = 32. The request carries the same number as its
    // first four digits.
    EXPECT_EQ(c.SelectedLength, 32);
    // Ticking sends nothing.
    EXPECT_TRUE(nothingSentBeforeMarker(peer, w()));
    type(c.txtSend, "hello");
    QTest::keyClick(c.txtSend, Qt::Key_Return, Qt::ControlModifier);
    type(c.txtSend, "all");
    QTest::mouseClick(c.cmdSend, Qt::LeftButton);
    // The box holds "hello\nall"; its line break leaves as CR LF.
    EXPECT_TRUE(sent("BROADCHANNEL", "0032" + cellOf("lobby") + cellOf("Zed") + "hello\r\nall"));
    EXPECT_TRUE(c.txtSend->toPlainText().isEmpty());
    EXPECT_EQ(c.tickedChannels().size(), 2); // the ticks stay
}

TEST_F(MessagingWindowTest, ChannelBroadcastWithNoTickSendsNothingAndKeepsTheText)
{
    frmBroadChannel& c = openChannels(kChannels);
    type(c.txtSend, "hello");
    c.cmdSend->click();
    EXPECT_TRUE(nothingSentBeforeMarker(peer, w()));
    // With no channel ticked the click is dropped before the box is cleared, so the user can tick
    // one and send the same text.
    EXPECT_EQ(c.txtSend->toPlainText(), "hello");
    // One channel: 0016, and the window closes when the setting asks.
    c.chkCloseWindow->click();
    // The check box writes the setting at the click, not when the window closes.
    EXPECT_TRUE(G.CloseMessageWindow);
    tick(c.lstChannels, "Public");
    QPointer<frmBroadChannel> window(&c);
    c.cmdSend->click();
    EXPECT_TRUE(sent("BROADCHANNEL", "0016" + cellOf("Public") + "hello"));
    // The window may be deleted already or only marked as unloading; the QPointer makes both cases
    // testable without touching a deleted object.
    EXPECT_TRUE(!window || window->isUnloading());
}

TEST_F(MessagingWindowTest, ASecondChannelListLeavesTheOpenWindowAsItIs)
{
    frmBroadChannel& c = openChannels(kChannels);
    tick(c.lstChannels, "Zed");
    type(c.txtSend, "kept");
    peer.sendFrame("SERVER", "CHANNELLIST", cellOf("Other"));
    // The open window gives no sign that the second list came, so the wait is on the stored data.
    // Without it the checks below could pass before the frame is handled.
    ASSERT_TRUE(Pump::waitFor([] { return G.UserListData == QString(cellOf("Other")); }));
    EXPECT_EQ(Forms::find<frmBroadChannel>(), &c);
    EXPECT_EQ(c.lstChannels->count(), 3);
    EXPECT_EQ(c.txtSend->toPlainText(), "kept");
    EXPECT_EQ(c.tickedChannels(), QStringList{QString(cellOf("Zed"))});
}

TEST_F(MessagingWindowTest, AChannelBroadcastPastOneRequestIsRefusedAndTheTextStays)
{
    // A send closes the window with this set; a refused one must not.
    G.CloseMessageWindow = true;
    frmBroadChannel& c = openChannels(kChannels);
    tick(c.lstChannels, "Zed");
    // Four digits and one cell come first; the line break goes out as CR LF, two characters.
    const int before = 4 + 16;
    // Here 9999 - 20 - 2 = 9977 x's. Sent, the text is "a", CR, LF and the x's, 9980 characters,
    // and with the 20 in front 10000: one too many. Counting the break as one character would let
    // it through.
    const QString tooLong = "a\n" + QString(9999 - before - 2, 'x');
    c.txtSend->setPlainText(tooLong);
    QTest::mouseClick(c.cmdSend, Qt::LeftButton);
    ASSERT_EQ(Forms::find<frmBroadChannel>(), &c);
    EXPECT_EQ(w().lblMessage->text(), "Line too long to send");
    EXPECT_TRUE(nothingSentBeforeMarker(peer, w()));
    EXPECT_EQ(c.txtSend->toPlainText(), tooLong);

    // One x less makes exactly 9999, the longest request that is sent.
    c.txtSend->setPlainText(tooLong.chopped(1));
    QTest::mouseClick(c.cmdSend, Qt::LeftButton);
    const auto frame = peer.receiveFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->type, QByteArray("BROADCHANNEL"));
    EXPECT_EQ(frame->data.size(), 9999);
    // The first 23 characters: four digits, the 16 of the cell, then "a" and the two of the line
    // break.
    EXPECT_EQ(frame->data.left(before + 3), "0016" + cellOf("Zed") + "a\r\n");
    // The same setting that left the refused send alone closes the window now that the text went
    // out.
    EXPECT_FALSE(Forms::isLoaded<frmBroadChannel>());
}

TEST_F(MessagingWindowTest, ClearListUnticksEveryChannelAndCancelClosesWithoutSending)
{
    G.CloseMessageWindow = true;
    frmBroadChannel& c = openChannels(kChannels);
    tick(c.lstChannels, "Zed");
    tick(c.lstChannels, "Public");
    // G.SelectedNames holds the cells in row order, so Public leads although Zed was ticked first.
    ASSERT_EQ(G.SelectedNames, QString(cellOf("Public") + cellOf("Zed")));
    QTest::mouseClick(c.cmdClear, Qt::LeftButton);
    for (int i = 0; i < c.lstChannels->count(); ++i)
        EXPECT_EQ(c.lstChannels->item(i)->checkState(), Qt::Unchecked) << i;
    // Clearing has to reset the caption, the length and the global names together with the ticks,
    // as the request is built from cells and their length.
    EXPECT_EQ(c.lblUserList->text(), "Broadcast to Nobody");
    EXPECT_EQ(c.SelectedLength, 0);
    EXPECT_TRUE(G.SelectedNames.isEmpty());
    // Nothing is ticked any more, so Send sends nothing.
    type(c.txtSend, "gone");
    QTest::mouseClick(c.cmdSend, Qt::LeftButton);
    ASSERT_EQ(Forms::find<frmBroadChannel>(), &c); // not closed by the setting either
    EXPECT_TRUE(nothingSentBeforeMarker(peer, w()));
    EXPECT_EQ(c.txtSend->toPlainText(), "gone");

    tick(c.lstChannels, "lobby");
    // Taken before Cancel, because c must not be used once the window is deleted.
    QPointer<frmBroadChannel> window(&c);
    QTest::mouseClick(c.cmdCancel, Qt::LeftButton);
    EXPECT_TRUE(!window || window->isUnloading());
    EXPECT_TRUE(nothingSentBeforeMarker(peer, w()));
    EXPECT_TRUE(G.CloseMessageWindow);
    // Closing only marks the window; the object goes when the pending events run, and the next
    // list needs it gone to open a fresh one.
    Pump::events();
    EXPECT_TRUE(window.isNull());
    // The next list opens a fresh window: no ticks and no text survive.
    frmBroadChannel& fresh = openChannels(kChannels);
    EXPECT_TRUE(fresh.tickedChannels().isEmpty());
    EXPECT_TRUE(fresh.txtSend->toPlainText().isEmpty());
}

// ---- Sticky messages ----

class StickyWindowTest : public MessagingWindowTest
{
protected:
    // Sends a sticky message and waits until the newest slot holds it, also when the table is
    // full and the count cannot grow.
    frmStickyMessage& receive(const QByteArray& type, const char* from, const QByteArray& data)
    {
        // Names are compared as whole cells, the form in which the table keeps the sender.
        const QString sender = QString::fromLatin1(cellOf(from));
        const QString text = QString::fromLatin1(data);
        auto stored = [&] {
            const int n = G.StickyCount;
            // Slots count from 1, so StickyCount is also the index of the newest one. The bounds
            // keep an empty table and an index past the end from being read.
            return n >= 1 && n < int(G.StickyMessage.size()) && G.StickyMessage[n].Sender == sender &&
                   G.StickyMessage[n].Text == text;
        };
        // If the newest slot already matched, the wait below would end at once, before the frame
        // arrived. Two equal messages in a row from one sender therefore cannot be received
        // through this helper.
        EXPECT_FALSE(stored()) << "the newest slot holds this message before it is sent";
        peer.sendFrame(type, cellOf(from), data);
        EXPECT_TRUE(Pump::waitFor(stored));
        Pump::events();
        return *Forms::find<frmStickyMessage>();
    }
};

TEST_F(StickyWindowTest, FirstMessageOpensTheWindowOnMessageOneOfOne)
{
    // The title shows the time of arrival, so the clock is fixed: 15:04:05 becomes "03:04:05 pm".
    Clock::setForTest(QDateTime(QDate(2026, 12, 15), QTime(15, 4, 5)));
    frmStickyMessage& s = receive("STICKY1", "Ann", "00000255first\r\nline");
    EXPECT_EQ(s.lblStickyNum->text(), "Message 1 of 1");
    EXPECT_EQ(s.windowTitle(), "Message from Ann at 03:04:05 pm");
    EXPECT_EQ(s.txtInMessage->toPlainText(), "first\nline");
    // The first eight characters are a decimal colour with red in the lowest byte: 255 gives red
    // 255, green 0, blue 0. They are cut from the shown text.
    EXPECT_EQ(s.txtInMessage->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_FALSE(s.cmdBackward->isEnabled());
    EXPECT_FALSE(s.cmdForward->isEnabled());
    // Respond is off while the response box is empty; with one message there is nothing to page to
    // either.
    EXPECT_FALSE(s.cmdRespond->isEnabled());
    EXPECT_FALSE(WindowHelpers::isOnTop(&s));
    EXPECT_TRUE(s.tmrUpdate.Enabled());
    EXPECT_EQ(s.tmrUpdate.Interval(), 5000);
}

TEST_F(StickyWindowTest, LaterMessagesShowAtTheUpdateTickAndPagingFollowsOnTop)
{
    frmStickyMessage& s = receive("STICKY1", "Ann", "00000000first");
    receive("STICKY2", "bob", "00000000second");
    // Arrival only fills a slot and raises the count. The open window learns of it at its timer's
    // tick, called by hand here instead of waiting five seconds.
    EXPECT_EQ(s.lblStickyNum->text(), "Message 1 of 1");
    s.tmrUpdate.tick();
    EXPECT_EQ(s.lblStickyNum->text(), "Message 1 of 2");
    EXPECT_TRUE(s.cmdForward->isEnabled());
    EXPECT_EQ(s.txtInMessage->toPlainText(), "first");

    type(s.txtResponse, "draft");
    QTest::mouseClick(s.cmdForward, Qt::LeftButton);
    EXPECT_EQ(s.lblStickyNum->text(), "Message 2 of 2");
    EXPECT_EQ(s.txtInMessage->toPlainText(), "second");
    // A draft belongs to the message it was typed under; paging drops it, so it cannot go to the
    // next sender.
    EXPECT_TRUE(s.txtResponse->toPlainText().isEmpty());
    // Paging forward to message 2 put the window on top; paging back to message 1 takes that away
    // again below.
    EXPECT_TRUE(WindowHelpers::isOnTop(&s));
    EXPECT_FALSE(s.cmdForward->isEnabled());
    EXPECT_TRUE(s.cmdBackward->isEnabled());
    // The tick keeps the flag as it is.
    s.tmrUpdate.tick();
    EXPECT_TRUE(WindowHelpers::isOnTop(&s));
    QTest::mouseClick(s.cmdBackward, Qt::LeftButton);
    EXPECT_FALSE(WindowHelpers::isOnTop(&s));
}

TEST_F(StickyWindowTest, RespondAndIgnoreWhisperToTheSenderAndKeepTheirStatus)
{
    // The colour for the replies; it differs from the messages' own 00000000, so the checks show
    // which of the two is sent.
    G.ChatTextColor[1] = QStringLiteral("00000255");
    frmStickyMessage& s = receive("STICKY1", "Ann", "00000000first");
    receive("STICKY1", "bob", "00000000second");
    s.tmrUpdate.tick();
    // Drops the frames from before, so the checks below start with the replies.
    peer.clear();

    type(s.txtResponse, "ok");
    QTest::keyClick(s.txtResponse, Qt::Key_Return, Qt::ControlModifier);
    type(s.txtResponse, "bye");
    QTest::keyClick(s.txtResponse, Qt::Key_Return); // Enter presses Respond
    // The receiver's cell, the reply colour, the typed lines with CR LF, then the quoted message
    // without its colour characters.
    EXPECT_TRUE(sent("WHISPER", cellOf("Ann") + "00000255ok\r\nbye\r\n ==> Response to message: first"));
    EXPECT_EQ(s.lblMessage->text(), "Your response was sent to " + QString(cellOf("Ann")));
    EXPECT_EQ(s.txtResponse->toPlainText(), "ok\nbye");
    EXPECT_TRUE(s.cmdRespond->isEnabled());
    EXPECT_TRUE(s.tmrClear.Enabled());
    EXPECT_EQ(s.tmrClear.Interval(), 3000);
    // One tick clears the label and stops the timer, so it runs once for each status shown.
    s.tmrClear.tick();
    EXPECT_TRUE(s.lblMessage->text().isEmpty());
    EXPECT_FALSE(s.tmrClear.Enabled());

    s.cmdForward->click();
    // The second message has no status yet, so the label stays empty; the first one's status must
    // not follow the user here.
    EXPECT_TRUE(s.lblMessage->text().isEmpty());
    s.cmdIgnore->click();
    EXPECT_TRUE(
        sent("WHISPER", cellOf("bob") + "00000255YOUR MESSAGE HAS BEEN IGNORED.  Message was: second"));
    EXPECT_EQ(s.lblMessage->text(), "You have ignored this message");
    s.cmdBackward->click();
    // The status is kept with each message and comes back on paging. Its stored wording, "Response
    // for this message...", differs from the one shown right after sending.
    EXPECT_EQ(s.lblMessage->text(), "Response for this message was sent to " + QString(cellOf("Ann")));
    s.cmdForward->click();
    EXPECT_EQ(s.lblMessage->text(), "You have ignored this message");
}

TEST_F(StickyWindowTest, ARespondPastOneRequestIsRefusedAndLeavesTheStatusAlone)
{
    frmStickyMessage& s = receive("STICKY1", "Ann", "00000000first");
    peer.clear();
    const QString quoted = "\r\n ==> Response to message: first";
    // The sender's cell and the colour text come first; the typed line break counts two.
    const int room = 9999 - 16 - 8 - int(quoted.size());
    const QString tooLong = "a\n" + QString(room - 2, 'x');
    s.txtResponse->setPlainText(tooLong);
    QTest::mouseClick(s.cmdRespond, Qt::LeftButton);
    EXPECT_EQ(w().lblMessage->text(), "Line too long to send");
    EXPECT_TRUE(nothingSentBeforeMarker(peer, w()));
    EXPECT_TRUE(s.lblMessage->text().isEmpty());
    // Neither the stored status nor the timer may change, or the message would look answered when
    // nothing went out.
    EXPECT_TRUE(G.StickyMessage[1].StatusText.isEmpty());
    EXPECT_FALSE(s.tmrClear.Enabled());
    EXPECT_EQ(s.txtResponse->toPlainText(), tooLong);

    // Without the last x the whisper is exactly 9999 characters, with the quote still complete at
    // its end.
    s.txtResponse->setPlainText(tooLong.chopped(1));
    QTest::mouseClick(s.cmdRespond, Qt::LeftButton);
    const auto frame = peer.receiveFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->type, QByteArray("WHISPER"));
    EXPECT_EQ(frame->data.size(), 9999);
    EXPECT_TRUE(frame->data.endsWith(quoted.toLatin1()));
    EXPECT_EQ(G.StickyMessage[1].StatusText,
              "Response for this message was sent to " + QString(cellOf("Ann")));
}

TEST_F(StickyWindowTest, AHundredthMessageReplacesSlot99AndClosingStartsANewSeries)
{
    // Fills the table directly instead of sending 99 frames. Slot 98 holds "old 98", so receive()
    // below does not find its "old 99" in the newest slot too early.
    for (int i = 1; i <= 99; ++i) {
        G.StickyMessage[i].Text = QStringLiteral("00000000old %1").arg(i);
        G.StickyMessage[i].Sender = QString(cellOf("Ann"));
    }
    // With 98 counted, the next message takes slot 99, the last one.
    G.StickyCount = 98;
    frmStickyMessage& s = receive("STICKY1", "Ann", "00000000old 99");
    // Jumps to the last message without 98 clicks; the tick then redraws the window from it.
    s.CurrentSticky = 99;
    s.tmrUpdate.tick();
    EXPECT_EQ(s.lblStickyNum->text(), "Message 99 of 99");
    receive("STICKY1", "bob", "00000000the hundredth");
    ASSERT_TRUE(Pump::waitFor([] { return G.StickyMessage[99].Text.endsWith("hundredth"); }));
    // The count stays at 99 and the newest message overwrites the last slot, so a window standing
    // on 99 shows the new text at its next tick.
    EXPECT_EQ(G.StickyCount, 99);
    s.tmrUpdate.tick();
    EXPECT_EQ(s.txtInMessage->toPlainText(), "the hundredth");
    EXPECT_EQ(s.lblStickyNum->text(), "Message 99 of 99");

    QPointer<frmStickyMessage> old(&s);
    s.close();
    // The count falls to 0 during close(), before the object is deleted, so the next message goes
    // into slot 1 again.
    EXPECT_EQ(G.StickyCount, 0);
    Pump::events();
    EXPECT_TRUE(old.isNull());
    frmStickyMessage& fresh = receive("STICKY1", "Ann", "00000000again");
    EXPECT_EQ(fresh.lblStickyNum->text(), "Message 1 of 1");
    EXPECT_TRUE(fresh.lblMessage->text().isEmpty());
    EXPECT_EQ(fresh.txtInMessage->toPlainText(), "again");
}

TEST_F(StickyWindowTest, ShortOrUncolouredTextShowsEmptyOrBlack)
{
    // Four characters are fewer than the colour takes, so no text is left to show.
    frmStickyMessage& s = receive("STICKY1", "Ann", "0000");
    EXPECT_TRUE(s.txtInMessage->toPlainText().isEmpty());
    receive("STICKY1", "Ann", "abcdefghtext");
    s.tmrUpdate.tick();
    s.cmdForward->click();
    EXPECT_EQ(s.txtInMessage->toPlainText(), "text");
    // "abcdefgh" fills the place of the colour but is no number; it counts as 0, black, and is
    // still cut off the text.
    EXPECT_EQ(s.txtInMessage->palette().color(QPalette::Text), QColor(0, 0, 0));
}

// ---- The all-users report ----

TEST_F(MessagingWindowTest, ReportFromTheServerShowsOneLineAUserAndTheCount)
{
    // After two leading characters each user has five fields ended by "^": nickname, address,
    // version, channel, real name. Bob's real name is empty and still counts as a field. Carl's
    // record stops after the nickname, so he is neither listed nor counted.
    peer.sendFrame("SERVER", "R_USERLIST",
                   "xxAnn^10.0.0.1^5.01^Public^Ann Smith^Bob^10.0.0.2^5.01^Lobby^^Carl^");
    ASSERT_TRUE(Pump::waitFor([] { return Forms::find<frmUserList>() != nullptr; }));
    frmUserList& r = *Forms::find<frmUserList>();
    EXPECT_EQ(r.windowTitle(), "There are 2 users logged on to the server");
    const QStringList lines = r.txtUserList->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 3); // two lines, each ended by its line break
    // By the heading the columns before the version take 17 + 22 + 17 + 16 = 72 characters, which
    // leaves five for the version.
    EXPECT_EQ(lines[0].size(), 77);
    // The empty real name is padded to its full 22 blanks, so the channel stays in its column.
    EXPECT_TRUE(lines[1].startsWith("Bob              " + QString(22, ' ') + "Lobby"));
    EXPECT_EQ(r.lblUserList->text(),
              "Nickname         Real Name             Channel          IP Address      Version");
    // A later report leaves the open window as it is.
    peer.sendFrame("SERVER", "R_USERLIST", "xxOne^1^5^P^R^");
    // Waits on the stored report, since the open window does not change; only then does the title
    // check prove anything.
    ASSERT_TRUE(Pump::waitFor([] { return G.RUserListData.startsWith("xxOne"); }));
    EXPECT_EQ(r.windowTitle(), "There are 2 users logged on to the server");
    r.cmdExit->click();
    EXPECT_FALSE(Forms::find<frmUserList>());
}

// ---- The message board ----

TEST_F(MessagingWindowTest, MessageBoardShowsTheBoardExactlyAsReceived)
{
    // Holds tags, runs of blanks and blanks at a line's end: a box that read the text as HTML
    // would lose them.
    const QByteArray board =
        "Ann             03:04 pm  <b>lunch</b>\r\nBob             09:00 am    spaced  \r\n";
    peer.sendFrame("SERVER", "MSGBOARD", board);
    ASSERT_TRUE(Pump::waitFor([] { return Forms::find<frmMessageBoard>() != nullptr; }));
    frmMessageBoard& m = *Forms::find<frmMessageBoard>();
    EXPECT_EQ(m.txtMessageBoard->toPlainText(), QString(board).replace("\r\n", "\n"));
    EXPECT_EQ(m.windowTitle(), "Message Board");
}

// The received text stays as it came: Ctrl+Enter, which breaks the line in a box that takes
// text, types nothing into the read-only boxes.
TEST_F(StickyWindowTest, CtrlEnterTypesNothingIntoTheReceivedText)
{
    frmStickyMessage& s = receive("STICKY1", "Ann", "00000000as sent");
    QTest::keyClick(s.txtInMessage, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(s.txtInMessage->toPlainText(), "as sent");
    type(s.txtResponse, "reply");
    QTest::keyClick(s.txtResponse, Qt::Key_Return, Qt::ControlModifier);
    // The same key breaks the line in the response box, and the check below shows that it does not
    // press Respond as plain Enter does.
    EXPECT_EQ(s.txtResponse->toPlainText(), "reply\n");
    EXPECT_TRUE(nothingSentBeforeMarker(peer, w()));
}

TEST_F(MessagingWindowTest, CtrlEnterTypesNothingIntoTheMessageBoard)
{
    peer.sendFrame("SERVER", "MSGBOARD", "Ann             03:04 pm  lunch");
    ASSERT_TRUE(Pump::waitFor([] { return Forms::find<frmMessageBoard>() != nullptr; }));
    frmMessageBoard& m = *Forms::find<frmMessageBoard>();
    // At the end of the text a line break would show up as one more character.
    m.txtMessageBoard->moveCursor(QTextCursor::End);
    QTest::keyClick(m.txtMessageBoard, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(m.txtMessageBoard->toPlainText(), "Ann             03:04 pm  lunch");
}

// ---- The personal message ----

class EditMessageTest : public MessagingWindowTest
{
protected:
    frmEditMessage& open()
    {
        w().mnuEditMessage->trigger();
        frmEditMessage* d = Forms::find<frmEditMessage>();
        EXPECT_TRUE(d && d->isVisible());
        return *d;
    }
    void setText(frmEditMessage& d, const QString& text)
    {
        // The dialog opens with the current message in the box, so that is removed before typing.
        // With an empty text the box is simply left empty.
        d.cboMessage->lineEdit()->selectAll();
        d.cboMessage->lineEdit()->del();
        QTest::keyClicks(d.cboMessage->lineEdit(), text);
    }
};

TEST_F(EditMessageTest, ABoardPastOneRequestIsRefusedAndChangesNothing)
{
    Clock::setForTest(QDateTime(QDate(2026, 12, 15), QTime(15, 4)));
    G.AwayMessage = QStringLiteral("before");
    G.IsAway = false;
    frmEditMessage& d = open();
    // The time and its two blanks, "03:04 pm  ", come before the text.
    const QString tooLong(9999 - 10 + 1, 'x');
    // The time takes 10 characters and the text has 9990, together 10000. The text is set
    // directly, as that many key presses would be slow.
    d.cboMessage->lineEdit()->setText(tooLong);
    d.chkAway->click();
    QTest::mouseClick(d.cmdSetMessage, Qt::LeftButton);
    EXPECT_EQ(w().lblMessage->text(), "Line too long to send");
    EXPECT_TRUE(nothingSentBeforeMarker(peer, w())); // neither the board nor "AWAY"
    EXPECT_EQ(G.AwayMessage, "before");
    // The ticked Away box is not acted on either.
    EXPECT_FALSE(G.IsAway);
    // The refusal has to come before any of the Away steps, or label, menu and G.IsAway would
    // claim a state the server was never told of.
    EXPECT_TRUE(w().lblAway->isHidden());
    EXPECT_FALSE(w().mnuAway->isChecked());
    EXPECT_TRUE(G.UserMessage1.isEmpty());
    EXPECT_EQ(Forms::find<frmEditMessage>(), &d);
    EXPECT_EQ(d.cboMessage->currentText(), tooLong);

    // Now 10 + 9989 = 9999 fits. The Away box is still ticked from the first try, so "AWAY"
    // follows the board this time.
    d.cboMessage->lineEdit()->setText(tooLong.chopped(1));
    QTest::mouseClick(d.cmdSetMessage, Qt::LeftButton);
    const auto board = peer.receiveFrame();
    ASSERT_TRUE(board);
    EXPECT_EQ(board->type, QByteArray("BOARD"));
    EXPECT_EQ(board->data.size(), 9999);
    EXPECT_TRUE(board->data.startsWith("03:04 pm  x"));
    EXPECT_TRUE(sent("AWAY", "ON"));
    EXPECT_TRUE(G.IsAway);
}

TEST_F(EditMessageTest, OpensFromTheSettingsWithTheHistory)
{
    G.AwayMessage = QStringLiteral("gone fishing");
    G.UserMessage1 = QStringLiteral("one");
    G.UserMessage3 = QStringLiteral("three");
    G.EchoOnWhisper = true;
    G.IsAway = true;
    frmEditMessage& d = open();
    EXPECT_EQ(d.windowTitle(), "Edit Message Board Text");
    EXPECT_EQ(d.cboMessage->currentText(), "gone fishing");
    EXPECT_EQ(d.cboMessage->lineEdit()->selectedText(), "gone fishing");
    // All five places are listed, used or not, so an entry keeps its number: the empty second one
    // stays between "one" and "three".
    ASSERT_EQ(d.cboMessage->count(), 5);
    EXPECT_EQ(d.cboMessage->itemText(0), "one");
    EXPECT_EQ(d.cboMessage->itemText(1), "");
    EXPECT_EQ(d.cboMessage->itemText(2), "three");
    EXPECT_TRUE(d.chkOnWhisper->isChecked());
    EXPECT_FALSE(d.chkOnName->isChecked());
    EXPECT_TRUE(d.chkSilentMessage->isChecked());
    // The box does not take over G.IsAway. Pressing Set Message without ticking it ends the Away
    // state, as a later test shows.
    EXPECT_FALSE(d.chkAway->isChecked());
}

TEST_F(EditMessageTest, SetMessageWithAwaySendsTheBoardThenAwayOnAndRemembersIt)
{
    Clock::setForTest(QDateTime(QDate(2026, 12, 15), QTime(15, 4)));
    // A leftover name, to show that going away empties it.
    G.LastAutoReplyTo = QString(cellOf("Ann"));
    frmEditMessage& d = open();
    setText(d, "Out to lunch");
    d.chkAway->click();
    std::vector<int> waits;
    // Called when the pause between the board and "AWAY" begins; the interval is noted to show
    // that there is one wait of 100 ms.
    WaitHook::setOnWaitBegun([&] {
        waits.push_back(w().tmrWait.Interval());
        // The boxes were read at the click: a change now is not sent.
        d.chkAway->setChecked(false);
    });
    QPointer<frmEditMessage> dialog(&d);
    QTest::keyClick(d.cboMessage->lineEdit(), Qt::Key_Return); // Enter presses Set Message
    EXPECT_TRUE(sent("BOARD", "03:04 pm  Out to lunch"));
    EXPECT_TRUE(sent("AWAY", "ON"));
    // Exactly one entry: the send pauses once, between its two requests.
    EXPECT_EQ(waits, std::vector<int>{100});
    EXPECT_EQ(G.AwayMessage, "Out to lunch");
    EXPECT_TRUE(G.IsAway);
    EXPECT_TRUE(w().mnuAway->isChecked());
    EXPECT_FALSE(w().lblAway->isHidden());
    EXPECT_TRUE(G.LastAutoReplyTo.isEmpty());
    EXPECT_EQ(G.UserMessage1, "Out to lunch");
    // The dialog closes itself after sending, so it is reached only through the QPointer from here
    // on.
    EXPECT_TRUE(!dialog || dialog->isUnloading());
}

// Enter in the open history list picks the entry and closes the list; Set Message stays
// unpressed, so neither the board nor an end of the Away state goes out.
TEST_F(EditMessageTest, EnterInTheOpenHistoryPicksTheEntryAndSendsNothing)
{
    G.IsAway = true;
    G.UserMessage1 = QStringLiteral("one");
    G.UserMessage2 = QStringLiteral("two");
    frmEditMessage& d = open();
    d.cboMessage->showPopup();
    QAbstractItemView* list = d.cboMessage->view();
    ASSERT_TRUE(list->isVisible());
    // Starts on "one", so that Down moves to "two" and the picked entry differs from the first.
    list->setCurrentIndex(d.cboMessage->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);

    EXPECT_EQ(d.cboMessage->currentText(), "two");
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(Forms::find<frmEditMessage>(), &d);
    // Had Enter also reached Set Message, a board and "AWAY" with "OFF" would have gone out,
    // because G.IsAway is set and the Away box is unticked.
    EXPECT_TRUE(nothingSentBeforeMarker(peer, w()));
    EXPECT_TRUE(G.IsAway);
}

TEST_F(EditMessageTest, SilentMessageWithoutAwayEndsTheAwayState)
{
    G.IsAway = true;
    frmEditMessage& d = open();
    setText(d, "quiet");
    d.chkSilentMessage->click();
    d.cmdSetMessage->click();
    const auto board = peer.receiveFrame();
    ASSERT_TRUE(board);
    EXPECT_EQ(board->type, QByteArray("SILENTBOARD"));
    // The clock is not fixed in this test, so the 10 characters of the time and its two blanks are
    // skipped.
    EXPECT_EQ(board->data.mid(10), QByteArray("quiet"));
    // Sent because the user was away and the Away box is not ticked.
    EXPECT_TRUE(sent("AWAY", "OFF"));
    EXPECT_FALSE(G.IsAway);
    EXPECT_TRUE(w().lblAway->isHidden());
}

TEST_F(EditMessageTest, TheNicknameInTheTextIsRefused)
{
    G.NickNameBase = QStringLiteral("me");
    G.AwayMessage = QStringLiteral("before");
    frmEditMessage& d = open();
    // The nickname "me" is found as "ME" inside the sentence, so the test ignores case.
    setText(d, "call ME later");
    // The answer to the message box is set up before the click, because the box comes up during
    // it.
    script()
        .expectMsgBox("Your nickname can not be included in your message text  ")
        .title("Invalid Message Text");
    d.cmdSetMessage->click();
    EXPECT_EQ(script().last()->icon, Mb::Exclamation);
    EXPECT_TRUE(nothingSentBeforeMarker(peer, w()));
    // A refused text leaves the stored message and the dialog as they are, so the user can correct
    // it.
    EXPECT_EQ(G.AwayMessage, "before");
    EXPECT_EQ(Forms::find<frmEditMessage>(), &d);
}

TEST_F(EditMessageTest, WithNoNicknameYetTheNameTestIsSkipped)
{
    // Any text contains an empty string, so with no nickname the test would refuse whatever is
    // typed if it were not skipped.
    G.NickNameBase.clear();
    frmEditMessage& d = open();
    setText(d, "anything");
    d.cmdSetMessage->click();
    EXPECT_EQ(G.AwayMessage, "anything");
}

TEST_F(EditMessageTest, HistoryTakesOnlyNewNonBlankTexts)
{
    struct Case
    {
        const char* what;
        QString text;
        QStringList after;
    };
    // From the newest entry, UserMessage1, to the oldest, UserMessage5.
    const QStringList start{"a", "b", "c", "d", "e"};
    const Case cases[] = {
        {"a new text comes first, the oldest goes", "new", {"new", "a", "b", "c", "d"}},
        {"the same as entry 3", "c", start},
        {"the same in other case is new", "C", {"C", "a", "b", "c", "d"}},
        {"empty", "", start},
        {"blanks only", "   ", start},
    };
    for (const Case& c : cases) {
        // The slots are global and changed by the call, so each case fills them anew. For example
        // "new" moves a to d down one place and pushes "e" out, while "c" leaves all five alone
        // instead of moving to the front.
        G.UserMessage1 = start[0];
        G.UserMessage2 = start[1];
        G.UserMessage3 = start[2];
        G.UserMessage4 = start[3];
        G.UserMessage5 = start[4];
        frmEditMessage::rememberMessage(c.text);
        EXPECT_EQ(
            (QStringList{G.UserMessage1, G.UserMessage2, G.UserMessage3, G.UserMessage4, G.UserMessage5}),
            c.after)
            << c.what;
    }
}

TEST_F(EditMessageTest, EchoSwitchesFollowEveryChangeAndAllToggles)
{
    frmEditMessage& d = open();
    // The first press ticks all four boxes and the second unticks them; the echo settings follow
    // without Set Message.
    d.cmdAll->click();
    for (QCheckBox* b : {d.chkOnWhisper, d.chkOnName, d.chkSilentMessage, d.chkAway})
        EXPECT_TRUE(b->isChecked());
    EXPECT_TRUE(G.EchoOnWhisper);
    EXPECT_TRUE(G.EchoOnName);
    d.cmdAll->click();
    for (QCheckBox* b : {d.chkOnWhisper, d.chkOnName, d.chkSilentMessage, d.chkAway})
        EXPECT_FALSE(b->isChecked());
    EXPECT_FALSE(G.EchoOnWhisper);
    d.chkOnName->click();
    d.chkAway->click();
    d.chkSilentMessage->click();
    d.cmdClearMessage->click();
    EXPECT_TRUE(d.cboMessage->currentText().isEmpty());
    EXPECT_FALSE(d.chkOnName->isChecked());
    EXPECT_FALSE(d.chkAway->isChecked());
    // Clear empties the text and unticks the other boxes but leaves the silent one.
    EXPECT_TRUE(d.chkSilentMessage->isChecked());
    // Unticked by the button and not by a click on the box, and the setting still follows.
    EXPECT_FALSE(G.EchoOnName);
    // Cancel sends nothing and undoes nothing.
    d.chkOnWhisper->click();
    d.cmdCancel->click();
    // The echo setting was stored at the click, so Cancel does not bring the old value back.
    EXPECT_TRUE(G.EchoOnWhisper);
    EXPECT_TRUE(nothingSentBeforeMarker(peer, w()));
}

TEST_F(EditMessageTest, EmptyTextSendsTheTimeAloneAndLeavesTheHistory)
{
    Clock::setForTest(QDateTime(QDate(2026, 12, 15), QTime(9, 5)));
    G.UserMessage1 = QStringLiteral("kept");
    G.AwayMessage = QStringLiteral("old");
    frmEditMessage& d = open();
    setText(d, "");
    d.cmdSetMessage->click();
    EXPECT_TRUE(sent("BOARD", "09:05 am  "));
    // An empty text is a valid message: it replaces the old one, while the history skips it.
    EXPECT_TRUE(G.AwayMessage.isEmpty());
    EXPECT_EQ(G.UserMessage1, "kept");
}

} // namespace

namespace {

// Every caption fits its control: no check box, option, button or one-line label is cut.
template <class F> void expectCaptionsFit(F& window)
{
    for (QWidget* c : window.template findChildren<QWidget*>()) {
        auto* label = qobject_cast<QLabel*>(c);
        // Check boxes and options are buttons too. Labels that wrap are left out, as their text
        // may take several lines.
        const bool caption = qobject_cast<QAbstractButton*>(c) || (label && !label->wordWrap());
        // isHidden() is true only for a control hidden itself, so controls of a window that is not
        // shown yet are still measured.
        if (!caption || c->isHidden()) continue;
        // A push button's hint has a style minimum; its caption is what must fit.
        const auto* push = qobject_cast<QPushButton*>(c);
        // The "&" marks the shortcut letter and is not drawn, so it is not measured; 8 pixels are
        // added for the button's edges.
        const int needed = push ? push->fontMetrics().horizontalAdvance(push->text().remove('&')) + 8
                                : c->sizeHint().width();
        EXPECT_LE(needed, c->width())
            << window.objectName().toStdString() << " " << c->objectName().toStdString();
    }
}

TEST_F(EditMessageTest, EveryCaptionFitsAndTheToolbarButtonOpensTheDialog)
{
    // Finds the button by its key, so the test does not depend on its place in the toolbar.
    for (int n = 1; n <= 24; ++n)
        if (w().Toolbar1ButtonKey(n) == QLatin1String("EDITMESSAGE"))
            w().Toolbar1_ButtonClick(w().Toolbar1Button(n));
    ASSERT_TRUE(Forms::find<frmEditMessage>());
    expectCaptionsFit(*Forms::find<frmEditMessage>());
    // The windows below are made without an answer from the server, so the list data is put in
    // place by hand first.
    G.UserListData = QString(cellOf("Ann"));
    expectCaptionsFit(Forms::get<frmBroadcast>());
    expectCaptionsFit(Forms::get<frmBroadChannel>());
    expectCaptionsFit(Forms::get<frmStickyMessage>());
    expectCaptionsFit(Forms::get<frmUserList>());
}

} // namespace
