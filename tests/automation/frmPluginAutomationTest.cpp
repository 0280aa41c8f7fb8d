// The automation rule editor, driven through its widgets: load, choosing, adding, saving,
// deleting, the checks and the limit, and the sound and trigger buttons.

#include "dialogs/frmPluginAutomation.h"

#include "automation/PluginTestSupport.h"
#include "settings/Globals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// The caption expected on the refusals from the add button, the missing plug-in and the full table
// alike. The delete question carries a title of its own.
const QString kTitle = QStringLiteral("Zolvane Trevik Chat Client");

// Works the editor through clicks and keystrokes, then compares its widgets with the slots of
// G.PluginRule, where a slot with an empty name counts as free. Message boxes and file dialogs are
// answered from script(), so an answer has to be queued before the click that brings the box up.
class EditorTest : public PluginHostTest
{
protected:
    // The first call puts two plug-ins in the scratch folder and loads the main window. Later
    // calls only use the menu again, so a test can reopen the editor without losing its state.
    // Rules meant to be listed from the start have to be stored before this call.
    frmPluginAutomation& open()
    {
        if (!main) {
            // Both programs have to be there before the client loads. One added or removed later
            // needs a rescan to be noticed.
            addPlugin(QStringLiteral("stock"));
            addPlugin(QStringLiteral("verse"));
            loadClient();
        }
        main->mnuAutomatePlugins->trigger();
        frmPluginAutomation* e = Forms::find<frmPluginAutomation>();
        EXPECT_NE(e, nullptr);
        Pump::events();
        return *e;
    }

    static void type(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        // Typing then replaces the old text instead of adding to it.
        box->selectAll();
        // An empty string gives keyClicks no key to send, so the selected text is removed with
        // Delete.
        if (text.isEmpty())
            QTest::keyClick(box, Qt::Key_Delete);
        else
            QTest::keyClicks(box, text);
    }
    // Toggles the box, it does not set it: a second call takes the tick away again.
    static void tick(QCheckBox* box)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
    }
    static void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Clicks the row showing that text; the n-th such row when several do.
    static void choose(QListWidget* list, const QString& text, int n = 0)
    {
        // The match minds the case, so "Daily" does not find a row that reads "daily".
        const auto rows = list->findItems(text, Qt::MatchExactly);
        // Guards rows[n] below. A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_GT(rows.size(), n) << text.toStdString();
        // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to
        // the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(rows[n]).center());
    }
    // Top to bottom as displayed, so comparing the result checks the sorting as well as the
    // content.
    static QStringList rows(const QListWidget* list)
    {
        QStringList r;
        for (int i = 0; i < list->count(); ++i)
            r << list->item(i)->text();
        return r;
    }
    // Writes the slot directly, past the editor's checks, and leaves the fields not named here as
    // they were. An open editor does not list the rule until its list is loaded again.
    static void storeRule(int slot, const QString& name, const QString& plugin = QStringLiteral("Verse"))
    {
        PluginRuleInfo& r = G.PluginRule[slot];
        r.RuleName = name;
        r.PluginName = plugin;
        r.PluginData = name + QStringLiteral(" data");
    }
};

