// The server's channel answers and the shared requests, with real datagrams between
// the main window and a scripted server peer.

#include "handlers/ServerCommands.h"
#include "dialogs/ChannelTestSupport.h"
#include "dialogs/frmMessageBoard.h"
#include "platform/RichTextBox.h"
#include "window/ImageList1.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using ChannelCommandsTest = ChannelClientTest;

// Shows that the lock answers act in two ways: the tab flags follow the channel named in the data,
// while button, status panel and lockString follow the kind of answer alone.
TEST_F(ChannelCommandsTest, LockedAndUnlockedMarkEveryTabShowingTheChannel)
{
    frmClient& w = loadAimedAtPeer();
    // Tabs 1 and 3 differ only in case and must both be marked. Tab 2, with another channel, is
    // the selected one, so marking by selection would fail.
    w.setTabCaption(1, QStringLiteral("Lobby"));
    w.setTabCaption(2, QStringLiteral("Other"));
    w.setTabCaption(3, QStringLiteral("lobby"));
    w.selectTab(2);

    // The blanks around the name and its capitals are ignored when it is compared with the
    // captions.
    answer("LOCKED", " LOBBY ");
    ASSERT_TRUE(Pump::waitFor([&] { return G.TabLocked[1]; }));
    // Index 0 belongs to no tab and is skipped, which leaves six flags for tabs 1 to 6.
    EXPECT_EQ(std::vector<bool>(G.TabLocked.begin() + 1, G.TabLocked.end()),
              std::vector<bool>({true, false, true, false, false, false}));
    // The button and the status panel change whatever tab is selected.
    EXPECT_EQ(w.Toolbar1ButtonImage(24), ImageList1::UnlockPicture);
    EXPECT_EQ(w.Toolbar1ButtonToolTip(24), QStringLiteral("Unlock the channel"));
    EXPECT_EQ(w.lockString, QStringLiteral("Locked"));
    EXPECT_EQ(w.panelText(2), QStringLiteral("Locked"));

    answer("UNLOCKED", "Nowhere");
    // No tab flag changes for an unknown channel, so the emptied lockString is the sign that the
    // answer has been handled.
    ASSERT_TRUE(Pump::waitFor([&] { return w.lockString.isEmpty(); }));
    EXPECT_EQ(w.Toolbar1ButtonImage(24), ImageList1::LockPicture);
    EXPECT_EQ(w.Toolbar1ButtonToolTip(24), QStringLiteral("Lock the channel"));
    EXPECT_EQ(w.panelText(2), QString());
    EXPECT_TRUE(G.TabLocked[1] && G.TabLocked[3]); // no tab shows "Nowhere"

    answer("UNLOCKED", "Lobby");
    ASSERT_TRUE(Pump::waitFor([&] { return !G.TabLocked[1]; }));
    EXPECT_FALSE(G.TabLocked[3]);
}

