// The channel list: opened by the server's "LIST", filled by "REFRESH" answers that
// arrive while it is open, joining through the channel name prompt, and its menus.

#include "dialogs/ChannelTestSupport.h"
#include "dialogs/frmChannels.h"
#include "dialogs/frmCreateChannel.h"
#include "dialogs/frmPage.h"
#include "platform/RichTextBox.h"
#include "window/ServerConnectedWindow.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// ---- The rows, as pure functions ----

struct RowCase
{
    // Printed when a check fails, because the cases share one loop and the line number would not
    // tell them apart.
    const char* what;
    // Records as the server sends them, each field closed by "|". Both kinds have four fields:
    // name, two flags and topic for a channel; nickname, name, phone and flag letters for a user.
    QString data;
    QStringList rows;
};

TEST(ChannelRows, ChannelRecordsBecomeColumns)
{
    // The name is padded or cut to 18 characters, each flag takes 5, and the topic follows at its
    // own length. In "A|N|N|t|B|Y|" the second record has two of its four fields, so it gives no
    // row.
    const RowCase cases[] = {
        {"flags Y and N", "Lobby|Y|N|Welcome all|", {"Lobby             Yes  No   Welcome all"}},
        {"two records", "A|N|N||B|N|Y|t|", {"A                 No   No   ", "B                 No   Yes  t"}},
        {"a 20-character name shows 18", "abcdefghijklmnopqrst|N|N|x|", {"abcdefghijklmnopqrNo   No   x"}},
        {"an incomplete record adds nothing", "A|N|N|t|B|Y|", {"A                 No   No   t"}},
        {"empty", "", {}},
        {"no bar at all", "just text", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frmChannels::Load_Channel_List(c.data), c.rows) << c.what;
}

TEST(ChannelRows, UserRowsAreSixtyFiveCharacterColumns)
{
    // The columns before the flags: nickname 18, name 22 and phone 16 characters, 56 together.
    const QString ann = QStringLiteral("Ann               Ann Smith             555-1234        ");
    // The flag columns do not follow the order of the letters: the third letter fills the first
    // column (away), the first letter fills the second (do not disturb). "NNY" therefore gives
    // "Yes  No  ". A flag string too short to hold a letter reads as "No".
    const RowCase cases[] = {
        {"flags Y N Y: away and do not disturb", "Ann|Ann Smith|555-1234|YNY|", {ann + "Yes  Yes "}},
        {"flags N: neither", "Ann|Ann Smith|555-1234|N|", {ann + "No   No  "}},
        {"no flags: neither", "Ann|Ann Smith|555-1234||", {ann + "No   No  "}},
        {"away only", "Ann|Ann Smith|555-1234|NNY|", {ann + "Yes  No  "}},
        {"a 20-character nickname keeps the columns",
         "abcdefghijklmnopqrst|R|P|N|",
         {"abcdefghijklmnopqrR                     P               No   No  "}},
        {"the row cut short is left out", "Ann|Ann Smith|555-1234|N|Bob|Bob|", {ann + "No   No  "}},
        {"no bar at all", "Ann", {}},
    };
    for (const auto& c : cases) {
        const QStringList rows = frmChannels::channelUserRows(c.data);
        EXPECT_EQ(rows, c.rows) << c.what;
        // 56 characters before the flags, then 5 and 4 for the two flag columns, make 65 even for
        // an overlong nickname.
        for (const QString& r : rows)
            EXPECT_EQ(r.size(), 65) << c.what;
    }
}

// ---- The dialog against a scripted server ----

class ChannelListTest : public ChannelClientTest
{
protected:
    // Out of order and in mixed case on purpose: sorted without regard to case the rows are beta,
    // Lobby, Zeta, while a plain character sort would put "beta" last. Tests below refer to these
    // rows as 0, 1 and 2.
    static constexpr const char* kList = "Zeta|N|N|last|Lobby|Y|N|Welcome|beta|N|Y||";

    // Leaves the main window in its waiting state, so that a test can also check that the pointer
    // is restored once the list has been answered.
    frmClient& loadAndList(QStringList ini = {})
    {
        frmClient& w = loadAimedAtPeer(std::move(ini));
        w.Set_Mouse_Pointer(13); // the List Channels command waits for the answer
        return w;
    }

    // The server answers "LIST"; `action` runs while the list is shown.
    void openList(const QByteArray& data, std::function<void(frmChannels&)> action)
    {
        // Set after `action` has returned, so the wait below covers the whole visit to the list,
        // including prompts opened from it. The lambda holds references to locals, which that wait
        // keeps alive.
        bool done = false;
        // Must be registered before the answer is sent, because the answer is what opens the modal
        // list.
        whileModal<frmChannels>(QStringLiteral("frmChannels"), [&](frmChannels& d) {
            action(d);
            done = true;
        });
        answer("LIST", data);
        EXPECT_TRUE(Pump::waitFor([&] { return done; })) << "the channel list never opened";
        // Lets pending events run after the visit, as some tests open the list several times.
        Pump::events();
    }

    // Keeps the displayed order, so comparing the result checks the sorting as well as the texts.
    static QStringList rows(const QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }

    static void click(QListWidget* list, int row, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), button, {}, at);
    }

    // True if the dialog and its four main widgets all show the busy cursor; a single one without
    // it gives false. The casts give the braced list one element type, which the loop needs.
    static bool busy(const frmChannels& d)
    {
        for (const QWidget* w :
             {static_cast<const QWidget*>(&d), static_cast<const QWidget*>(d.lstChannels),
              static_cast<const QWidget*>(d.lstUsers), static_cast<const QWidget*>(d.cmdJoin),
              static_cast<const QWidget*>(d.cmdReturn)})
            if (w->cursor().shape() != Qt::BusyCursor) return false;
        return true;
    }

    // The users of a channel, as the server answers "REFRESH".
    void answerUsers(frmChannels& d, const QByteArray& rowsData, int expectedRows)
    {
        // The wait watches the row count, so `expectedRows` should differ from the number of rows
        // already shown; otherwise it ends before the answer has been handled.
        answer("REFRESH", rowsData);
        EXPECT_TRUE(Pump::waitFor([&] { return d.lstUsers->count() == expectedRows; }));
    }

    // Right-clicks a user row and picks a menu entry.
    static void pickUserMenu(frmChannels& d, int row, QAction* entry)
    {
        // The left click comes first because the right button does not select, and the entries act
        // on the selected row. The menu is hidden again and the action triggered directly, which
        // avoids aiming at a popup.
        click(d.lstUsers, row);
        click(d.lstUsers, row, Qt::RightButton);
        EXPECT_TRUE(d.mnuUserMenu->isVisible());
        d.mnuUserMenu->hide();
        entry->trigger();
    }

    // Sorted, these become Anna in row 0, bob in row 1 and Tester in row 2, the numbers used by
    // the tests below. Anna is marked do not disturb and bob away.
    static constexpr const char* kUsers = "Tester|Me|1|N|bob|Bob B|2|NNY|Anna|Anna A|3|YNN|";
};