TEST_F(EditorTest, LoadListsRulesAndPlugins)
{
    // Slot 1 stays empty: the list has to skip the gap, and sort by name where slot order would
    // put zeta first.
    storeRule(0, QStringLiteral("zeta"));
    storeRule(2, QStringLiteral("Alpha"));
    storeRule(3, QStringLiteral("beta"));
    frmPluginAutomation& e = open();
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(e.windowTitle(), QStringLiteral("Plugin Automation"));
    EXPECT_EQ(e.Frame1->title(), QStringLiteral("Plugin Automation Rules"));
    EXPECT_EQ(rows(e.lstRules), (QStringList{"Alpha", "beta", "zeta"}));
    ASSERT_EQ(e.cboPlugins->count(), 2);
    // The file is named "stock"; the entry has a capital, as do the plug-in names stored in rules.
    EXPECT_EQ(e.cboPlugins->itemText(0), QStringLiteral("Stock"));
    EXPECT_EQ(e.cboPlugins->currentText(), QStringLiteral("Stock"));
    // A plug-in is already selected here, yet Trigger is off too: it waits for a rule name.
    for (QPushButton* b : {e.cmdAdd, e.cmdDelete, e.cmdTest, e.cmdTrigger})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(e.cmdAdd->text(), QStringLiteral("&Add Rule"));
    EXPECT_EQ(e.txtInterval->maxLength(), 3);
    EXPECT_EQ(e.txtNotBefore->maxLength(), 5);
    EXPECT_FALSE(e.lblIndexPos->isVisible());

    // The name and the sound path switch their buttons.
    type(e.txtRuleName, QStringLiteral("  "));
    // Blanks alone do not count as a name.
    EXPECT_FALSE(e.cmdAdd->isEnabled());
    type(e.txtRuleName, QStringLiteral("Morning"));
    EXPECT_TRUE(e.cmdAdd->isEnabled());
    EXPECT_TRUE(e.cmdTrigger->isEnabled());
    type(e.txtSound, QStringLiteral("ding.wav"));
    EXPECT_TRUE(e.cmdTest->isEnabled());
    type(e.txtSound, QString());
    EXPECT_FALSE(e.cmdTest->isEnabled());

    // An open editor keeps its plug-ins; a rescan shows at the next opening.
    QFile::remove(scratchFile(QStringLiteral("stock")));
    main->mnuPluginRescan->trigger();
    EXPECT_EQ(open().cboPlugins->count(), 2);
    // The old editor has to go before the next opening can show the shorter list. The reference e
    // is not used after this.
    click(e.cmdReturn);
    Pump::events();
    EXPECT_EQ(Forms::find<frmPluginAutomation>(), nullptr);
    EXPECT_EQ(open().cboPlugins->count(), 1);
}

