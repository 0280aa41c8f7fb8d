// The buddy list: adding and removing buddies with the menu kept in step, the entries'
// clicks and the user menu's buddy command, and the names in Client.INI after a save.

#include "window/BuddyList.h"

#include "connection/DatagramFrame.h"
#include "platform/RichTextBox.h"
#include "settings/SettingsFile.h"
#include "support/PeerUser.h"
#include "window/PeerConnectedWindow.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>

namespace {

// Here the test's own peer stands at the other end of the connection, so what the window sends can
// be checked frame by frame. Unless a test sends an answer, entries that a removal disabled stay
// disabled.
class BuddyListTest : public PeerConnectedWindowTest
{
protected:
    // The Buddy List menu as shown: each entry's caption, "(off)" after a disabled one.
    QStringList menu() const
    {
        QStringList out;
        for (QAction* a : main->mnuBuddyList->actions())
            out << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (off)"));
        return out;
    }
    QStringList buddySlots() const
    {
        // Stops at BuddyCount, so something left behind in a higher slot does not show here and
        // needs a check of its own.
        QStringList out;
        for (int i = 1; i <= G.BuddyCount; ++i)
            out << G.Buddy[i];
        return out;
    }
    // The last line printed in the selected tab.
    QString lastNotice() const
    {
        // The empty parts are skipped because a line break at the end of the text would otherwise
        // make the last part an empty string.
        const QStringList lines =
            main->txtMessages[main->selectedTab()]->Text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        return lines.isEmpty() ? QString() : lines.last();
    }
    // The flag picks the direction: true adds the name, false in the next helper removes it.
    void add(const QString& name) { w().Add_Buddy(name, true); }
    void remove(const QString& name) { w().Add_Buddy(name, false); }
    ::testing::AssertionResult nothingSent() { return nothingSentBeforeMarker(peer, w()); }
};

} // namespace

TEST_F(BuddyListTest, AddingPutsTheBuddyInTheNextSlotWithAnEnabledEntryAndSendsNothing)
{
    add(QStringLiteral("  Ann  "));
    EXPECT_EQ(lastNotice(), QStringLiteral("Ann has been added to your buddy list"));
    add(QStringLiteral("Bob & Co"));
    EXPECT_EQ(buddySlots(), (QStringList{"Ann", "Bob & Co"}));
    // Qt takes a single & in an action's text as the mark of a shortcut key, so the menu text
    // doubles it, while the slot and entryCaption keep the name as typed.
    EXPECT_EQ(menu(), (QStringList{"Refresh Buddy List", "Ann", "Bob && Co"}));
    EXPECT_EQ(w().buddyList().entryCaption(2), QStringLiteral("Bob & Co"));
    EXPECT_TRUE(nothingSent());

    // Already listed, in other case or with blanks around: nothing changes, whichever slot holds it.
    w().mnuBuddy[2]->setEnabled(false);
    // Entry 2 has just been disabled, so a refused add that rebuilt the menu or enabled the entry
    // again would show up in the comparison below.
    for (const char* again : {"ANN", " bob & co "}) {
        SCOPED_TRACE(again);
        add(QString::fromLatin1(again));
        EXPECT_EQ(lastNotice(),
                  QString::fromLatin1(again).trimmed() + QStringLiteral(" is already defined as a buddy"));
        EXPECT_EQ(buddySlots(), (QStringList{"Ann", "Bob & Co"}));
        EXPECT_EQ(menu(), (QStringList{"Refresh Buddy List", "Ann", "Bob && Co (off)"}));
    }
    EXPECT_TRUE(nothingSent());
}

TEST_F(BuddyListTest, AFullListRefusesTheTwentyFirstButNamesADuplicateFirst)
{
    for (int i = 1; i <= 20; ++i)
        add(QStringLiteral("buddy%1").arg(i));
    ASSERT_EQ(G.BuddyCount, 20);
    const QStringList full = menu();
    // Twenty buddies and the refresh entry in front of them.
    ASSERT_EQ(full.size(), 21);

    // The list is full and the name is on it in other case, so both refusals would fit; the
    // duplicate has to be reported, not the limit.
    add(QStringLiteral("BUDDY7"));
    EXPECT_EQ(lastNotice(), QStringLiteral("BUDDY7 is already defined as a buddy"));
    add(QStringLiteral("newcomer"));
    EXPECT_EQ(lastNotice(), QStringLiteral("You have reached the maximum number of buddies."));
    EXPECT_EQ(G.BuddyCount, 20);
    EXPECT_EQ(menu(), full);
    EXPECT_TRUE(nothingSent());
}

