// The chat tabs through the window's own events: the tab switch with what each tab keeps,
// the user-list ticks and whisper targets, the Whisper and Broadcast boxes, the user menu,
// the panes' links, and the keys typed outside the input line.

#include "window/ChatTabs.h"

#include "connection/DatagramFrame.h"
#include "connection/ServerLink.h"
#include "platform/RichTextBox.h"
#include "platform/WinColor.h"
#include "window/ChatRenderer.h"
#include "window/ImageList1.h"
#include "window/PeerConnectedWindow.h"
#include "window/frmOnTop.h"

#include <QAction>
#include <QTextDocument>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTextBlock>
#include <QToolBar>

namespace {

// Names in expected payloads, targets and tooltips are built by the same function that forms the
// server's name cells, so a comparison depends on the name and not on how a cell is laid out.
QString cell(const QString& name)
{
    return DatagramFrame::nameCell(name);
}

// Fixture for tests that drive the shown, active window with mouse and key events while a scripted
// peer receives its datagrams. Tabs, panes and user lists are numbered from 1 in the helpers, as
// in the window's own arrays.
class ChatTabsTest : public PeerConnectedWindowTest
{
protected:
    void SetUp() override
    {
        PeerConnectedWindowTest::SetUp();
        // A fatal assertion in the base set-up leaves just that function, so without this check
        // showActive would run on a window that may be half built.
        if (HasFatalFailure()) return;
        showActive();
    }

    void clickTab(int n)
    {
        // The tab bar counts from 0 and the window from 1: clickTab(2) clicks tabRect(1).
        QTest::mouseClick(w().TabChat, Qt::LeftButton, {}, w().TabChat->tabRect(n - 1).center());
    }
    void click(QWidget* box) { QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center()); }

    // The users of a tab, as the server lists them.
    void list(int tab, const QStringList& names)
    {
        // The cells are joined without a separator, and their total length goes along as a 16-bit
        // number. A list in a test must therefore stay below 32768 characters.
        QString cells;
        for (const QString& n : names)
            cells += cell(n);
        w().Refresh_User_List(static_cast<int16_t>(cells.size()), cells, tab);
    }
    // A click on the check box of a user-list entry.
    void clickTick(int tab, int row)
    {
        QListWidget* l = w().lstUsers[tab];
        QStyleOptionViewItem opt;
        opt.initFrom(l->viewport());
        opt.rect = l->visualItemRect(l->item(row));
        // Without this feature the style reserves no place for a check box, and the rectangle
        // asked for below would be empty. A click on the middle of the row would select the entry
        // without ticking it.
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = l->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, l);
        // Item views get their mouse events through the viewport, and visualItemRect also answers
        // in viewport coordinates, so no mapping is needed.
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, box.center());
    }
    QStringList targets(int tab) const
    {
        QStringList out;
        for (int i = 0; i < main->lstWhisper[tab]->count(); ++i)
            out << main->lstWhisper[tab]->item(i)->text();
        return out;
    }
    void rightPress(int tab, QPoint at)
    {
        // There is a press and no release, because the menu has to open on the press itself. The
        // tests hide the menu themselves afterwards.
        QTest::mousePress(w().lstUsers[tab]->viewport(), Qt::RightButton, {}, at);
    }
    QPoint entryPoint(int tab, int row) const
    {
        return main->lstUsers[tab]->visualItemRect(main->lstUsers[tab]->item(row)).center();
    }

    QString status() const { return main->lblMessage->text(); }
    QColor inputBack() const { return main->txtSend->palette().color(QPalette::Base); }
    QColor inputText() const { return main->txtSend->palette().color(QPalette::Text); }

    // Clicks pane n where the caret goes to client position pos.
    void clickPaneAt(int n, int pos)
    {
        RichTextBox* pane = w().txtMessages[n];
        QTextCursor c = pane->textCursor();
        c.setPosition(pane->toDocPosition(pos));
        pane->setTextCursor(c);
        pane->ensureCursorVisible();
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, pane->cursorRect(c).center());
    }
    QStringList openedUrls() const
    {
        // The links handed to the desktop since the last desktop.clear(), in order. An empty list
        // means that a click opened nothing.
        QStringList out;
        for (const QUrl& u : desktop.urls)
            out << u.toString();
        return out;
    }
};

} // namespace

