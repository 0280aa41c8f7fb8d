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
    EXPECT_EQ(c.lstChannels->item(0)->text(), QString(cellOf("lobby")));
    EXPECT_EQ(c.lblUserList->text(), "Broadcast to Nobody");
    tick(c.lstChannels, "Zed");
    tick(c.lstChannels, "lobby");
    EXPECT_EQ(c.lblUserList->text(), "Broadcast to lobby, Zed");
    EXPECT_EQ(c.SelectedLength, 32);
    // Ticking sends nothing.
    EXPECT_TRUE(nothingSentBeforeMarker(peer, w()));
    type(c.txtSend, "hello");
    QTest::keyClick(c.txtSend, Qt::Key_Return, Qt::ControlModifier);
    type(c.txtSend, "all");
    QTest::mouseClick(c.cmdSend, Qt::LeftButton);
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
    EXPECT_EQ(c.txtSend->toPlainText(), "hello");
    // One channel: 0016, and the window closes when the setting asks.
    c.chkCloseWindow->click();
    EXPECT_TRUE(G.CloseMessageWindow);
    tick(c.lstChannels, "Public");
    QPointer<frmBroadChannel> window(&c);
    c.cmdSend->click();
    EXPECT_TRUE(sent("BROADCHANNEL", "0016" + cellOf("Public") + "hello"));
    EXPECT_TRUE(!window || window->isUnloading());
}

TEST_F(MessagingWindowTest, ASecondChannelListLeavesTheOpenWindowAsItIs)
{
    frmBroadChannel& c = openChannels(kChannels);
    tick(c.lstChannels, "Zed");
    type(c.txtSend, "kept");
    peer.sendFrame("SERVER", "CHANNELLIST", cellOf("Other"));
    ASSERT_TRUE(Pump::waitFor([] { return G.UserListData == QString(cellOf("Other")); }));
    EXPECT_EQ(Forms::find<frmBroadChannel>(), &c);
    EXPECT_EQ(c.lstChannels->count(), 3);
    EXPECT_EQ(c.txtSend->toPlainText(), "kept");
    EXPECT_EQ(c.tickedChannels(), QStringList{QString(cellOf("Zed"))});
}

// ---- Sticky messages ----

class StickyWindowTest : public MessagingWindowTest
{
protected:
    // Sends a sticky message and waits until the newest slot holds it, also when the table is
    // full and the count cannot grow.
    frmStickyMessage& receive(const QByteArray& type, const char* from, const QByteArray& data)
    {
        const QString sender = QString::fromLatin1(cellOf(from));
        const QString text = QString::fromLatin1(data);
        auto stored = [&] {
            const int n = G.StickyCount;
            return n >= 1 && n < int(G.StickyMessage.size()) && G.StickyMessage[n].Sender == sender &&
                   G.StickyMessage[n].Text == text;
        };
        EXPECT_FALSE(stored()) << "the newest slot holds this message before it is sent";
        peer.sendFrame(type, cellOf(from), data);
        EXPECT_TRUE(Pump::waitFor(stored));
        Pump::events();
        return *Forms::find<frmStickyMessage>();
    }
};