TEST_F(BuddyListTest, RemovingClosesUpTheSlotsRebuildsTheMenuDisabledAndAsksTheServer)
{
    for (const char* n : {"Ann", "Bob", "Cy"})
        add(QString::fromLatin1(n));

    // Found in spite of the case and the blanks. Bob leaves slot 2, Cy moves from 3 to 2 and the
    // count drops to 2.
    remove(QStringLiteral(" bob "));
    EXPECT_EQ(buddySlots(), (QStringList{"Ann", "Cy"}));
    // Beyond the count now, so buddySlots() would not show a copy of Cy left behind here.
    EXPECT_TRUE(G.Buddy[3].isEmpty());
    // The rebuilt entries start disabled, Ann's too, although it was enabled before. GETBUDDIES
    // asks who is logged on.
    EXPECT_EQ(menu(), (QStringList{"Refresh Buddy List", "Ann (off)", "Cy (off)"}));
    // The pointer is cleared along with its entry, so that nothing reaches for an action that has
    // left the menu.
    EXPECT_EQ(w().mnuBuddy[3], nullptr);
    EXPECT_TRUE(sent("GETBUDDIES", QStringLiteral(" ")));
    EXPECT_EQ(lastNotice(), QStringLiteral("bob has been removed from your buddy list"));

    // The new one goes into slot and entry 3, and all three are saved.
    add(QStringLiteral("Dee"));
    EXPECT_EQ(menu(), (QStringList{"Refresh Buddy List", "Ann (off)", "Cy (off)", "Dee"}));
    ASSERT_TRUE(Save_Settings());
    const QString ini = iniText();
    const qsizetype ann = ini.indexOf(QStringLiteral("Buddy=Ann\r\n"));
    const qsizetype cy = ini.indexOf(QStringLiteral("Buddy=Cy\r\n"));
    const qsizetype dee = ini.indexOf(QStringLiteral("Buddy=Dee\r\n"));
    // indexOf gives -1 for a missing line, so a first position of at least 0 and strictly rising
    // ones prove that all three are there, in slot order.
    EXPECT_TRUE(ann >= 0 && ann < cy && cy < dee) << ini.toStdString();
    // Exactly three lines, so the removed Bob has not stayed in the file.
    EXPECT_EQ(ini.count(QStringLiteral("Buddy=")), 3);

    // An unknown name rebuilds the same menu, still asks and still tells.
    remove(QStringLiteral("Zed"));
    EXPECT_EQ(buddySlots(), (QStringList{"Ann", "Cy", "Dee"}));
    // Dee's entry was enabled a moment ago; that it is off now shows that the menu was rebuilt
    // even though no name was removed.
    EXPECT_EQ(menu(), (QStringList{"Refresh Buddy List", "Ann (off)", "Cy (off)", "Dee (off)"}));
    EXPECT_TRUE(sent("GETBUDDIES", QStringLiteral(" ")));
    EXPECT_EQ(lastNotice(), QStringLiteral("Zed has been removed from your buddy list"));
}

TEST_F(BuddyListTest, RemovingTheOnlyBuddyLeavesTheSmallLetterCaptionDisabled)
{
    add(QStringLiteral("Ann"));
    remove(QStringLiteral("ANN"));
    EXPECT_EQ(G.BuddyCount, 0);
    // With no buddy left, the refresh entry itself turns into this disabled caption, so the menu
    // still has one entry.
    EXPECT_EQ(menu(), QStringList{"(no buddies defined) (off)"});
    EXPECT_TRUE(sent("GETBUDDIES", QStringLiteral(" ")));
    ASSERT_TRUE(Save_Settings());
    EXPECT_FALSE(iniText().contains(QStringLiteral("Buddy=")));

    // Adding again brings the refresh entry back.
    add(QStringLiteral("Bob"));
    EXPECT_EQ(menu(), (QStringList{"Refresh Buddy List", "Bob"}));
}

TEST_F(BuddyListTest, EntriesRefreshTheListOrStartAMessageToTheBuddy)
{
    add(QStringLiteral("Bob & Co"));
    w().mnuBuddy[0]->trigger();
    EXPECT_TRUE(sent("GETBUDDIES", QStringLiteral(" ")));

    w().mnuBuddy[1]->trigger();
    EXPECT_TRUE(G.BroadcastPreselect);
    // Eight characters and eight blanks, with a single &: the name must not be taken from the menu
    // text, where the & is doubled.
    EXPECT_EQ(G.BroadcastPreselectName, QStringLiteral("Bob & Co        "));
    EXPECT_TRUE(sent("GETUSERS", QStringLiteral(" ")));

    // A name longer than a cell is cut at 16.
    add(QStringLiteral("Bartholomew Jones"));
    // Calls the handler directly with the entry's index, which is also the buddy's slot. The name
    // has 17 characters, so the cell loses its last letter.
    w().mnuBuddy_Click(2);
    EXPECT_EQ(G.BroadcastPreselectName, QStringLiteral("Bartholomew Jone"));
    EXPECT_TRUE(sent("GETUSERS", QStringLiteral(" ")));
}

TEST_F(BuddyListTest, UserMenuCommandAddsOrRemovesTheCurrentEntryByItsTag)
{
    QListWidget* list = w().lstUsers[1];
    // The list holds the name as a padded cell, and the buddy must still come out as plain
    // "carol", without the blanks.
    list->addItem(DatagramFrame::nameCell(QStringLiteral("carol")));
    list->setCurrentRow(0);

    // The action's data decides whether its click adds or removes. The test sets it by hand, so
    // the same action is tried both ways on the same current row.
    w().mnuAddBuddy->setData(QStringLiteral("ADD"));
    w().mnuAddBuddy->trigger();
    EXPECT_EQ(buddySlots(), QStringList{"carol"});
    EXPECT_EQ(lastNotice(), QStringLiteral("carol has been added to your buddy list"));

    w().mnuAddBuddy->setData(QStringLiteral("REMOVE"));
    w().mnuAddBuddy->trigger();
    EXPECT_EQ(buddySlots(), QStringList());
    // Only the removal asks the server; adding, as the first test shows, sends nothing.
    EXPECT_TRUE(sent("GETBUDDIES", QStringLiteral(" ")));
}