// ---- The tab switch ----

TEST_F(ChatTabsTest, EachTabKeepsItsUnsentTextWhisperStateAndColours)
{
    // The captions give tabs 1 and 2 a channel, which is what enables their input line. Tab 3 gets
    // none and serves as the tab without a channel below.
    w().setTabCaption(1, QStringLiteral("Public"));
    w().setTabCaption(2, QStringLiteral("Lobby"));
    // The stored colours are eight decimal digits with red in the lowest byte: 65280 is 0xFF00,
    // which fills the green byte, and 255 fills the red one, where Qt's own RGB order would read
    // blue.
    G.ChatBackColor[2] = QStringLiteral("00065280"); // green
    G.ChatTextColor[2] = QStringLiteral("00000255"); // red
    clickTab(1);
    ASSERT_TRUE(w().txtSend->isEnabled());

    // The keys go to the tab bar on purpose: the text must reach the input line although that
    // widget is not the one typed into.
    QTest::keyClicks(w().TabChat, QStringLiteral("one"));
    click(w().chkWhisper);
    EXPECT_EQ(G.TabWhisper[1], 1);

    clickTab(2);
    EXPECT_EQ(w().txtSend->toPlainText(), QString());
    EXPECT_FALSE(w().chkWhisper->isChecked());
    // The switch unchecks the box because tab 2 does not whisper. That change must not be taken
    // for a click and written back as 0 into the state of tab 1.
    EXPECT_EQ(G.TabWhisper[1], 1);
    EXPECT_EQ(inputBack(), WinColor::toQColor(65280));
    EXPECT_EQ(inputText(), WinColor::toQColor(255));
    EXPECT_TRUE(w().txtMessages[2]->isVisible());
    EXPECT_TRUE(w().lstUsers[2]->isVisible());
    // Panes and user lists are switched separately, so both are checked on the five tabs that are
    // not selected.
    for (int i : {1, 3, 4, 5, 6}) {
        EXPECT_FALSE(w().txtMessages[i]->isVisible()) << i;
        EXPECT_FALSE(w().lstUsers[i]->isVisible()) << i;
    }
    QTest::keyClicks(w().TabChat, QStringLiteral("two"));

    clickTab(1);
    EXPECT_EQ(w().txtSend->toPlainText(), QStringLiteral("one"));
    // The restored text has its caret at the end, position 3 of "one", so that typing goes on
    // where it stopped.
    EXPECT_EQ(w().txtSend->textCursor().position(), 3);
    EXPECT_TRUE(w().chkWhisper->isChecked());
    // Restoring the checked box also brings back its notice. No user of tab 1 is ticked, hence
    // "Nobody".
    EXPECT_EQ(status(), QStringLiteral("Send private messages to Nobody"));
    clickTab(2);
    EXPECT_EQ(w().txtSend->toPlainText(), QStringLiteral("two"));

    // A tab without a channel: disabled and grey, still showing the text and colour of the tab before.
    clickTab(3);
    EXPECT_FALSE(w().txtSend->isEnabled());
    // 13619151 is 0xCFCFCF, which has 207 in all three colour parts and so is the same grey in
    // either byte order.
    EXPECT_EQ(inputBack(), WinColor::toQColor(13619151));
    EXPECT_EQ(w().txtSend->toPlainText(), QStringLiteral("two"));
    EXPECT_EQ(inputText(), WinColor::toQColor(255));
    // Keys typed elsewhere are still offered to the input line, but a disabled line must not take
    // them. Otherwise the text kept from tab 2 would grow while a tab without a channel is
    // showing.
    QTest::keyClicks(w().TabChat, QStringLiteral("dropped"));
    EXPECT_EQ(w().txtSend->toPlainText(), QStringLiteral("two"));
}