TEST_F(EditorTest, AddChooseSaveAndDelete)
{
    frmPluginAutomation& e = open();
    // The blank at the end is deliberate: the name is stored untrimmed, so the row must be looked
    // up with the blank as well.
    type(e.txtRuleName, QStringLiteral("Morning "));
    e.cboPlugins->setCurrentIndex(1);
    tick(e.chkEnabled);
    tick(e.chkAtInterval);
    tick(e.chkFlashTrayIcon);
    type(e.txtInterval, QStringLiteral("2"));
    type(e.txtNotBefore, QStringLiteral("13:00"));
    type(e.txtNotAfter, QStringLiteral("17:00"));
    type(e.txtPluginData, QStringLiteral("john 3:16"));
    tick(e.chkPlaySound);
    type(e.txtSound, QStringLiteral("ding.wav"));
    click(e.cmdAdd);

    const PluginRuleInfo& r = G.PluginRule[0];
    EXPECT_EQ(r.RuleName, QStringLiteral("Morning "));
    EXPECT_EQ(r.PluginName, QStringLiteral("Verse"));
    EXPECT_EQ(r.PluginData, QStringLiteral("john 3:16"));
    EXPECT_EQ(r.Interval, 2);
    // A new rule starts its countdown at the full interval.
    EXPECT_EQ(r.MinutesLeft, 2);
    EXPECT_EQ(r.NotBefore, QStringLiteral("13:00"));
    EXPECT_EQ(r.NotAfter, QStringLiteral("17:00"));
    EXPECT_TRUE(r.Enabled && r.AtInterval && r.PlaySound && r.FlashTrayIcon);
    EXPECT_FALSE(r.AtConnect);
    EXPECT_EQ(r.Sound, QStringLiteral("ding.wav"));
    // Cleared for the next rule; the name and the tray box stay.
    EXPECT_EQ(rows(e.lstRules), QStringList{"Morning "});
    EXPECT_TRUE(e.txtPluginData->text().isEmpty());
    EXPECT_EQ(e.cboPlugins->currentIndex(), -1);
    EXPECT_FALSE(e.chkEnabled->isChecked());
    EXPECT_TRUE(e.chkFlashTrayIcon->isChecked());
    EXPECT_EQ(e.txtRuleName->text(), QStringLiteral("Morning "));
    // Off although the name is still there, so the same rule is not added twice by a second click.
    // Typing a name turns it on again.
    EXPECT_FALSE(e.cmdAdd->isEnabled());

    // Choosing the row fills the boxes and edits that slot; a save with a new name renames it.
    G.PluginRule[0].MinutesLeft = 1;
    choose(e.lstRules, QStringLiteral("Morning "));
    EXPECT_EQ(e.txtPluginData->text(), QStringLiteral("john 3:16"));
    EXPECT_EQ(e.txtInterval->text(), QStringLiteral("2"));
    EXPECT_EQ(e.cboPlugins->currentText(), QStringLiteral("Verse"));
    EXPECT_TRUE(e.chkAtInterval->isChecked());
    EXPECT_EQ(e.lblIndexPos->text(), QStringLiteral("0"));
    EXPECT_EQ(e.cmdAdd->text(), QStringLiteral("&Save Rule"));
    EXPECT_TRUE(e.cmdDelete->isEnabled());
    EXPECT_TRUE(e.cmdTest->isEnabled());
    type(e.txtRuleName, QStringLiteral("Noon"));
    click(e.cmdAdd);
    EXPECT_EQ(G.PluginRule[0].RuleName, QStringLiteral("Noon"));
    // The countdown stood at 1 before the save. Saving starts it over from the interval, even
    // though the interval itself did not change.
    EXPECT_EQ(G.PluginRule[0].MinutesLeft, 2);
    // The rename went into the chosen slot and did not add a second rule.
    EXPECT_TRUE(G.PluginRule[1].RuleName.isEmpty());
    EXPECT_EQ(rows(e.lstRules), QStringList{"Noon"});

    // Delete asks first; No keeps the rule.
    choose(e.lstRules, QStringLiteral("Noon"));
    script()
        .expectMsgBox(QStringLiteral("Delete rule 'Noon', Are you sure?  "), Mb::No)
        .title(QStringLiteral("Delete Automation Rule?"));
    click(e.cmdDelete);
    EXPECT_EQ(G.PluginRule[0].RuleName, QStringLiteral("Noon"));
    EXPECT_EQ(script().last()->style, Mb::YesNo | Mb::Question);
    script().expectMsgBox(QStringLiteral("Delete rule 'Noon'"), Mb::Yes);
    // Answering No left the row chosen, so Delete can be clicked again without choosing it first.
    click(e.cmdDelete);
    // The slot is emptied in place. What the delete leaves in it is harmless only as long as the
    // next save into the slot overwrites it, which the limit test checks for the tray flag.
    const PluginRuleInfo& freed = G.PluginRule[0];
    EXPECT_TRUE(freed.RuleName.isEmpty() && freed.PluginName.isEmpty() && freed.PluginData.isEmpty());
    EXPECT_EQ(freed.Interval, 0);
    EXPECT_FALSE(freed.Enabled || freed.AtInterval || freed.PlaySound);
    EXPECT_EQ(freed.MinutesLeft, 2); // kept, as is FlashTrayIcon
    EXPECT_TRUE(freed.FlashTrayIcon);
    EXPECT_TRUE(rows(e.lstRules).isEmpty());
    EXPECT_FALSE(e.cmdDelete->isEnabled());
}

TEST_F(EditorTest, RulesOfTheSameNameEachKeepTheirSlot)
{
    storeRule(0, QStringLiteral("Daily"));
    storeRule(4, QStringLiteral("daily"), QStringLiteral("Stock"));
    storeRule(5, QStringLiteral("Daily"));
    frmPluginAutomation& e = open();
    // Sorted without regard to case, equal names in slot order: 0, 4, 5. A sort that minds the
    // case would put the two "Daily" rows together.
    EXPECT_EQ(rows(e.lstRules), (QStringList{"Daily", "daily", "Daily"}));

    choose(e.lstRules, QStringLiteral("daily"));
    EXPECT_EQ(e.lblIndexPos->text(), QStringLiteral("4"));
    EXPECT_EQ(e.cboPlugins->currentText(), QStringLiteral("Stock"));
    // The second exact match is the third row, as "daily" between them does not count.
    choose(e.lstRules, QStringLiteral("Daily"), 1);
    EXPECT_EQ(e.lblIndexPos->text(), QStringLiteral("5"));
    script().expectMsgBox(QStringLiteral("Delete rule 'Daily'"), Mb::Yes);
    click(e.cmdDelete);
    // A delete that searched by name would have emptied slot 0, the first "Daily", instead of 5.
    EXPECT_FALSE(G.PluginRule[0].RuleName.isEmpty());
    EXPECT_TRUE(G.PluginRule[5].RuleName.isEmpty());
    EXPECT_EQ(rows(e.lstRules), (QStringList{"Daily", "daily"}));
}