TEST_F(ChannelListTest, ListAnswerOpensTheListWhichIsFilledByRefreshAnswersWhileOpen)
{
    frmClient& w = loadAndList();
    openList(kList, [&](frmChannels& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Channel List"));
        // The rows differ from the order in the data: "beta" comes last there and first here.
        EXPECT_EQ(rows(d.lstChannels),
                  QStringList({"beta              No   Yes  ", "Lobby             Yes  No   Welcome",
                               "Zeta              No   No   last"}));
        // The first row in sorted order is asked for twice.
        EXPECT_TRUE(expectRequest("REFRESH", "beta            "));
        // Each check takes one request, so the repeated line is what proves the second one.
        EXPECT_TRUE(expectRequest("REFRESH", "beta            "));
        EXPECT_TRUE(d.cmdJoin->isEnabled());
        // The cursor stays busy from a request for users until its answer arrives.
        EXPECT_TRUE(busy(d));

        answerUsers(d, kUsers, 3);
        EXPECT_EQ(rows(d.lstUsers),
                  QStringList({"Anna              Anna A                3               No   Yes ",
                               "bob               Bob B                 2               Yes  No  ",
                               "Tester            Me                    1               No   No  "}));
        EXPECT_FALSE(busy(d));

        click(d.lstChannels, 1);
        // Names go out in cells of 16 characters: "Lobby" is followed by 11 blanks.
        EXPECT_TRUE(expectRequest("REFRESH", "Lobby           "));
        EXPECT_TRUE(busy(d));
        // One row instead of three, so the wait in the helper really sees the new answer.
        answerUsers(d, "Solo|S|0|N|", 1);
        EXPECT_FALSE(busy(d));

        // A click on the row already selected asks again.
        click(d.lstChannels, 1);
        EXPECT_TRUE(expectRequest("REFRESH", "Lobby           "));

        // A second list while this one is open is kept for the next opening; this one stays.
        answer("LIST", "Other|N|N||");
        // Waits on the stored data, because the open dialog gives no sign that the second list has
        // arrived.
        EXPECT_TRUE(Pump::waitFor([] { return G.ChannelListData == QLatin1String("Other|N|N||"); }));
        Pump::events();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.lstChannels->count(), 3);
        // Still the one modal record: the second answer did not open another list over this one.
        EXPECT_EQ(script().records(PromptKind::Modal).size(), 1u);
        QTest::mouseClick(d.cmdReturn, Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_NE(w.cursor().shape(), Qt::BusyCursor);
    // The requests checked above were taken one by one, so this finds any that was sent beyond
    // them.
    EXPECT_TRUE(nothingSent());
}

TEST_F(ChannelListTest, EmptyListAsksOnceWithEmptyDataAndCannotJoin)
{
    loadAndList();
    openList("", [&](frmChannels& d) {
        EXPECT_EQ(d.lstChannels->count(), 0);
        // With no channel selected the data is empty, not a cell of 16 blanks, and the request is
        // not repeated as it is for a filled list.
        EXPECT_TRUE(expectRequest("REFRESH", ""));
        EXPECT_TRUE(nothingSent());
        EXPECT_FALSE(d.cmdJoin->isEnabled());
        EXPECT_TRUE(busy(d)); // until an answer comes
    });
}

TEST_F(ChannelListTest, RefreshWhileTheListIsClosedChangesNothing)
{
    loadAimedAtPeer();
    answer("REFRESH", "Ann|A|1|N|");
    // There is no change to wait for when nothing should happen, so events run for a short while
    // before the checks.
    Pump::events(20);
    EXPECT_FALSE(Forms::isLoaded<frmChannels>());
    EXPECT_TRUE(script().records().empty());
}

TEST_F(ChannelListTest, JoinThroughThePromptSendsCreateForTheSelectedTab)
{
    frmClient& w = loadAndList();
    // The selected tab decides both the command and the settings that remember the channel: tab 3
    // gives "CREATE3" and the `Tertiary` pair.
    w.selectTab(3);
    openList(kList, [&](frmChannels& d) {
        // The join prompt opens inside the list's own modal loop, so its handler is registered
        // before the double click.
        whileModal<frmCreateChannel>(QStringLiteral("frmCreateChannel"), [](frmCreateChannel& p) {
            EXPECT_EQ(p.cmdCreate->text(), QStringLiteral("&Join"));
            // The name comes from the selected row, which is row 1 in sorted order.
            EXPECT_EQ(p.txtChannelName->text(), QStringLiteral("Lobby"));
            EXPECT_TRUE(p.cmdCreate->isEnabled());
            p.txtPassword->setFocus();
            QTest::keyClicks(p.txtPassword, QStringLiteral("pw"));
            QTest::mouseClick(p.cmdCreate, Qt::LeftButton);
        });
        // A user's double click: a click, then the second press.
        const QPoint at = d.lstChannels->visualItemRect(d.lstChannels->item(1)).center();
        QTest::mouseClick(d.lstChannels->viewport(), Qt::LeftButton, {}, at);
        // Drops the "REFRESH" that selecting the row has sent, so that "CREATE3" is the next
        // request seen.
        server.clear();
        QTest::mouseDClick(d.lstChannels->viewport(), Qt::LeftButton, {}, at);
        EXPECT_FALSE(d.isVisible());
    });
    // The password follows the 16-character name cell directly, without a separator.
    EXPECT_TRUE(expectRequest("CREATE3", "Lobby           pw"));
    EXPECT_EQ(G.TertiaryChannel, QStringLiteral("Lobby"));
    EXPECT_EQ(G.TertiaryChannelPw, QStringLiteral("pw"));
}

TEST_F(ChannelListTest, JoinWithoutPasswordSendsNoneAndAClosedPromptJoinsNothing)
{
    loadAndList();
    openList(kList, [&](frmChannels& d) {
        whileModal<frmCreateChannel>(QStringLiteral("frmCreateChannel"), [](frmCreateChannel& p) {
            // Return in the name box is enough to join when a name is already filled in.
            QTest::keyClick(p.txtChannelName, Qt::Key_Return);
        });
        // Changing the row in code also selects the channel to join; requests sent up to here are
        // dropped next.
        d.lstChannels->setCurrentRow(2);
        server.clear();
        QTest::mouseClick(d.cmdJoin, Qt::LeftButton);
    });
    // An empty password is sent as the word "NONE". No tab was selected here, and the command
    // carries no number.
    EXPECT_TRUE(expectRequest("CREATE", "Zeta            NONE"));

    // Closed by its close box, the prompt is a cancel: nothing is sent and the list closes.
    openList(kList, [&](frmChannels& d) {
        whileModal<frmCreateChannel>(QStringLiteral("frmCreateChannel"),
                                     [](frmCreateChannel& p) { p.close(); });
        // Cleared after the list has made its opening requests, so the final check covers just the
        // cancelled join.
        server.clear();
        QTest::mouseClick(d.cmdJoin, Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_TRUE(nothingSent());
}

TEST_F(ChannelListTest, UserMenuFollowsTheRowAndTheBuddyList)
{
    loadAndList();
    // Blanks and capitals differ from the "Anna" in the list, yet she must count as a buddy: this
    // comparison trims and ignores case.
    G.Buddy[1] = QStringLiteral(" ANNA ");
    G.BuddyCount = 1;
    openList(kList, [&](frmChannels& d) {
        answerUsers(d, kUsers, 3); // Anna, bob, Tester
        // The first three cases show two different comparisons for the own row. The private chat
        // entry is switched off on an exact match, so "TESTER" or "Tester  " leaves it on, while
        // the buddy entry is off for all three.
        struct Case
        {
            const char* what;
            int row;
            QString nick;
            bool inPrivate;
            bool privateOn, buddyOn;
            QString buddyCaption;
        } cases[] = {
            {"own row", 2, "Tester", false, false, false, "Add to Buddy List"},
            {"own row, nickname differs in case", 2, "TESTER", false, true, false, "Add to Buddy List"},
            {"own row, nickname with blanks", 2, "Tester  ", false, true, false, "Add to Buddy List"},
            {"a buddy", 0, "Tester", false, true, true, "Remove from Buddy List"},
            {"another user in a private chat", 1, "Tester", true, false, true, "Add to Buddy List"},
        };
        for (const Case& c : cases) {
            // Set before the right click, because the entries are brought up to date when the menu
            // opens.
            G.NickName = c.nick;
            G.InPrivateChat = c.inPrivate;
            click(d.lstUsers, c.row);
            click(d.lstUsers, c.row, Qt::RightButton);
            EXPECT_TRUE(d.mnuUserMenu->isVisible()) << c.what;
            d.mnuUserMenu->hide();
            EXPECT_EQ(d.mnuPrivateChat->isEnabled(), c.privateOn) << c.what;
            EXPECT_EQ(d.mnuAddBuddy->isEnabled(), c.buddyOn) << c.what;
            EXPECT_EQ(d.mnuAddBuddy->text(), c.buddyCaption) << c.what;
            // The entry's data holds the action apart from the caption, and both must change
            // together.
            EXPECT_EQ(d.mnuAddBuddy->data().toString(),
                      c.buddyCaption.startsWith("Add") ? QStringLiteral("ADD") : QStringLiteral("REMOVE"))
                << c.what;
        }
        // The right button does not move the selection.
        click(d.lstUsers, 0);
        click(d.lstUsers, 1, Qt::RightButton);
        // Row 0 stays current although the menu was opened over row 1; menu entries would still
        // act on row 0.
        EXPECT_EQ(d.lstUsers->currentRow(), 0);
        d.mnuUserMenu->hide();
    });
}

TEST_F(ChannelListTest, UserAndChannelMenuRequests)
{
    frmClient& w = loadAndList();
    // Set before the list opens, as the kick entry is already expected to be visible at the start.
    G.IsOperator = true;
    openList(kList, [&](frmChannels& d) {
        EXPECT_TRUE(d.mnuKick->isVisible());
        answerUsers(d, kUsers, 3);
        // Removes the requests made while opening, so each check below sees what its own menu
        // entry sent.
        server.clear();
        pickUserMenu(d, 0, d.mnuQueryUser);
        EXPECT_TRUE(expectRequest("COMMAND", "WHOIS Anna            "));
        pickUserMenu(d, 1, d.mnuShowPhone);
        EXPECT_TRUE(expectRequest("COMMAND", "PHONE bob             "));
        pickUserMenu(d, 1, d.mnuToggleVoice);
        EXPECT_TRUE(expectRequest("VOICE", "bob             "));
        pickUserMenu(d, 1, d.mnuKick);
        EXPECT_TRUE(expectRequest("KICK", "bob             "));
        // A kick is followed by a new request for the users of the current channel, still the
        // first row, "beta".
        EXPECT_TRUE(expectRequest("REFRESH", "beta            "));
        // The operator move names the user moved, not the sender; the list asks again.
        pickUserMenu(d, 0, d.mnuPublic);
        // Checked through `expectFrame` because the name cell of the frame holds Anna. The data
        // has the form of a join without a password: "PUBLIC" filled up to 16 characters, then
        // "NONE".
        EXPECT_TRUE(server.expectFrame("CREATE", cell("Anna"), "PUBLIC          NONE"));
        EXPECT_TRUE(expectRequest("REFRESH", "beta            "));
        EXPECT_TRUE(busy(d));
        EXPECT_TRUE(d.isVisible());

        pickUserMenu(d, 1, d.mnuPrivateChat);
        EXPECT_TRUE(expectRequest("REQPRIVATE", "bob             "));
        // Asking for a private chat closes the list, unlike the requests before it.
        EXPECT_FALSE(d.isVisible());
    });
    // The stored name keeps the padding of its cell: "bob" and 13 blanks. The notice in the
    // message window shows it the same way.
    EXPECT_EQ(G.PrivateRequester, QStringLiteral("bob             "));
    EXPECT_TRUE(G.ServerSoundArmed);
    EXPECT_TRUE(w.txtMessages[1]->toPlainText().contains(
        QStringLiteral("Private chat request sent to bob             ")));

    openList(kList, [&](frmChannels& d) {
        answerUsers(d, kUsers, 3);
        server.clear();
        pickUserMenu(d, 1, d.mnuSendMessage);
        // The request does not name the chosen user. Who was picked is kept in `G.ReplyToUser`,
        // with `G.BroadcastPreselect` set beside it.
        EXPECT_TRUE(expectRequest("GETUSERS", " "));
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(G.ReplyToUser, QStringLiteral("bob             "));
    EXPECT_TRUE(G.BroadcastPreselect);

    openList(kList, [&](frmChannels& d) {
        // The row is set first, because the right click below opens the menu without selecting.
        d.lstChannels->setCurrentRow(1);
        server.clear();
        click(d.lstChannels, 1, Qt::RightButton);
        EXPECT_TRUE(d.mnuChannelMenu->isVisible());
        d.mnuChannelMenu->hide();
        d.mnuShowMessageBoard->trigger();
        // Here the channel name is sent without padding, unlike in "REFRESH".
        EXPECT_TRUE(expectRequest("GETBOARD", "Lobby"));
        EXPECT_FALSE(d.isVisible());
    });
}

TEST_F(ChannelListTest, PageUserNeedsThePageRightAndOpensThePromptOverTheList)
{
    loadAndList();
    // The rights must be in place before the list opens, since the entries are checked at once.
    // The operator flag is not set in this test, so kick, public and voice stay hidden.
    G.UserRights = QStringLiteral("NNNNN");
    openList(kList, [&](frmChannels& d) {
        EXPECT_FALSE(d.mnuPage->isEnabled());
        EXPECT_FALSE(d.mnuKick->isVisible());
        EXPECT_FALSE(d.mnuPublic->isVisible());
        EXPECT_FALSE(d.mnuToggleVoice->isVisible());
    });

    G.UserRights = QStringLiteral("YYNNN");
    openList(kList, [&](frmChannels& d) {
        EXPECT_TRUE(d.mnuPage->isEnabled());
        answerUsers(d, kUsers, 3);
        server.clear();
        // Registered before the menu entry is picked, because the prompt opens over the list that
        // is still modal.
        whileModal<frmPage>(QStringLiteral("frmPage"), [](frmPage& p) {
            // The prompt shows the name trimmed, while `G.SelectedNames` keeps the padded cell
            // checked at the end.
            EXPECT_EQ(p.txtUser->text(), QStringLiteral("bob"));
            QTest::keyClicks(p.txtMessage, QStringLiteral("call me"));
            QTest::mouseClick(p.cmdPage, Qt::LeftButton);
        });
        pickUserMenu(d, 1, d.mnuPage);
        EXPECT_TRUE(expectRequest("PAGE", "bob             call me"));
        EXPECT_TRUE(d.isVisible()); // the list stays open
    });
    EXPECT_EQ(G.SelectedNames, QStringLiteral("bob             "));
}

// ---- The rights that ztchat-server grants ----

class ChannelListAtServerTest : public ServerConnectedWindowTest
{
};

TEST_F(ChannelListAtServerTest, TheServersRightsLetTheUserPageFromTheChannelList)
{
    PeerUser bob("Bob");
    ASSERT_TRUE(login(bob));
    // The rights come from the server in their own time after the login, so they are waited for
    // and not read at once.
    ASSERT_TRUE(Pump::waitFor([] { return !G.UserRights.isEmpty(); }));
    EXPECT_EQ(G.UserRights, QStringLiteral("YYYYY"));
    EXPECT_TRUE(w().mnuPage->isEnabled());
    EXPECT_TRUE(w().mnuPageUser->isEnabled());
    EXPECT_TRUE(G.CanBroadcast);
    EXPECT_TRUE(G.CanStickyOnTop);
    EXPECT_FALSE(w().Toolbar1Button(24)->isEnabled()); // "Y" last: no Lock button for a user

    // Set near the end of the handler. A failed `ASSERT_` inside the lambda leaves just the
    // lambda, so this stays false and the wait below fails the test.
    bool paged = false;
    script().expectModal(QStringLiteral("frmChannels"), [&](QWidget* widget) {
        auto* d = qobject_cast<frmChannels*>(widget);
        ASSERT_NE(d, nullptr);
        QApplication::setActiveWindow(d);
        // The list asks for the users of its first channel, Public, where Bob is.
        ASSERT_TRUE(Pump::waitFor([&] { return d->lstUsers->count() == 2; }));
        // The blank after the name matches the padding of its column, so a longer nickname such as
        // "Bobby" would not be found.
        const auto bobRow = d->lstUsers->findItems(QStringLiteral("Bob "), Qt::MatchStartsWith);
        ASSERT_EQ(bobRow.size(), 1);
        const QPoint at = d->lstUsers->visualItemRect(bobRow.first()).center();
        QTest::mouseClick(d->lstUsers->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseClick(d->lstUsers->viewport(), Qt::RightButton, {}, at);
        ASSERT_TRUE(d->mnuUserMenu->isVisible());
        EXPECT_TRUE(d->mnuPage->isEnabled());
        d->mnuUserMenu->hide();
        // Queued before `trigger()`, because the prompt has to be filled in and closed while it is
        // modal.
        script().expectModal(QStringLiteral("frmPage"), [](QWidget* page) {
            auto* p = qobject_cast<frmPage*>(page);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->txtUser->text(), QStringLiteral("Bob"));
            QTest::keyClicks(p->txtMessage, QStringLiteral("call me"));
            QTest::mouseClick(p->cmdPage, Qt::LeftButton);
        });
        d->mnuPage->trigger();
        paged = true;
        // Closes the list, which ends its modal loop.
        QTest::mouseClick(d->cmdReturn, Qt::LeftButton);
    });
    // The menu command asks the real server for the list here, where the tests above send the
    // "LIST" answer themselves.
    w().mnuListChannels->trigger();
    ASSERT_TRUE(Pump::waitFor([&] { return paged; }, 5000)) << "the channel list never opened";
    // The page reaches Bob through the server.
    const auto page = bob.waitFor("SERVER", "PAGE");
    ASSERT_TRUE(page);
    // The cell that named the receiver in the request holds the sender, "me", when the page
    // arrives; the text follows unchanged.
    EXPECT_EQ(page->data, DatagramFrame::nameCell(QByteArray("me")) + "call me");
}

} // namespace