TEST_F(ChatTabsTest, SwitchFollowsLockLightsPreviewAndRunsAlsoForTheSelectedTab)
{
    // The spaces around the name must be gone in the tool tip checked below, which reads "Home
    // Channel (Home)".
    G.StartChannel = QStringLiteral("  Home  ");
    G.TabLocked[2] = true;
    w().setTabImage(2, ImageList1::MessageLight);
    // Tabs 2 and 4 are both lit, so the click on tab 2 can show that the switch puts out the
    // selected tab's light and leaves the other.
    w().setTabImage(4, ImageList1::MessageLight);
    frmOnTop& preview = Forms::get<frmOnTop>();
    G.ChatBackColor[2] = QStringLiteral("00000255");

    clickTab(2);
    // The button shows the action it offers, not the present state: a locked tab gets the picture
    // and the tip for unlocking. Button 10 likewise offers to leave on tab 2 and names the home
    // channel on tab 1.
    EXPECT_EQ(w().Toolbar1ButtonImage(24), ImageList1::UnlockPicture);
    EXPECT_EQ(w().Toolbar1ButtonToolTip(24), QStringLiteral("Unlock the channel"));
    EXPECT_EQ(w().Toolbar1ButtonToolTip(10), QStringLiteral("Leave Channel"));
    EXPECT_EQ(w().tabImage(2), 0);
    EXPECT_EQ(w().tabImage(4), ImageList1::MessageLight);
    EXPECT_EQ(preview.txtChat->BackColor(), WinColor::toQColor(255));

    // With this switch off the preview keeps the red it took from tab 2, although tab 1 is now
    // selected.
    G.PreviewFollowsTab = false;
    clickTab(1);
    EXPECT_EQ(w().Toolbar1ButtonImage(24), ImageList1::LockPicture);
    EXPECT_EQ(w().Toolbar1ButtonToolTip(24), QStringLiteral("Lock the channel"));
    EXPECT_EQ(w().Toolbar1ButtonToolTip(10), QStringLiteral("Home Channel (Home)"));
    EXPECT_EQ(preview.txtChat->BackColor(), WinColor::toQColor(255));

    // Selecting the selected tab from code still runs the switch.
    G.TabWhisper[1] = 1;
    // A tab bar signals no change when its current tab is set again. The box would then stay
    // unchecked, because TabWhisper was set above without touching it.
    w().selectTab(1);
    EXPECT_TRUE(w().chkWhisper->isChecked());
}

TEST_F(ChatTabsTest, NotConnectedTheSwitchLeavesTheInputLineOff)
{
    // Tab 2 keeps a channel caption, so a missing channel cannot be the reason for the grey line
    // here. The lost connection has to be.
    w().setTabCaption(2, QStringLiteral("Lobby"));
    w().Set_Disconnected_State(); // as a time-out does: the captions stay
    clickTab(2);
    EXPECT_FALSE(w().txtSend->isEnabled());
    EXPECT_EQ(inputBack(), WinColor::toQColor(13619151));
}

// ---- Ticks and whisper targets ----

TEST_F(ChatTabsTest, TicksKeepTheTargetsAndAnnounceEachTick)
{
    w().setTabCaption(1, QStringLiteral("Public"));
    // "bob" is in rows 0 and 2, so two ticks can stand for the same name.
    list(1, {QStringLiteral("bob"), QStringLiteral("carol"), QStringLiteral("bob")});
    clickTick(1, 0);
    // sent looks at the next datagram the peer received, so these checks have to follow the ticks
    // in the same order.
    EXPECT_TRUE(sent("QUERYWSP", cell("bob")));
    EXPECT_EQ(targets(1), QStringList{cell("bob")});

    // Unticking sends nothing: the next datagram is the following tick's.
    clickTick(1, 0);
    EXPECT_EQ(targets(1), QStringList());
    clickTick(1, 1);
    EXPECT_TRUE(sent("QUERYWSP", cell("carol")));

    // A name listed twice is announced at both ticks and held once; ticks from code count too.
    clickTick(1, 0);
    EXPECT_TRUE(sent("QUERYWSP", cell("bob")));
    // Row 2 is the second "bob". It is ticked from code, so the handler has to react to the
    // changed state and not to a mouse click.
    w().lstUsers[1]->item(2)->setCheckState(Qt::Checked);
    EXPECT_TRUE(sent("QUERYWSP", cell("bob")));
    // Targets stand in the order of ticking and not of the list: carol was ticked before bob. The
    // two ticked rows named bob add up to one target.
    EXPECT_EQ(targets(1), (QStringList{cell("carol"), cell("bob")}));

    // Another change of an entry is no tick.
    w().lstUsers[1]->item(1)->setText(cell("carole"));
    EXPECT_EQ(targets(1), (QStringList{cell("carol"), cell("bob")}));
    EXPECT_TRUE(peer.expectNothingYet());
}