TEST_F(EditorTest, ChecksInTheirOrder)
{
    // Several boxes are wrong at once, and each correction brings up the next refusal: plug-in,
    // interval, Not Before, Not After.
    frmPluginAutomation& e = open();
    type(e.txtRuleName, QStringLiteral("Rule"));
    // The editor opens with the first plug-in selected, so the choice has to be taken away.
    e.cboPlugins->setCurrentIndex(-1);
    tick(e.chkAtInterval);
    type(e.txtNotBefore, QStringLiteral("7:30"));
    type(e.txtNotAfter, QStringLiteral("12.30"));

    const QString timeText =
        QStringLiteral("When entering a 'Not Before' or 'Not After' time, you should use "
                       "military time format, such as 06:30 or 18:00  ");
    script().expectMsgBox(QStringLiteral("You must select a plugin for this rule.   ")).title(kTitle);
    click(e.cmdAdd);
    EXPECT_EQ(script().last()->style, Mb::Critical);
    e.cboPlugins->setCurrentIndex(0);
    script().expectMsgBox(QStringLiteral("For 'At Interval' plugins, you must specify an interval.  "));
    click(e.cmdAdd);
    EXPECT_EQ(QApplication::focusWidget(), e.txtInterval);
    // Text that is no number still counts as an interval given; it is saved as 0, as checked
    // below.
    type(e.txtInterval, QStringLiteral("abc"));
    script().expectMsgBox(timeText);
    click(e.cmdAdd);
    // Both time refusals use the same text, so the focus is what tells which box was meant.
    EXPECT_EQ(QApplication::focusWidget(), e.txtNotBefore);
    type(e.txtNotBefore, QStringLiteral("0x:15"));
    script().expectMsgBox(timeText);
    click(e.cmdAdd);
    // 0x:15 was accepted, so this refusal is about the 12.30 in the other box.
    EXPECT_EQ(QApplication::focusWidget(), e.txtNotAfter);
    type(e.txtNotAfter, QStringLiteral("24:00"));
    // None of the refused saves may have written to the slot.
    EXPECT_TRUE(G.PluginRule[0].RuleName.isEmpty());
    click(e.cmdAdd);
    EXPECT_EQ(G.PluginRule[0].RuleName, QStringLiteral("Rule"));
    EXPECT_EQ(G.PluginRule[0].Interval, 0);

    // A number beyond 16 bits leaves the interval and the countdown as they were.
    G.PluginRule[0].Interval = 7;
    G.PluginRule[0].MinutesLeft = 6;
    choose(e.lstRules, QStringLiteral("Rule"));
    // Read as 9,000,000,000. The exponent is what gets so large a number into a box of three
    // characters.
    type(e.txtInterval, QStringLiteral("9e9"));
    click(e.cmdAdd);
    EXPECT_EQ(G.PluginRule[0].Interval, 7);
    // Had the countdown been started over it would be 7, which is why the two were set to
    // different values.
    EXPECT_EQ(G.PluginRule[0].MinutesLeft, 6);
}

TEST_F(EditorTest, TheTwentySecondRuleMeetsTheLimit)
{
    // Fills slots 0 to 19. The add below lands in slot 20, and the one after it is refused.
    for (int slot = 0; slot < 20; ++slot)
        storeRule(slot, QStringLiteral("r%1").arg(slot));
    frmPluginAutomation& e = open();
    type(e.txtRuleName, QStringLiteral("twenty-first"));
    click(e.cmdAdd);
    EXPECT_EQ(G.PluginRule[20].RuleName, QStringLiteral("twenty-first"));
    // No plug-in was picked in this test; the first entry was selected when the editor opened.
    EXPECT_EQ(G.PluginRule[20].PluginName, QStringLiteral("Stock"));
    // The plug-in box came back empty after the save.
    e.cboPlugins->setCurrentIndex(0);
    script()
        .expectMsgBox(QStringLiteral("There is a limit of 20 plugin automation rules. You have reached this "
                                     "limit.  To add a rule, you must delete one or more existing rules."))
        .title(kTitle);
    type(e.txtRuleName, QStringLiteral("one more"));
    click(e.cmdAdd);
    EXPECT_EQ(script().last()->style, Mb::Critical);

    // A freed slot takes the next rule, whatever the delete left there.
    G.PluginRule[3] = PluginRuleInfo{};
    // Set as a leftover, so a save that only ever switches the flag on would be caught.
    G.PluginRule[3].FlashTrayIcon = true;
    // The slot was emptied without the editor, so its list has to be read again.
    e.Load_Rule_List();
    e.cboPlugins->setCurrentIndex(1);
    // tick() toggles, so the state is looked at first.
    if (e.chkFlashTrayIcon->isChecked()) tick(e.chkFlashTrayIcon);
    // The refusal left the name in its box and the button on, so nothing is typed again.
    click(e.cmdAdd);
    EXPECT_EQ(G.PluginRule[3].RuleName, QStringLiteral("one more"));
    EXPECT_FALSE(G.PluginRule[3].FlashTrayIcon);
}