TEST_F(StickyWindowTest, FirstMessageOpensTheWindowOnMessageOneOfOne)
{
    Clock::setForTest(QDateTime(QDate(2026, 12, 15), QTime(15, 4, 5)));
    frmStickyMessage& s = receive("STICKY1", "Ann", "00000255first\r\nline");
    EXPECT_EQ(s.lblStickyNum->text(), "Message 1 of 1");
    EXPECT_EQ(s.windowTitle(), "Message from Ann at 03:04:05 pm");
    EXPECT_EQ(s.txtInMessage->toPlainText(), "first\nline");
    EXPECT_EQ(s.txtInMessage->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_FALSE(s.cmdBackward->isEnabled());
    EXPECT_FALSE(s.cmdForward->isEnabled());
    EXPECT_FALSE(s.cmdRespond->isEnabled());
    EXPECT_FALSE(WindowHelpers::isOnTop(&s));
    EXPECT_TRUE(s.tmrUpdate.Enabled());
    EXPECT_EQ(s.tmrUpdate.Interval(), 5000);
}

TEST_F(StickyWindowTest, LaterMessagesShowAtTheUpdateTickAndPagingFollowsOnTop)
{
    frmStickyMessage& s = receive("STICKY1", "Ann", "00000000first");
    receive("STICKY2", "bob", "00000000second");
    EXPECT_EQ(s.lblStickyNum->text(), "Message 1 of 1");
    s.tmrUpdate.tick();
    EXPECT_EQ(s.lblStickyNum->text(), "Message 1 of 2");
    EXPECT_TRUE(s.cmdForward->isEnabled());
    EXPECT_EQ(s.txtInMessage->toPlainText(), "first");

    type(s.txtResponse, "draft");
    QTest::mouseClick(s.cmdForward, Qt::LeftButton);
    EXPECT_EQ(s.lblStickyNum->text(), "Message 2 of 2");
    EXPECT_EQ(s.txtInMessage->toPlainText(), "second");
    EXPECT_TRUE(s.txtResponse->toPlainText().isEmpty());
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
    G.ChatTextColor[1] = QStringLiteral("00000255");
    frmStickyMessage& s = receive("STICKY1", "Ann", "00000000first");
    receive("STICKY1", "bob", "00000000second");
    s.tmrUpdate.tick();
    peer.clear();

    type(s.txtResponse, "ok");
    QTest::keyClick(s.txtResponse, Qt::Key_Return, Qt::ControlModifier);
    type(s.txtResponse, "bye");
    QTest::keyClick(s.txtResponse, Qt::Key_Return); // Enter presses Respond
    EXPECT_TRUE(sent("WHISPER", cellOf("Ann") + "00000255ok\r\nbye\r\n ==> Response to message: first"));
    EXPECT_EQ(s.lblMessage->text(), "Your response was sent to " + QString(cellOf("Ann")));
    EXPECT_EQ(s.txtResponse->toPlainText(), "ok\nbye");
    EXPECT_TRUE(s.cmdRespond->isEnabled());
    EXPECT_TRUE(s.tmrClear.Enabled());
    EXPECT_EQ(s.tmrClear.Interval(), 3000);
    s.tmrClear.tick();
    EXPECT_TRUE(s.lblMessage->text().isEmpty());
    EXPECT_FALSE(s.tmrClear.Enabled());

    s.cmdForward->click();
    EXPECT_TRUE(s.lblMessage->text().isEmpty());
    s.cmdIgnore->click();
    EXPECT_TRUE(
        sent("WHISPER", cellOf("bob") + "00000255YOUR MESSAGE HAS BEEN IGNORED.  Message was: second"));
    EXPECT_EQ(s.lblMessage->text(), "You have ignored this message");
    s.cmdBackward->click();
    EXPECT_EQ(s.lblMessage->text(), "Response for this message was sent to " + QString(cellOf("Ann")));
    s.cmdForward->click();
    EXPECT_EQ(s.lblMessage->text(), "You have ignored this message");
}

TEST_F(StickyWindowTest, AHundredthMessageReplacesSlot99AndClosingStartsANewSeries)
{
    for (int i = 1; i <= 99; ++i) {
        G.StickyMessage[i].Text = QStringLiteral("00000000old %1").arg(i);
        G.StickyMessage[i].Sender = QString(cellOf("Ann"));
    }
    G.StickyCount = 98;
    frmStickyMessage& s = receive("STICKY1", "Ann", "00000000old 99");
    s.CurrentSticky = 99;
    s.tmrUpdate.tick();
    EXPECT_EQ(s.lblStickyNum->text(), "Message 99 of 99");
    receive("STICKY1", "bob", "00000000the hundredth");
    ASSERT_TRUE(Pump::waitFor([] { return G.StickyMessage[99].Text.endsWith("hundredth"); }));
    EXPECT_EQ(G.StickyCount, 99);
    s.tmrUpdate.tick();
    EXPECT_EQ(s.txtInMessage->toPlainText(), "the hundredth");
    EXPECT_EQ(s.lblStickyNum->text(), "Message 99 of 99");

    QPointer<frmStickyMessage> old(&s);
    s.close();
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
    frmStickyMessage& s = receive("STICKY1", "Ann", "0000");
    EXPECT_TRUE(s.txtInMessage->toPlainText().isEmpty());
    receive("STICKY1", "Ann", "abcdefghtext");
    s.tmrUpdate.tick();
    s.cmdForward->click();
    EXPECT_EQ(s.txtInMessage->toPlainText(), "text");
    EXPECT_EQ(s.txtInMessage->palette().color(QPalette::Text), QColor(0, 0, 0));
}

// ---- The all-users report ----

TEST_F(MessagingWindowTest, ReportFromTheServerShowsOneLineAUserAndTheCount)
{
    peer.sendFrame("SERVER", "R_USERLIST",
                   "xxAnn^10.0.0.1^5.01^Public^Ann Smith^Bob^10.0.0.2^5.01^Lobby^^Carl^");
    ASSERT_TRUE(Pump::waitFor([] { return Forms::find<frmUserList>() != nullptr; }));
    frmUserList& r = *Forms::find<frmUserList>();
    EXPECT_EQ(r.windowTitle(), "There are 2 users logged on to the server");
    const QStringList lines = r.txtUserList->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 3); // two lines, each ended by its line break
    EXPECT_EQ(lines[0].size(), 77);
    EXPECT_TRUE(lines[1].startsWith("Bob              " + QString(22, ' ') + "Lobby"));
    EXPECT_EQ(r.lblUserList->text(),
              "Nickname         Real Name             Channel          IP Address      Version");
    // A later report leaves the open window as it is.
    peer.sendFrame("SERVER", "R_USERLIST", "xxOne^1^5^P^R^");
    ASSERT_TRUE(Pump::waitFor([] { return G.RUserListData.startsWith("xxOne"); }));
    EXPECT_EQ(r.windowTitle(), "There are 2 users logged on to the server");
    r.cmdExit->click();
    EXPECT_FALSE(Forms::find<frmUserList>());
}