TEST_F(ChatTabsTest, TargetsNoticeAndAutoCheckFollowTheTicks)
{
    list(1, {QStringLiteral("bob"), QStringLiteral("carol")});
    click(w().chkWhisper);
    EXPECT_EQ(status(), QStringLiteral("Send private messages to Nobody"));
    clickTick(1, 1);
    clickTick(1, 0);
    // The notice follows the ticks while the Whisper box is checked. Row 1 was ticked before row
    // 0, so carol comes first.
    EXPECT_EQ(status(), QStringLiteral("Send private messages to carol, bob"));
    EXPECT_TRUE(w().tmrClearMessage.Enabled());
    EXPECT_EQ(w().tmrClearMessage.Interval(), 5000);
    // The box and both ticks are taken back, so that the AutoCheck part starts with no target and
    // an unchecked box.
    click(w().chkWhisper);
    clickTick(1, 0);
    clickTick(1, 1);

    G.AutoCheck = true;
    // With AutoCheck the first target checks the box and taking away the last one unchecks it.
    // TabWhisper has to follow both times, or the next tab switch would restore the wrong state.
    clickTick(1, 0);
    EXPECT_TRUE(w().chkWhisper->isChecked());
    EXPECT_EQ(G.TabWhisper[1], 1);
    clickTick(1, 0);
    EXPECT_FALSE(w().chkWhisper->isChecked());
    EXPECT_EQ(G.TabWhisper[1], 0);
}

TEST_F(ChatTabsTest, WhisperAndBroadcastBoxesExcludeEachOther)
{
    G.PlayChkBroadcastSound = true;
    G.ChkBroadcastSound = QStringLiteral("warn.wav");
    click(w().chkWhisper);
    // Whisper is on at this point, so checking Broadcast has to clear both the box and the tab's
    // stored state.
    click(w().chkBroadcast);
    EXPECT_TRUE(w().chkBroadcast->isChecked());
    EXPECT_FALSE(w().chkWhisper->isChecked());
    EXPECT_EQ(G.TabWhisper[1], 0);
    EXPECT_EQ(status(), QStringLiteral("WARNING: This broadcasts a message to everyone on the server"));
    EXPECT_TRUE(w().lblMessage->font().bold());
    // The warning stays for 7500 ms, longer than the 5000 ms of the ordinary whisper notice.
    EXPECT_EQ(w().tmrClearMessage.Interval(), 7500);
    // This one must stop the test: reading played[0] from an empty list would be out of range.
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[0].file, QStringLiteral("warn.wav"));
    EXPECT_EQ(sounds.played[0].flags, 1);
    // The click gave the box the focus. The input line has to get it back, so that the user can
    // type the message at once.
    EXPECT_EQ(QApplication::focusWidget(), w().txtSend);

    click(w().chkWhisper);
    EXPECT_FALSE(w().chkBroadcast->isChecked());
    EXPECT_EQ(status(), QStringLiteral("Send private messages to Nobody"));
    click(w().chkWhisper);
    // Unchecking Whisper with no other box on takes its notice away at once, without waiting for
    // the timer.
    EXPECT_EQ(status(), QString());
}

// ---- The user menu ----