TEST_F(EditorTest, UnlistedPluginShowsNoChoice)
{
    // No program of that name is in the scratch folder.
    storeRule(0, QStringLiteral("Gone"), QStringLiteral("Weather"));
    frmPluginAutomation& e = open();
    choose(e.lstRules, QStringLiteral("Gone"));
    EXPECT_EQ(e.cboPlugins->currentIndex(), -1);
    script().expectMsgBox(QStringLiteral("You must select a plugin for this rule."));
    click(e.cmdAdd);
    // The refused save leaves the stored name alone, so the rule still names its plug-in should
    // that be installed again.
    EXPECT_EQ(G.PluginRule[0].PluginName, QStringLiteral("Weather"));
    // A name in another case is the listed plug-in.
    G.PluginRule[0].PluginName = QStringLiteral("VERSE");
    // Clicking the row that is already chosen fills the boxes from the slot again.
    choose(e.lstRules, QStringLiteral("Gone"));
    EXPECT_EQ(e.cboPlugins->currentText(), QStringLiteral("Verse"));
}

TEST_F(EditorTest, SoundTriggerAndReturn)
{
    storeRule(0, QStringLiteral("Kept"));
    frmPluginAutomation& e = open();

    script().expectOpenFile(QStringLiteral("/sounds/ding.wav"));
    click(e.cmdBrowse);
    EXPECT_EQ(script().last()->filter, QStringLiteral("Sound Files (*.wav)|*.wav"));
    EXPECT_EQ(e.txtSound->text(), QStringLiteral("/sounds/ding.wav"));
    type(e.txtSound, QStringLiteral("other.wav"));
    script().expectOpenFile(QString()); // cancelled: the file chosen last
    click(e.cmdBrowse);
    EXPECT_EQ(e.txtSound->text(), QStringLiteral("/sounds/ding.wav"));
    click(e.cmdTest);
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[0].file, QStringLiteral("/sounds/ding.wav"));
    EXPECT_EQ(sounds.played[0].flags, 1);
    G.SoundMuted = true;
    click(e.cmdTest);
    // Still the one sound from before: muting holds for the test button too.
    EXPECT_EQ(sounds.played.size(), 1u);

    // Trigger launches what the boxes hold, saved or not.
    type(e.txtRuleName, QStringLiteral("Unsaved"));
    e.cboPlugins->setCurrentIndex(1);
    type(e.txtPluginData, QStringLiteral("tab=2 john 3:16"));
    click(e.cmdTrigger);
    ASSERT_EQ(desktop.started.size(), 1u);
    EXPECT_EQ(desktop.started[0].program, scratchFile(QStringLiteral("verse")));
    // The tab token is taken out of the data and gets a line of its own. The file name is in lower
    // case although the box shows "Verse".
    EXPECT_EQ(scratchBytes(QStringLiteral("verse.txt")).toStdString(),
              portLine() + "Data=john 3:16\r\nTab=2\r\n");
    // With no plug-in chosen the request begins with a blank: nothing starts.
    e.cboPlugins->setCurrentIndex(-1);
    click(e.cmdTrigger);
    // The name of a request ends at its first blank, so here it is empty and matches no plug-in.
    EXPECT_EQ(desktop.started.size(), 1u);

    // Return drops what was not saved.
    choose(e.lstRules, QStringLiteral("Kept"));
    type(e.txtPluginData, QStringLiteral("changed"));
    click(e.cmdReturn);
    // The text storeRule made from the name, not the one typed.
    EXPECT_EQ(G.PluginRule[0].PluginData, QStringLiteral("Kept data"));
}

} // namespace