TEST_F(ChannelCommandsTest, ChannelNamesTheSelectedTabAndEnablesTheInputLine)
{
    frmClient& w = loadAimedAtPeer();
    // Needed for the input line to be enabled by the answer; the next test shows that without a
    // connection it stays disabled.
    w.Set_Connected_State();
    G.ChatBackColor[2] = QStringLiteral("255"); // red
    w.selectTab(2);                             // a tab without a channel
    // 13 gives the busy pointer, which the channel answer has to end.
    w.Set_Mouse_Pointer(13);
    answer("CHANNEL", " Lobby ");
    ASSERT_TRUE(Pump::waitFor([&] { return w.tabCaption(2) == QLatin1String("Lobby"); }));
    // The global keeps the name as sent, blanks included, while the tab's caption is trimmed. Code
    // comparing the two has to allow for that.
    EXPECT_EQ(G.CurrentChannel, QStringLiteral(" Lobby "));
    EXPECT_TRUE(w.txtSend->isEnabled());
    EXPECT_EQ(w.txtSend->palette().color(QPalette::Base), QColor(255, 0, 0));
    EXPECT_NE(w.cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(w.tabCaption(1), QStringLiteral("(none)"));
}

TEST_F(ChannelCommandsTest, LateChannelAnswerWhileNotConnectedNamesTheTabButTakesNoTyping)
{
    frmClient& w = loadAimedAtPeer();
    w.Set_Connected_State();
    w.selectTab(2);
    // Must come after the connected state, so that the input line is switched off again before the
    // late answer arrives.
    w.Set_Disconnected_State(); // as "DOWN" or "KICKED" leave it
    ASSERT_FALSE(w.txtSend->isEnabled());
    answer("CHANNEL", "Lobby");
    // The new caption proves that the answer was handled; without this wait the disabled input
    // line below would prove nothing.
    ASSERT_TRUE(Pump::waitFor([&] { return w.tabCaption(2) == QLatin1String("Lobby"); }));
    EXPECT_EQ(G.CurrentChannel, QStringLiteral("Lobby"));
    EXPECT_FALSE(w.txtSend->isEnabled());
}

TEST_F(ChannelCommandsTest, WrongPasswordWarnsAndEndsTheBusyPointer)
{
    frmClient& w = loadAimedAtPeer();
    w.setTabCaption(1, QStringLiteral("Lobby"));
    w.Set_Mouse_Pointer(13);
    bool boxShown = false;
    // Has to be set up before the answer is sent, because the box opens while that answer is being
    // handled.
    script()
        .expectMsgBox(QStringLiteral("Incorrect password for channel  "))
        .title("Wrong Password")
        .during([&] {
            boxShown = true;
            // The pointer stays busy for as long as the box is open and changes only once it has
            // been closed.
            EXPECT_EQ(w.cursor().shape(), Qt::BusyCursor);
        });
    answer("PASSWORD", "");
    ASSERT_TRUE(Pump::waitFor([&] { return boxShown; }));
    // boxShown is set while the box is still up, so the events are run once more to let the
    // handler finish before the pointer is checked.
    Pump::events();
    EXPECT_EQ(script().records(PromptKind::MsgBox).at(0).icon, Mb::Exclamation);
    EXPECT_NE(w.cursor().shape(), Qt::BusyCursor);
    // A refused password leaves the tab with the channel it had.
    EXPECT_EQ(w.tabCaption(1), QStringLiteral("Lobby"));
}

TEST_F(ChannelCommandsTest, MessageBoardOpensTheViewerWhichKeepsItsBoardUntilReopened)
{
    loadAimedAtPeer();
    answer("MSGBOARD", "10:00 am  Ann: back soon\r\n11:00 am  <b>Bob</b>");
    ASSERT_TRUE(Pump::waitFor([] { return Forms::isLoaded<frmMessageBoard>(); }));
    frmMessageBoard& board = *Forms::find<frmMessageBoard>();
    EXPECT_TRUE(board.isVisible());
    EXPECT_FALSE(board.isModal());
    // The viewer shows the text as plain text: the tags stay visible as typed, and each CR LF pair
    // comes back as one line break.
    EXPECT_EQ(board.txtMessageBoard->toPlainText(),
              QStringLiteral("10:00 am  Ann: back soon\n11:00 am  <b>Bob</b>"));

    answer("MSGBOARD", "newer");
    // Waits on the global, since the open viewer gives no sign: new data is stored there but does
    // not replace the text on show.
    ASSERT_TRUE(Pump::waitFor([] { return G.MessageBoardData == QLatin1String("newer"); }));
    EXPECT_TRUE(board.txtMessageBoard->toPlainText().startsWith(QStringLiteral("10:00 am")));
}

// ---- Requests shared by the dialogs and the toolbar ----

TEST_F(ChannelCommandsTest, PageUserSendsANameCellAndSkipsBlankNames)
{
    frmClient& w = loadAimedAtPeer();
    // A name of blanks and an empty one are both refused before anything is sent, and no "Your
    // page was sent" line appears.
    w.Page_User(QStringLiteral("   "), QStringLiteral("hello"));
    w.Page_User(QString(), QStringLiteral("hello"));
    EXPECT_TRUE(nothingSent());
    EXPECT_FALSE(w.txtMessages[1]->toPlainText().contains(QStringLiteral("Your page was sent")));

    // Twenty letters are cut to the 16 of a name cell, a to p, and the message follows directly
    // with no separator. The line in the pane names the user as cut, not as typed.
    w.Page_User(QStringLiteral("abcdefghijklmnopqrst"), QStringLiteral("hi there"));
    EXPECT_TRUE(expectRequest("PAGE", "abcdefghijklmnophi there"));
    EXPECT_TRUE(
        w.txtMessages[1]->toPlainText().contains(QStringLiteral("Your page was sent to abcdefghijklmnop")));
}

TEST_F(ChannelCommandsTest, JoinRefreshAndMessageBoardRequests)
{
    frmClient& w = loadAimedAtPeer();
    // An empty password goes out as the word NONE behind the name cell.
    G.NewChannelPassword.clear();
    w.Join_From_List(QStringLiteral("Lobby"));
    EXPECT_TRUE(expectRequest("CREATE", "Lobby           NONE"));
    // The name is kept padded to 16 characters, "Lobby" with 11 blanks, just as it was sent.
    EXPECT_EQ(G.NewChannelName, QStringLiteral("Lobby           "));

    // The selected tab decides the request's name: tab 1 sends CREATE, tab 3 sends CREATE3.
    w.selectTab(3);
    G.NewChannelPassword = QStringLiteral("pw");
    // Cut after 16 characters, "A channel name t", with the password "pw" directly behind it.
    w.Join_From_List(QStringLiteral("A channel name too long"));
    EXPECT_TRUE(expectRequest("CREATE3", "A channel name tpw"));

    // Unlike the join request, this name is neither padded nor trimmed.
    w.Refresh_Channel_frmChannels(QStringLiteral(" as given "));
    EXPECT_TRUE(expectRequest("REFRESH", " as given "));
    // The second argument picks the request, BOARD for true and SILENTBOARD for false; the text is
    // the same in both.
    w.Set_Message_Board(QStringLiteral("10:00 am  back"), true);
    EXPECT_TRUE(expectRequest("BOARD", "10:00 am  back"));
    w.Set_Message_Board(QStringLiteral("10:00 am  back"), false);
    EXPECT_TRUE(expectRequest("SILENTBOARD", "10:00 am  back"));
}

TEST_F(ChannelCommandsTest, ReplyToWhisperTicksTheReplyUserOrAsksForAllUsers)
{
    frmClient& w = loadAimedAtPeer();
    // With nobody to reply to, the call only sets the label and sends no request.
    G.ReplyToUser.clear();
    w.Reply_To_Whisper();
    EXPECT_EQ(w.lblMessage->text(), QStringLiteral("No user was found to reply to"));
    EXPECT_TRUE(nothingSent());

    // The selected tab's users, Carol ticked before.
    for (const char* name : {"Bob             ", "Carol           "}) {
        auto* item = new QListWidgetItem(QString::fromLatin1(name));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        w.lstUsers[1]->addItem(item);
    }
    // Carol is ticked beforehand so the test can see that a reply clears other ticks; otherwise
    // the whisper would go to her as well.
    w.lstUsers[1]->item(1)->setCheckState(Qt::Checked);
    server.clear();

    // Padded to 16 characters like the list's entries, so that the two texts are equal.
    G.ReplyToUser = QStringLiteral("Bob             ");
    w.Reply_To_Whisper();
    EXPECT_EQ(w.lstUsers[1]->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(w.lstUsers[1]->item(1)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(w.chkWhisper->isChecked());
    EXPECT_EQ(w.lblMessage->text(), QStringLiteral("Whisper set to reply to Bob             "));
    EXPECT_FALSE(G.BroadcastPreselect);

    server.clear();
    // Dave is not in the tab's list, so there is nothing to tick: BroadcastPreselect is set and
    // the users are asked for instead.
    G.ReplyToUser = QStringLiteral("Dave            ");
    w.Reply_To_Whisper();
    EXPECT_TRUE(G.BroadcastPreselect);
    // Takes frames until none comes for 300 ms and keeps the last, so requests sent before
    // GETUSERS do not matter. If none came at all, the result is empty and the ASSERT below stops
    // the test before it is read.
    const auto last = [&] {
        std::optional<DatagramFrame::Fields> f, next;
        while ((next = server.receiveFrame(300)))
            f = next;
        return f;
    }();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->type, "GETUSERS");
    EXPECT_EQ(last->data, " ");
}

TEST_F(ChannelCommandsTest, HomeChannelLeavesTabsTwoToSixAndRejoinsTheStartChannelOnTabOne)
{
    frmClient& w = loadAimedAtPeer();
    w.selectTab(4);
    w.setTabCaption(4, QStringLiteral("Games"));
    // Tab 4 gets a channel, a password and an entry in both of its lists, so that each thing
    // cleared on leaving can be seen to go.
    G.FourthChannel = QStringLiteral("Games");
    G.FourthChannelPw = QStringLiteral("pw");
    w.lstUsers[4]->addItem(QStringLiteral("Bob             "));
    w.lstWhisper[4]->addItem(QStringLiteral("Bob             "));
    // From a tab other than the first, this tells the server which channel was left, empties the
    // tab and selects tab 1. The next calls therefore take the path for tab 1.
    w.Go_Home_Channel();
    EXPECT_TRUE(expectRequest("GONEHOME", "Games"));
    EXPECT_EQ(w.tabCaption(4), QStringLiteral("(none)"));
    EXPECT_EQ(w.lstUsers[4]->count(), 0);
    EXPECT_EQ(w.lstWhisper[4]->count(), 0);
    EXPECT_TRUE(G.FourthChannel.isEmpty() && G.FourthChannelPw.isEmpty());
    EXPECT_EQ(w.selectedTab(), 1);

    // Tab 1: the start channel again, its user list kept. The unpadded default still
    // goes out as a name cell.
    w.lstUsers[1]->addItem(QStringLiteral("Bob             "));
    G.StartChannelLogin = QStringLiteral("Public");
    G.StartChannelPswd.clear();
    w.Go_Home_Channel();
    EXPECT_TRUE(expectRequest("CREATE", "Public          NONE"));
    EXPECT_EQ(w.lstUsers[1]->count(), 1);

    // The login text holds the name in its first 16 characters and the password after them. The
    // request must carry the password once, not both this copy and the one in StartChannelPswd.
    G.StartChannelLogin = QStringLiteral("Lobby           secret");
    G.StartChannelPswd = QStringLiteral("secret");
    w.Go_Home_Channel();
    EXPECT_TRUE(expectRequest("CREATE", "Lobby           secret"));

    // StartChannelPswd still holds "secret" from the step before, so it is the blank name alone
    // that stops the request and brings up the hint.
    G.StartChannelLogin = QStringLiteral("    ");
    w.Go_Home_Channel();
    EXPECT_EQ(w.lblMessage->text(), QStringLiteral("Home channel must be preset on the CONNECT window"));
    EXPECT_TRUE(nothingSent());
}

} // namespace