TEST_F(ChatTabsTest, RightPressMakesTheEntryCurrentAndPopsUpItsMenu)
{
    // The buddy is stored in capitals and with spaces around the name, yet must match "alice" in
    // the list. The buddies are counted from 1.
    G.Buddy[1] = QStringLiteral(" ALICE ");
    G.BuddyCount = 1;
    list(1, {QStringLiteral("alice"), QStringLiteral("me")});

    // Row 1 is "me", the user's own entry. A private chat, a file or a buddy entry for oneself
    // makes no sense, so these items must be off.
    rightPress(1, entryPoint(1, 1));
    EXPECT_EQ(w().lstUsers[1]->currentRow(), 1);
    EXPECT_TRUE(w().mnuOperator->isVisible());
    EXPECT_FALSE(w().mnuPrivateChat->isEnabled());
    EXPECT_FALSE(w().mnuSendFile->isEnabled());
    EXPECT_FALSE(w().mnuAddBuddy->isEnabled());
    EXPECT_EQ(w().mnuAddBuddy->text(), QStringLiteral("Add to Buddy List"));
    EXPECT_EQ(w().lstUsers[1]->toolTip(), cell("me"));
    // The menu is hidden by hand, so that the next isVisible check proves a new pop-up and not the
    // old one left open.
    w().mnuOperator->hide();

    rightPress(1, entryPoint(1, 0));
    EXPECT_TRUE(w().mnuPrivateChat->isEnabled());
    EXPECT_TRUE(w().mnuSendFile->isEnabled());
    EXPECT_EQ(w().mnuAddBuddy->text(), QStringLiteral("Remove from Buddy List"));
    // One action both adds and removes. Its data has to change together with its text, so that the
    // two agree on what a click will do.
    EXPECT_EQ(w().mnuAddBuddy->data().toString(), QStringLiteral("REMOVE"));
    w().mnuOperator->hide();

    // Below the last entry the current one stays; an open private chat takes that item away.
    G.InPrivateChat = true;
    // Two pixels above the bottom edge there is no entry, as the list has just two rows. The
    // current row is still 0 from the press before, and the menu is for that entry.
    rightPress(1, QPoint(5, w().lstUsers[1]->viewport()->height() - 2));
    EXPECT_EQ(w().lstUsers[1]->currentRow(), 0);
    EXPECT_TRUE(w().mnuOperator->isVisible());
    EXPECT_FALSE(w().mnuPrivateChat->isEnabled());
    w().mnuOperator->hide();

    list(1, {});
    // With an empty list there is no current entry either, so the menu has nothing to act on and
    // must stay closed.
    rightPress(1, QPoint(5, 5));
    EXPECT_FALSE(w().mnuOperator->isVisible());
}

// ---- Links in the panes ----

TEST_F(ChatTabsTest, AClickInALinkOpensExactlyTheLink)
{
    RichTextBox* pane = w().txtMessages[1];
    pane->appendText(QStringLiteral("see http://a.example/page now\r\nword after HTTP://NO.EXAMPLE\r\n"
                                    "x http://end.example\r\nnext"));
    const QString text = pane->Text();
    clickPaneAt(1, int(text.indexOf(QLatin1String("a.example"))) + 2);
    EXPECT_EQ(openedUrls(), QStringList{QStringLiteral("http://a.example/page")});

    desktop.clear();
    clickPaneAt(1, int(text.indexOf(QLatin1String("word"))) + 2);
    clickPaneAt(1, int(text.indexOf(QLatin1String("NO.EXAMPLE"))) + 2);
    clickPaneAt(1, int(text.indexOf(QLatin1String("next"))) + 2); // the line after a link
    EXPECT_EQ(openedUrls(), QStringList());

    G.LaunchLinks = false;
    // This is the same spot that opened the link at the start, so the LaunchLinks setting is the
    // one difference.
    clickPaneAt(1, int(text.indexOf(QLatin1String("a.example"))) + 2);
    EXPECT_EQ(openedUrls(), QStringList());
}

TEST_F(ChatTabsTest, LinksOpenInAPaneOfMoreThanAHundredThousandCharacters)
{
    RichTextBox* pane = w().txtMessages[1];
    {
        // The batch lasts until the end of this block, so it is closed before the pane is read and
        // clicked.
        RichTextBox::Batch batch(*pane);
        for (int i = 0; i < 2500; ++i)
            pane->appendText(QStringLiteral("line %1 of the chat, long enough http://x.example\r\n").arg(i));
        pane->appendText(QStringLiteral("the last one: http://late.example/here"));
    }
    const QString text = pane->Text();
    // A line has 50 to 53 characters with its break, so 2500 of them come to at least 125000. The
    // check keeps the test meaningful should the line text be shortened.
    ASSERT_GT(text.size(), 100000);
    // The word stands in the last line, so clickPaneAt has to scroll through the whole pane. An
    // error in converting the line breaks would add up over 2500 lines and put the click far from
    // the link.
    clickPaneAt(1, int(text.lastIndexOf(QLatin1String("late"))) + 1);
    EXPECT_EQ(openedUrls(), QStringList{QStringLiteral("http://late.example/here")});
}