// ---- The message board ----

TEST_F(MessagingWindowTest, MessageBoardShowsTheBoardExactlyAsReceived)
{
    const QByteArray board =
        "Ann             03:04 pm  <b>lunch</b>\r\nBob             09:00 am    spaced  \r\n";
    peer.sendFrame("SERVER", "MSGBOARD", board);
    ASSERT_TRUE(Pump::waitFor([] { return Forms::find<frmMessageBoard>() != nullptr; }));
    frmMessageBoard& m = *Forms::find<frmMessageBoard>();
    EXPECT_EQ(m.txtMessageBoard->toPlainText(), QString(board).replace("\r\n", "\n"));
    EXPECT_EQ(m.windowTitle(), "Message Board");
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
        d.cboMessage->lineEdit()->selectAll();
        d.cboMessage->lineEdit()->del();
        QTest::keyClicks(d.cboMessage->lineEdit(), text);
    }
};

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
    ASSERT_EQ(d.cboMessage->count(), 5);
    EXPECT_EQ(d.cboMessage->itemText(0), "one");
    EXPECT_EQ(d.cboMessage->itemText(1), "");
    EXPECT_EQ(d.cboMessage->itemText(2), "three");
    EXPECT_TRUE(d.chkOnWhisper->isChecked());
    EXPECT_FALSE(d.chkOnName->isChecked());
    EXPECT_TRUE(d.chkSilentMessage->isChecked());
    EXPECT_FALSE(d.chkAway->isChecked());
}