// ---- Keys typed outside the input line ----

TEST_F(ChatTabsTest, PrintableKeysGoToTheInputLineOthersKeepTheirMeaning)
{
    w().setTabCaption(1, QStringLiteral("Public"));
    // The caption alone does not enable the input line here. The click runs the tab switch, which
    // looks at the caption and turns the line on.
    clickTab(1);
    list(1, {QStringLiteral("bob")});
    RichTextBox* pane = w().txtMessages[1];
    pane->appendText(QStringLiteral("copied text"));

    pane->setFocus();
    QTest::keyClicks(pane, QStringLiteral("ab"));
    EXPECT_EQ(QApplication::focusWidget(), w().txtSend);
    // A list would normally use the space to toggle the tick of its current entry. Here it has to
    // be typed as a character.
    QTest::keyClicks(w().lstUsers[1], QStringLiteral("c "));
    QTest::keyClicks(w().chkBroadcast, QStringLiteral("d")); // reaches the window's own handler
    EXPECT_EQ(w().txtSend->toPlainText(), QStringLiteral("abc d"));
    EXPECT_EQ(w().txtSend->textCursor().position(), 5);
    // The tab's stored text is kept up with the typing itself, without waiting for a tab switch.
    EXPECT_EQ(G.TabSendText[1], QStringLiteral("abc d"));

    // AltGr characters are typing; Enter, Tab and Ctrl or Alt combinations are not.
    QKeyEvent euro(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\u20AC"));
    QApplication::sendEvent(w().TabChat, &euro);
    // Windows reports AltGr as Ctrl and Alt held together. The pair with a printable character
    // therefore counts as typing, while Ctrl or Alt alone does not.
    QKeyEvent at(QEvent::KeyPress, Qt::Key_At, Qt::ControlModifier | Qt::AltModifier, QStringLiteral("@"));
    QApplication::sendEvent(w().TabChat, &at);
    QTest::keyClick(w().TabChat, Qt::Key_Return);
    QTest::keyClick(w().lstUsers[1], Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(w().txtSend->toPlainText(), QStringLiteral("abc d\u20AC@"));

    // Ctrl+C has to stay with the pane that has the focus. Forwarding it would copy from the input
    // line or type a "c" there.
    pane->setFocus();
    pane->selectAll();
    QTest::keyClick(pane, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("copied text"));
    EXPECT_EQ(w().txtSend->toPlainText(), QStringLiteral("abc d\u20AC@"));
}

// ---- The tab's menu items and requests ----

TEST_F(ChatTabsTest, TopicAndLockRequestsNameTheSelectedTabsChannel)
{
    // The first two triggers must send nothing, as sent below expects GETTOPIC to be the next
    // datagram. The caption "public" in lower case shows that the Public channel is recognised
    // whatever its case.
    w().mnuTopic->trigger(); // "(none)"
    w().setTabCaption(1, QStringLiteral("public"));
    w().mnuTopic->trigger();
    w().setTabCaption(1, QStringLiteral("Lobby"));
    w().mnuTopic->trigger();
    EXPECT_TRUE(sent("GETTOPIC", QStringLiteral("Lobby")));
    // Both refusals appear as lines in the selected tab's pane and not in the status label.
    const QString shown = w().txtMessages[1]->Text();
    EXPECT_TRUE(shown.contains(QLatin1String("You must be in an active tab to set the topic")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QLatin1String("You can not set the topic for the Public channel")));

    w().setTabCaption(1, QStringLiteral("(none)"));
    // Unlike the topic request, the lock requests do not look at the caption: they pass it on as
    // it stands, even "(none)".
    w().Lock_Channel(true);
    EXPECT_TRUE(sent("LOCK", QStringLiteral("(none)")));
    w().Lock_Channel(false);
    EXPECT_TRUE(sent("UNLOCK", QStringLiteral("(none)")));
}

TEST_F(ChatTabsTest, PaneMenuSwitchesToggleTheSelectedTabsFlags)
{
    clickTab(2);
    w().mnuTabPlaySound->trigger();
    EXPECT_FALSE(G.TabPlaySound[2]);
    // The flag of tab 1 is read as well, to show that the item changes the selected tab's flag
    // alone.
    EXPECT_TRUE(G.TabPlaySound[1]);
    EXPECT_EQ(status(), QStringLiteral("Sounds will no longer be played for this tab"));
    w().mnuTabPlaySound->trigger();
    EXPECT_TRUE(G.TabPlaySound[2]);
    EXPECT_EQ(status(), QStringLiteral("Sounds will now be played for this tab"));
    w().mnuWatchInPreview->trigger();
    EXPECT_FALSE(G.ShowInPreview[2]);
    EXPECT_EQ(status(), QStringLiteral("This tab will no longer be watched in the preview window"));
    w().mnuWatchInPreview->trigger();
    EXPECT_EQ(status(), QStringLiteral("This tab will now be watched in the preview window"));
}

TEST_F(MainWindowTest, AUserNameWithMarkupShowsAsTypedInItsTooltip)
{
    writeIni({});
    frmClient& w = load();
    // The name holds both tags and an entity. A tool tip with such text is taken for rich text by
    // Qt, so the name has to be escaped before it is set.
    const QString name = QStringLiteral("<b>Eve</b>&amp;");
    w.lstUsers[1]->addItem(name);
    w.lstUsers[1]->setCurrentRow(0);
    QTextDocument shown;
    // Reading the tool tip as HTML undoes one level of escaping. Unescaped, the name would come
    // out as "Eve&"; escaped twice, it would show its escapes.
    shown.setHtml(w.lstUsers[1]->toolTip());
    EXPECT_EQ(shown.toPlainText(), name);
}

// ---- Painting only what changed ----

namespace {

// Counts the paints a widget gets.
class PaintCounter : public QObject
{
public:
    // The filter needs no removal: Qt drops it when the counter is destroyed at the end of the
    // test.
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++paints;
        // Returning false passes the event on, so the widget still paints and counting does not
        // change what is counted.
        return false;
    }
};

} // namespace

TEST_F(ChatTabsTest, LinesToAnUnselectedTabRepaintTheStripOnlyWhenItsPictureOrCaptionChanges)
{
    // Lines handed straight to the renderer bring no sender with them, so the name is set here as
    // an arriving datagram would leave it.
    w().serverLink().DatagramName = cell(QStringLiteral("alice"));
    w().chatRenderer().Display_Chat_Message(QStringLiteral("00000000first"), QStringLiteral("NORMAL"), 2);
    // The first line lights the tab's picture, which is a real change. Its repaint has to be over
    // before the counter starts, or it would be counted below.
    Pump::events();
    ASSERT_EQ(w().tabImage(2), ImageList1::MessageLight);

    PaintCounter strip(w().TabChat);
    const int linesBefore = w().txtMessages[2]->lineCount();
    const QString caption = w().tabCaption(2);
    for (int i = 0; i < 5; ++i)
        w().chatRenderer().Display_Chat_Message(QStringLiteral("00000000more"), QStringLiteral("NORMAL"), 2);
    // Setting the picture and the caption that are already there counts as no change and must not
    // repaint either.
    w().setTabImage(2, ImageList1::MessageLight);
    w().setTabCaption(2, caption);
    // Qt gathers repaints and delivers them from the event loop, so without this the count would
    // be 0 whatever the code did.
    Pump::events();
    EXPECT_EQ(strip.paints, 0);
    EXPECT_EQ(w().txtMessages[2]->lineCount(), linesBefore + 5); // the lines themselves did arrive

    // A new picture or caption still shows.
    w().setTabImage(2, 0);
    Pump::events();
    EXPECT_GT(strip.paints, 0);
    EXPECT_EQ(w().tabImage(2), 0);
    // The count starts again, so that a repaint seen below can come from the caption and not from
    // the picture.
    strip.paints = 0;
    w().setTabCaption(2, QStringLiteral("elsewhere"));
    Pump::events();
    EXPECT_GT(strip.paints, 0);
    EXPECT_EQ(w().tabCaption(2), QStringLiteral("elsewhere"));
}