TEST_F(EditMessageTest, SetMessageWithAwaySendsTheBoardThenAwayOnAndRemembersIt)
{
    Clock::setForTest(QDateTime(QDate(2026, 12, 15), QTime(15, 4)));
    G.LastAutoReplyTo = QString(cellOf("Ann"));
    frmEditMessage& d = open();
    setText(d, "Out to lunch");
    d.chkAway->click();
    std::vector<int> waits;
    WaitHook::setOnWaitBegun([&] {
        waits.push_back(w().tmrWait.Interval());
        // The boxes were read at the click: a change now is not sent.
        d.chkAway->setChecked(false);
    });
    QPointer<frmEditMessage> dialog(&d);
    QTest::keyClick(d.cboMessage->lineEdit(), Qt::Key_Return); // Enter presses Set Message
    EXPECT_TRUE(sent("BOARD", "03:04 pm  Out to lunch"));
    EXPECT_TRUE(sent("AWAY", "ON"));
    EXPECT_EQ(waits, std::vector<int>{100});
    EXPECT_EQ(G.AwayMessage, "Out to lunch");
    EXPECT_TRUE(G.IsAway);
    EXPECT_TRUE(w().mnuAway->isChecked());
    EXPECT_FALSE(w().lblAway->isHidden());
    EXPECT_TRUE(G.LastAutoReplyTo.isEmpty());
    EXPECT_EQ(G.UserMessage1, "Out to lunch");
    EXPECT_TRUE(!dialog || dialog->isUnloading());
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
    EXPECT_EQ(board->data.mid(10), QByteArray("quiet"));
    EXPECT_TRUE(sent("AWAY", "OFF"));
    EXPECT_FALSE(G.IsAway);
    EXPECT_TRUE(w().lblAway->isHidden());
}

TEST_F(EditMessageTest, TheNicknameInTheTextIsRefused)
{
    G.NickNameBase = QStringLiteral("me");
    G.AwayMessage = QStringLiteral("before");
    frmEditMessage& d = open();
    setText(d, "call ME later");
    script()
        .expectMsgBox("Your nickname can not be included in your message text  ")
        .title("Invalid Message Text");
    d.cmdSetMessage->click();
    EXPECT_EQ(script().last()->icon, Mb::Exclamation);
    EXPECT_TRUE(nothingSentBeforeMarker(peer, w()));
    EXPECT_EQ(G.AwayMessage, "before");
    EXPECT_EQ(Forms::find<frmEditMessage>(), &d);
}

TEST_F(EditMessageTest, WithNoNicknameYetTheNameTestIsSkipped)
{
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
    const QStringList start{"a", "b", "c", "d", "e"};
    const Case cases[] = {
        {"a new text comes first, the oldest goes", "new", {"new", "a", "b", "c", "d"}},
        {"the same as entry 3", "c", start},
        {"the same in other case is new", "C", {"C", "a", "b", "c", "d"}},
        {"empty", "", start},
        {"blanks only", "   ", start},
    };
    for (const Case& c : cases) {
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
    EXPECT_TRUE(d.chkSilentMessage->isChecked());
    EXPECT_FALSE(G.EchoOnName);
    // Cancel sends nothing and undoes nothing.
    d.chkOnWhisper->click();
    d.cmdCancel->click();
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
        const bool caption = qobject_cast<QAbstractButton*>(c) || (label && !label->wordWrap());
        if (!caption || c->isHidden()) continue;
        // A push button's hint has a style minimum; its caption is what must fit.
        const auto* push = qobject_cast<QPushButton*>(c);
        const int needed = push ? push->fontMetrics().horizontalAdvance(push->text().remove('&')) + 8
                                : c->sizeHint().width();
        EXPECT_LE(needed, c->width())
            << window.objectName().toStdString() << " " << c->objectName().toStdString();
    }
}

TEST_F(EditMessageTest, EveryCaptionFitsAndTheToolbarButtonOpensTheDialog)
{
    for (int n = 1; n <= 24; ++n)
        if (w().Toolbar1ButtonKey(n) == QLatin1String("EDITMESSAGE"))
            w().Toolbar1_ButtonClick(w().Toolbar1Button(n));
    ASSERT_TRUE(Forms::find<frmEditMessage>());
    expectCaptionsFit(*Forms::find<frmEditMessage>());
    G.UserListData = QString(cellOf("Ann"));
    expectCaptionsFit(Forms::get<frmBroadcast>());
    expectCaptionsFit(Forms::get<frmBroadChannel>());
    expectCaptionsFit(Forms::get<frmStickyMessage>());
    expectCaptionsFit(Forms::get<frmUserList>());
}

} // namespace
