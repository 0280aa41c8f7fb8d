// The Program Options panel: opening it from the menus and the toolbar, the load, the tab
// switch, Apply with its pushes into the main window, Cancel, the Sound and Color tabs,
// the layout of its captions, and the File menu's Save Settings.

#include "dialogs/frmOptionsPanel.h"

#include "platform/RichTextBox.h"
#include "platform/Screen.h"
#include "platform/SystemMenu.h"
#include "platform/WindowHelpers.h"
#include "settings/Globals.h"
#include "support/FileSizeLimit.h"
#include "support/PermissionsHold.h"
#include "support/ShownTip.h"
#include "window/MainWindowTestSupport.h"
#include "window/frmOnTop.h"
#include "window/frmTaskbar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <cerrno>
#include <cstring>

namespace {

// Drives the Program Options panel through simulated clicks and keys, and checks three places
// after each step: the panel's own controls, the global settings in G, and the windows Apply
// pushes into. A test normally writes an ini with loadWith, which also loads the main window, then
// opens the panel from a menu item and works on the object that open returns. File, colour and
// message dialogs are answered by a script, so the answer has to be queued before the click that
// asks for it. Cancel, OK and the close box take effect once events are pumped, and the next
// opening then builds a new panel that reads G afresh. The tests at the end leave the panel and
// run the main window's Save Settings item instead.
class OptionsPanelTest : public MainWindowTest
{
protected:
    frmClient& loadWith(QStringList ini = {})
    {
        // The list is taken by value, so this line goes into a private copy, after the caller's
        // own lines. The load test depends on it: it expects chkSave to be unticked without naming
        // the setting itself.
        ini << QStringLiteral("Autosave=False");
        writeIni(ini);
        return load();
    }

    // Opens the panel as the user does, from the File menu.
    frmOptionsPanel& open(QAction* item)
    {
        // The trigger runs the menu handler before it returns, so the panel can be looked up right
        // after it. The returned reference is good until that panel is closed and events are
        // pumped; a test that opens a second panel has to take a new one.
        item->trigger();
        frmOptionsPanel* p = Forms::find<frmOptionsPanel>();
        EXPECT_NE(p, nullptr);
        return *p;
    }

    // A click on a check box or option button lands on its box, not past its caption.
    static void click(QAbstractButton* b)
    {
        // Half the height centres the click vertically: on a box 20 pixels high it lands at (6,
        // 10).
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }

    // Replaces the box's text by typing; an empty text erases it.
    static void type(QLineEdit* box, const QString& text)
    {
        // Selecting everything first makes the next key replace the old text instead of adding to
        // it.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        // Typing an empty string sends no keys and would leave the old text selected but still
        // there, so erasing needs a Delete of its own.
        if (text.isEmpty())
            QTest::keyClick(box, Qt::Key_Delete);
        else
            QTest::keyClicks(box, text);
    }

    // Choosing a row this way counts as the user's click, which is what fills txtSound and gives
    // Browse and Test a row to work on.
    static void highlightRow(QListWidget* list, int row)
    {
        // A list receives its mouse events on the viewport, and visualItemRect gives its rectangle
        // in viewport coordinates, so the two fit without conversion.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }

    // Ticks or clears the highlighted row with the keyboard.
    static void toggleRow(QListWidget* list, int row)
    {
        // The space key acts on the current row, so the click has to come first. As a side effect
        // the toggled row is also the chosen one afterwards, which the sound row test uses to
        // check txtSound.
        highlightRow(list, row);
        QTest::keyClick(list, Qt::Key_Space);
    }

    // Entry boxes and lists paint their background with the Base role, so this is the colour to
    // compare for lstUsers and txtSend.
    static QColor base(const QWidget* w) { return w->palette().color(QPalette::Base); }

    // The one frame shown, by its object name.
    static QString visibleFrame(const frmOptionsPanel& p)
    {
        // Names are collected rather than returned at the first hit, so two frames shown together
        // give a joined text such as "fraGeneralOptions,fraSoundOptions" that matches no expected
        // name, and no frame gives an empty one. isHidden reports a frame's own state, whether or
        // not the panel itself is on screen.
        QStringList shown;
        for (QGroupBox* f :
             {p.fraGeneralOptions, p.fraSoundOptions, p.fraColorOptions, p.fraPresetMacros, p.fraPopupMacros})
            if (!f->isHidden()) shown << f->objectName();
        return shown.join(QLatin1Char(','));
    }
};

} // namespace

// ---- Opening ----

TEST_F(OptionsPanelTest, EachMenuItemAndToolbarButtonShowsItsTabWithoutReloading)
{
    // The panel is opened once and stays open for the whole test. Changes made before the loop
    // serve as markers: a reload on any later menu item would overwrite them from G.
    frmClient& w = loadWith();
    frmOptionsPanel& p = open(w.mnuOptions);
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(p.windowTitle(), QStringLiteral("Program Options"));
    EXPECT_EQ(p.tabOptions->currentIndex(), 0);
    EXPECT_EQ(visibleFrame(p), QStringLiteral("fraGeneralOptions"));

    // Unapplied work on two tabs, and a colour picked in the sample.
    click(p.chkConnect);
    ASSERT_TRUE(p.chkConnect->isChecked());
    type(p.txtPopupMacro[3], QStringLiteral("brb"));
    script().expectColour(QColor(255, 0, 0));
    p.cmdBackColor->click();
    // Colour numbers hold red in the lowest byte, then green, then blue, that is red + 256 * green
    // + 65536 * blue. Pure red is therefore 255, pure green 65280 and pure blue 16711680; the
    // tests below use the same numbers.
    ASSERT_EQ(p.SampleBackColor, 255);

    struct Case
    {
        QAction* item;
        int tab;
        const char* frame;
    };
    // The order matters: apart from the last row, each one asks for a different tab than the row
    // before it, starting from tab 0. A frame the switch forgot to hide would so turn up next to
    // the new one.
    const Case cases[] = {
        {w.mnuSoundOptions, 1, "fraSoundOptions"},
        {w.mnuEditPopupMacros, 4, "fraPopupMacros"},
        {w.mnuMacros, 3, "fraPresetMacros"},
        {w.mnuOptions, 0, "fraGeneralOptions"},
        {w.mnuColorOptions, 2, "fraColorOptions"},
        {w.Toolbar1Button(21), 1, "fraSoundOptions"},
        {w.Toolbar1Button(20), 0, "fraGeneralOptions"},
        {w.Toolbar1Button(22), 2, "fraColorOptions"},
        {w.mnuColorOptions, 2, "fraColorOptions"}, // the tab already selected shows it again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        c.item->trigger();
        // The same address means the open panel was reused and not replaced by a second one.
        EXPECT_EQ(Forms::find<frmOptionsPanel>(), &p);
        EXPECT_EQ(p.tabOptions->currentIndex(), c.tab);
        EXPECT_EQ(visibleFrame(p), QLatin1String(c.frame));
    }
    // Nothing was loaded again.
    EXPECT_TRUE(p.chkConnect->isChecked());
    EXPECT_EQ(p.txtPopupMacro[3]->text(), QStringLiteral("brb"));
    EXPECT_EQ(p.SampleBackColor, 255);
    EXPECT_EQ(p.txtSample->BackColor(), QColor(255, 0, 0));
    // The tick is still only in the box: without Apply the setting keeps its loaded value.
    EXPECT_FALSE(G.AutoConnect);
}

// The frame has to follow the tab however the tab was changed: by a menu item, by the strip
// itself, or by the button on the General tab.
TEST_F(OptionsPanelTest, TheSoundsButtonAndTheTabStripRunTheTabSwitch)
{
    frmClient& w = loadWith();
    frmOptionsPanel& p = open(w.mnuMacros);
    EXPECT_EQ(visibleFrame(p), QStringLiteral("fraPresetMacros"));
    // This stands for a click on the strip. The tab bar signals a change only when the index
    // really differs, which holds here because the panel was opened on tab 3.
    p.tabOptions->setCurrentIndex(0);
    EXPECT_EQ(visibleFrame(p), QStringLiteral("fraGeneralOptions"));
    p.cmdSoundTab->click();
    EXPECT_EQ(p.tabOptions->currentIndex(), 1);
    EXPECT_EQ(visibleFrame(p), QStringLiteral("fraSoundOptions"));
    // A caption the switch does not know hides every frame.
    p.tabOptions->setTabText(4, QStringLiteral("Other"));
    // The method counts tabs from one while the tab bar counts from zero, so 5 means the tab at
    // index 4 that was just renamed. Frames are picked by the caption, which is why a new caption
    // alone is enough to lose the match.
    p.selectOptionsTab(5);
    EXPECT_EQ(visibleFrame(p), QString());
}

// ---- Apply, OK and Cancel on the General tab ----

TEST_F(OptionsPanelTest, ThePingIntervalIsClampedForTheTimerWhileTheBoxKeepsWhatWasTyped)
{
    // 20000 lies within the limits of 10000 and 62000, so the load shows it unchanged.
    frmClient& w = loadWith({QStringLiteral("PingInterval=20000")});
    frmOptionsPanel& p = open(w.mnuOptions);
    EXPECT_EQ(p.txtPingInterval->text(), QStringLiteral("20000"));
    struct Case
    {
        const char* typed;
        int32_t stored;
    };
    // The last row: blanks anywhere in the number are passed over, not only before it.
    const Case cases[] = {
        {"5000", 10000},   {"-3", 10000},          {"", 10000},        {"abc", 10000},
        {"20000", 20000},  {"70000", 62000},       {"30000.5", 30000}, {"99999999999", 30000},
        {"1 5000", 15000}, {" 2 5 0 0 0 ", 25000}, {"- 3", 10000},     {"4 0000x9", 40000},
    };
    // Text without a leading number counts as too small and ends at 10000, as do 5000 and -3,
    // while 70000 is cut to 62000. Reading stops at the first character that cannot belong to the
    // number: "4 0000x9" gives 40000, and the fraction of "30000.5" is dropped. 99999999999 does
    // not fit a 32-bit integer and ends at 30000, not at the upper limit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        type(p.txtPingInterval, QLatin1String(c.typed));
        p.cmdApply->click();
        EXPECT_EQ(G.PingInterval, c.stored);
        EXPECT_EQ(w.tmrPing.Interval(), c.stored);
        // Apply corrects the setting and the timer but does not write the corrected number back,
        // so the box may show 5000 while 10000 is in force.
        EXPECT_EQ(p.txtPingInterval->text(), QLatin1String(c.typed));
    }

    // Cleared pings disable the box, yet Apply still reads it; the timer is not started.
    click(p.chkPing);
    // The text is set directly below because a disabled box takes no typing.
    EXPECT_FALSE(p.txtPingInterval->isEnabled());
    p.txtPingInterval->setText(QStringLiteral("100"));
    p.cmdApply->click();
    EXPECT_FALSE(G.PingServer);
    // The limits hold for a disabled box too: 100 is raised to 10000, and the timer gets that
    // interval even though it is not running.
    EXPECT_EQ(G.PingInterval, 10000);
    EXPECT_EQ(w.tmrPing.Interval(), 10000);
    EXPECT_FALSE(w.tmrPing.Enabled());
    click(p.chkPing);
    EXPECT_TRUE(p.txtPingInterval->isEnabled());
}

TEST_F(OptionsPanelTest, TheCloseItemFlipsOnlyWhenTheBoxDiffersFromTheLoad)
{
    frmClient& w = loadWith();
    // The test needs the menu to belong to this window and the close item to start enabled;
    // otherwise the flips below would prove nothing.
    ASSERT_EQ(G.SysMenuHandle->window(), &w);
    ASSERT_TRUE(G.SysMenuHandle->closeEnabled());
    frmOptionsPanel& p = open(w.mnuOptions);

    // Two clicks touch the box but leave it as loaded. Apply must compare the states and not
    // merely notice that the box was clicked.
    click(p.chkDisableExit);
    click(p.chkDisableExit);
    p.cmdApply->click();
    EXPECT_TRUE(G.SysMenuHandle->closeEnabled());
    EXPECT_FALSE(G.DisableExit);

    click(p.chkDisableExit);
    // The first Apply flips the item and the second has to leave it alone. Flipping on each Apply
    // would enable the item again while the box still asks for it to be disabled.
    p.cmdApply->click();
    p.cmdApply->click();
    EXPECT_FALSE(G.SysMenuHandle->closeEnabled());
    EXPECT_EQ(G.CloseItemInfo.wID, -10);
    EXPECT_TRUE(G.DisableExit);

    // Back to what the last toggling Apply left: nothing to flip.
    click(p.chkDisableExit);
    click(p.chkDisableExit);
    p.cmdApply->click();
    EXPECT_FALSE(G.SysMenuHandle->closeEnabled());
}

TEST_F(OptionsPanelTest, TheLoadTicksTheBoxesFromTheSettingsAndApplyStoresThem)
{
    // These values are mostly chosen to differ from what a bare load gives, so a box that ignored
    // its setting would show. ShowInTaskbar=7 is deliberately outside 0 to 2, the values that have
    // a button.
    frmClient& w = loadWith({QStringLiteral("ServerPopup=False"), QStringLiteral("ForceTabWhisper=True"),
                             QStringLiteral("DisableExit=True"), QStringLiteral("PlugInChar=!"),
                             QStringLiteral("ShowInTaskbar=7"), QStringLiteral("MacroOverlay=False"),
                             QStringLiteral("Macro3=hello there"), QStringLiteral("PopUpMacro0=/away")});
    frmOptionsPanel& p = open(w.mnuOptions);
    EXPECT_FALSE(p.chkServerPopup->isChecked());
    // This box is enabled only while the server popup is off, the reverse of chkServerPopup. The
    // click further down shows that it follows at once, without Apply.
    EXPECT_TRUE(p.chkServerNothing->isEnabled());
    EXPECT_TRUE(p.chkForceWhisper->isChecked());
    EXPECT_TRUE(p.chkDisableExit->isChecked());
    EXPECT_FALSE(p.DisableExitChanged); // the load's tick is silent
    EXPECT_TRUE(p.chkSave->isChecked() == false && p.chkPreviewColor->isChecked());
    EXPECT_EQ(p.txtPluginChar->text(), QStringLiteral("!"));
    // With 7 stored no button matches, and the load leaves the whole group unselected instead of
    // picking one.
    for (QRadioButton* o : p.optTaskbar)
        EXPECT_FALSE(o->isChecked());
    EXPECT_TRUE(p.optSound[1]->isChecked());
    // The pair works in reverse index order: button 0 means overlay on, button 1 means off, so
    // False selects the second.
    EXPECT_TRUE(p.chkMacroOverlay[1]->isChecked());
    EXPECT_EQ(p.txtMacro[3]->text(), QStringLiteral("hello there"));
    EXPECT_EQ(p.txtPopupMacro[0]->text(), QStringLiteral("/away"));
    EXPECT_EQ(p.txtMacro[3]->palette().color(QPalette::Base), QColor(0, 255, 255));

    click(p.chkServerPopup);
    EXPECT_FALSE(p.chkServerNothing->isEnabled());
    click(p.chkForceWhisper);
    click(p.chkMacroOverlay[0]);
    p.tabOptions->setCurrentIndex(4);
    type(p.txtPopupMacro[9], QStringLiteral("  lol  "));
    click(p.chkAutosend);
    p.cmdReturn->click(); // OK: Apply, then the panel goes
    // The panel is destroyed only when events run, so the isLoaded check has to wait for this.
    // From here on p refers to a panel that is gone, and the remaining checks read G and the main
    // window.
    Pump::events();
    EXPECT_FALSE(Forms::isLoaded<frmOptionsPanel>());
    EXPECT_TRUE(G.ServerPopup);
    // Its box was disabled when OK was clicked, but Apply reads the tick regardless of the enabled
    // state and so keeps True.
    EXPECT_TRUE(G.ServerNothing);
    EXPECT_FALSE(G.ForceTabWhisper);
    // With no button selected Apply stores 2, so the 7 from the ini does not survive an OK.
    EXPECT_EQ(G.ShowInTaskbar, 2); // no button selected
    EXPECT_TRUE(G.MacroOverlay);
    // The setting keeps the blanks around the macro exactly as typed, while the menu entry built
    // from it, checked below, shows the trimmed "lol".
    EXPECT_EQ(G.PopUpMacro[9], QStringLiteral("  lol  "));
    EXPECT_FALSE(G.PopupMacroAutosend);
    EXPECT_EQ(G.PlugInChar, QStringLiteral("!"));
    // The input line's menu is rebuilt from the new macros.
    EXPECT_TRUE(w.mSendMacro[9]->isVisible());
    EXPECT_EQ(w.mSendMacro[9]->text(), QStringLiteral("lol"));
}

// ---- Every box against its own setting ----

namespace {

// Each two-state box of the five tabs and the setting it edits, as the captions say.
struct BoxSetting
{
    // Used only in failure messages, to say which box went wrong.
    const char* setting;
    bool Globals::*value;
    // A function instead of a pointer to a check box, because MacroOverlay is edited by a pair of
    // option buttons and needs its own way of being read.
    std::function<bool(const frmOptionsPanel&)> ticked;
};

// A new two-state box belongs in this table; the test below then covers its load and its storing
// without further code.
std::vector<BoxSetting> boxSettings()
{
    // Turns a member pointer into a reader. The inner function keeps its own copy of the pointer,
    // so it stays valid after this helper returns, and it works on whichever panel it is given.
    auto box = [](QCheckBox* frmOptionsPanel::*b) {
        return [b](const frmOptionsPanel& p) { return (p.*b)->isChecked(); };
    };
    return {
        {"Autosave", &Globals::Autosave, box(&frmOptionsPanel::chkSave)},
        {"SplashScreen", &Globals::SplashScreen, box(&frmOptionsPanel::chkSplash)},
        {"AutoConnect", &Globals::AutoConnect, box(&frmOptionsPanel::chkConnect)},
        {"PingServer", &Globals::PingServer, box(&frmOptionsPanel::chkPing)},
        {"ShowPreviewWindow", &Globals::ShowPreviewWindow, box(&frmOptionsPanel::chkPreview)},
        {"AutoCheck", &Globals::AutoCheck, box(&frmOptionsPanel::chkAutoCheck)},
        {"UdpTimeoutFlag", &Globals::UdpTimeoutFlag, box(&frmOptionsPanel::chkUdpTimeout)},
        {"UseToolbar", &Globals::UseToolbar, box(&frmOptionsPanel::chkToolbar)},
        {"UseArrows", &Globals::UseArrows, box(&frmOptionsPanel::chkArrows)},
        {"LaunchLinks", &Globals::LaunchLinks, box(&frmOptionsPanel::chkLaunchLinks)},
        {"UseEmoticons", &Globals::UseEmoticons, box(&frmOptionsPanel::chkUseEmoticons)},
        {"DisableExit", &Globals::DisableExit, box(&frmOptionsPanel::chkDisableExit)},
        {"ResetSocket", &Globals::ResetSocket, box(&frmOptionsPanel::chkResetSocket)},
        {"MessagePopup", &Globals::MessagePopup, box(&frmOptionsPanel::chkPopup)},
        {"ServerPopup", &Globals::ServerPopup, box(&frmOptionsPanel::chkServerPopup)},
        {"ServerNothing", &Globals::ServerNothing, box(&frmOptionsPanel::chkServerNothing)},
        {"NamePopup", &Globals::NamePopup, box(&frmOptionsPanel::chkNamePopup)},
        {"WhisperPopup", &Globals::WhisperPopup, box(&frmOptionsPanel::chkWhisperPopup)},
        {"PrivatePopup", &Globals::PrivatePopup, box(&frmOptionsPanel::chkPrivatePopup)},
        {"SmileyOnActiveOnly", &Globals::SmileyOnActiveOnly, box(&frmOptionsPanel::chkActiveSmiley)},
        {"ForceTabChat", &Globals::ForceTabChat, box(&frmOptionsPanel::chkForceChat)},
        {"ForceTabWhisper", &Globals::ForceTabWhisper, box(&frmOptionsPanel::chkForceWhisper)},
        {"ForceTabMessage", &Globals::ForceTabMessage, box(&frmOptionsPanel::chkForceMessage)},
        {"ForceTabName", &Globals::ForceTabName, box(&frmOptionsPanel::chkForceName)},
        {"RememberChannels", &Globals::RememberChannels, box(&frmOptionsPanel::chkRememberChannels)},
        {"PreviewFollowsTab", &Globals::PreviewFollowsTab, box(&frmOptionsPanel::chkPreviewColor)},
        {"TabMessageLight", &Globals::TabMessageLight, box(&frmOptionsPanel::chkMsgLight)},
        {"PopupMacroAutosend", &Globals::PopupMacroAutosend, box(&frmOptionsPanel::chkAutosend)},
        // The Preset Macros tab's pair of options: "Overlay" selected is True.
        {"MacroOverlay", &Globals::MacroOverlay,
         [](const frmOptionsPanel& p) {
             // Exactly one button of the pair must be selected. Checking it here means each
             // reading of the row also verifies that.
             EXPECT_NE(p.chkMacroOverlay[0]->isChecked(), p.chkMacroOverlay[1]->isChecked());
             return p.chkMacroOverlay[0]->isChecked();
         }},
    };
}

} // namespace

// One setting differs from all the others, in both polarities: a box loaded from another
// setting, stored into another, or inverted shows in the one that differs.
TEST_F(OptionsPanelTest, EachBoxIsLoadedFromAndStoredIntoItsOwnSetting)
{
    frmClient& w = loadWith();
    const std::vector<BoxSetting> table = boxSettings();
    // Comparing a single setting at a time would miss two boxes that were swapped but hold equal
    // values. Here each setting in turn is the only one with its value, so a swap involving it
    // changes the result.
    for (size_t odd = 0; odd < table.size(); ++odd)
        for (const bool polarity : {true, false}) {
            SCOPED_TRACE(testing::Message() << table[odd].setting << " " << polarity);
            // With odd at 3 and polarity true, PingServer alone is true and the rest are false;
            // with polarity false it is the other way round.
            auto expected = [&](size_t i) { return i == odd ? polarity : !polarity; };
            for (size_t i = 0; i < table.size(); ++i)
                G.*table[i].value = expected(i);
            // The settings must be in place before this line, because the panel reads them while
            // opening and not again on a later tab switch.
            frmOptionsPanel& p = open(w.mnuOptions);
            for (size_t i = 0; i < table.size(); ++i)
                EXPECT_EQ(table[i].ticked(p), expected(i)) << "box of " << table[i].setting;

            // Apply writes every setting: none may keep a value of its own.
            for (size_t i = 0; i < table.size(); ++i)
                G.*table[i].value = !expected(i);
            p.cmdApply->click();
            for (size_t i = 0; i < table.size(); ++i)
                EXPECT_EQ(G.*table[i].value, expected(i)) << table[i].setting;
            // Each round needs a panel that loads anew. Without the cancel and the pumped events
            // the next open would find this one and show the boxes of the previous round.
            p.cmdCancel->click();
            Pump::events();
            ASSERT_FALSE(Forms::isLoaded<frmOptionsPanel>());
        }
}

TEST_F(OptionsPanelTest, EachOptionGroupShowsAndStoresItsOwnSetting)
{
    frmClient& w = loadWith();
    struct Group
    {
        const char* name;
        // Two of the groups edit the same setting, PlaySound, from different tabs, so the setting
        // alone does not identify a group.
        int16_t Globals::*setting;
        std::array<QRadioButton*, 3> frmOptionsPanel::*buttons;
        bool byApply; // else the click itself stores it, and Apply again
    };
    const Group groups[] = {
        {"optTaskbar", &Globals::ShowInTaskbar, &frmOptionsPanel::optTaskbar, true},
        {"optSound", &Globals::PlaySound, &frmOptionsPanel::optSound, true},
        {"optPlaySound", &Globals::PlaySound, &frmOptionsPanel::optPlaySound, false},
    };
    for (const Group& g : groups)
        for (int16_t v = 0; v < 3; ++v) {
            SCOPED_TRACE(testing::Message() << g.name << " " << v);
            // The next value, wrapping round: 0 gives 1, 1 gives 2 and 2 gives 0. It therefore
            // always differs from v and is still a valid button index.
            const int16_t other = static_cast<int16_t>((v + 1) % 3);
            // The other group's setting differs, so a group loaded from it shows.
            G.ShowInTaskbar = g.setting == &Globals::ShowInTaskbar ? v : other;
            G.PlaySound = g.setting == &Globals::PlaySound ? v : other;
            frmOptionsPanel& p = open(w.mnuOptions);
            // The group's own tab is brought up first so that the click below lands on a button
            // that is shown.
            p.selectOptionsTab(g.byApply ? frmOptionsPanel::GeneralTab : frmOptionsPanel::SoundTab);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ((p.*g.buttons)[i]->isChecked(), i == v) << i;

            click((p.*g.buttons)[other]);
            if (g.byApply) {
                // A click on optSound already changes PlaySound by itself. Putting v back wipes
                // that out, so the value found after Apply can only have come from the selected
                // button.
                G.*g.setting = v; // Apply must store it from the group
            } else {
                EXPECT_EQ(G.*g.setting, other);
            }
            // Apply keeps a mode chosen on the Sound tab, though the General tab was not shown.
            p.cmdApply->click();
            EXPECT_EQ(G.*g.setting, other);
            p.cmdCancel->click();
            Pump::events();
        }
}

TEST_F(OptionsPanelTest, EachTextBoxShowsAndStoresItsOwnSetting)
{
    frmClient& w = loadWith();
    // Each text contains its index and its kind, so a box wired to a neighbour or to the other
    // macro list shows a wrong text and not merely an equal one.
    for (int i = 0; i < 10; ++i) {
        G.Macro[i] = QStringLiteral("preset %1").arg(i);
        G.PopUpMacro[i] = QStringLiteral("popup %1").arg(i);
    }
    G.PingInterval = 23456;
    G.PlugInChar = QStringLiteral("!");
    frmOptionsPanel& p = open(w.mnuMacros);
    // Two controls count as one row when their vertical centres are less than half a box height
    // apart: for a box 20 pixels high, 9 passes and 10 does not. This catches labels that have the
    // right text but stand beside another box.
    auto besideItsLabel = [](const QWidget* label, const QWidget* box) {
        return std::abs(label->geometry().center().y() - box->geometry().center().y()) < box->height() / 2;
    };
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.txtMacro[i]->text(), QStringLiteral("preset %1").arg(i));
        EXPECT_EQ(p.lblMacro[i]->text(), QStringLiteral("CTRL + %1").arg(i));
        EXPECT_TRUE(besideItsLabel(p.lblMacro[i], p.txtMacro[i]));
        EXPECT_EQ(p.txtPopupMacro[i]->text(), QStringLiteral("popup %1").arg(i));
        // The captions of the two lists count differently. At index 9 the preset box is "CTRL +
        // 9", after its key, while the popup box is "Macro 10".
        EXPECT_EQ(p.lblPopupMacro[i]->text(), QStringLiteral("Macro %1").arg(i + 1));
        EXPECT_TRUE(besideItsLabel(p.lblPopupMacro[i], p.txtPopupMacro[i]));
    }
    EXPECT_EQ(p.txtPingInterval->text(), QStringLiteral("23456"));
    EXPECT_EQ(p.txtPluginChar->text(), QStringLiteral("!"));

    for (int i = 0; i < 10; ++i) {
        type(p.txtMacro[i], QStringLiteral("typed preset %1").arg(i));
        type(p.txtPopupMacro[i], QStringLiteral("typed popup %1").arg(i));
    }
    // The number lies within the ping limits, so it is stored as typed and the clamping does not
    // blur the check.
    type(p.txtPingInterval, QStringLiteral("34567"));
    type(p.txtPluginChar, QStringLiteral("#"));
    p.cmdApply->click();
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(G.Macro[i], QStringLiteral("typed preset %1").arg(i));
        EXPECT_EQ(G.PopUpMacro[i], QStringLiteral("typed popup %1").arg(i));
    }
    EXPECT_EQ(G.PingInterval, 34567);
    EXPECT_EQ(G.PlugInChar, QStringLiteral("#"));
}

TEST_F(OptionsPanelTest, ThePluginCharacterNeverStaysEmptyOrBlank)
{
    frmClient& w = loadWith({QStringLiteral("PlugInChar=!")});
    frmOptionsPanel& p = open(w.mnuOptions);
    // The box reacts while it is being edited: as soon as its text is empty or blank it puts in a
    // single backslash, before any Apply. The saved "!" is not brought back.
    type(p.txtPluginChar, QString());
    EXPECT_EQ(p.txtPluginChar->text(), QStringLiteral("\\"));
    type(p.txtPluginChar, QStringLiteral(" "));
    EXPECT_EQ(p.txtPluginChar->text(), QStringLiteral("\\"));
    type(p.txtPluginChar, QStringLiteral("#"));
    EXPECT_EQ(p.txtPluginChar->text(), QStringLiteral("#"));
    // Focus selects its character, so that typing replaces it.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    // The focus event is sent by hand, so the check does not depend on the window being active.
    QCoreApplication::sendEvent(p.txtPluginChar, &in);
    EXPECT_EQ(p.txtPluginChar->selectedText(), QStringLiteral("#"));
    p.cmdApply->click();
    EXPECT_EQ(G.PlugInChar, QStringLiteral("#"));
}

TEST_F(OptionsPanelTest, CancelAndTheCloseBoxDropTheGeneralTabButKeepTheSoundTab)
{
    const QString wave = scratchFile(QStringLiteral("ding.wav"));
    frmClient& w = loadWith();
    // The loaded interval is remembered instead of written as a number, because this test does not
    // set it and only needs to see it unchanged.
    const int32_t ping = G.PingInterval;
    // A pointer and not a reference, since it is set to a second panel later in the test.
    frmOptionsPanel* p = &open(w.mnuOptions);
    click(p->chkConnect);
    click(p->chkUseEmoticons);
    type(p->txtPingInterval, QStringLiteral("30000"));
    click(p->optSound[2]); // the play-sound mode takes effect at once
    EXPECT_EQ(G.PlaySound, 2);
    w.mnuSoundOptions->trigger();
    // Row 4 is the incoming page event and row 1, used below, the whisper event. Both changes go
    // straight into G, so there is nothing left for Cancel to drop.
    toggleRow(p->lstSoundEvents, 4);
    EXPECT_TRUE(G.PlayPageSound);
    highlightRow(p->lstSoundEvents, 1);
    script().expectOpenFile(wave);
    p->cmdBrowse->click();
    EXPECT_EQ(G.WhisperSound, wave);
    p->cmdCancel->click();
    Pump::events();
    EXPECT_FALSE(Forms::isLoaded<frmOptionsPanel>());
    // The three settings here come from the General tab and wait for Apply, so they keep their
    // loaded values. The three after them were stored at the moment of the click.
    EXPECT_FALSE(G.AutoConnect);
    EXPECT_TRUE(G.UseEmoticons);
    EXPECT_EQ(G.PingInterval, ping);
    EXPECT_TRUE(G.PlayPageSound);
    EXPECT_EQ(G.WhisperSound, wave);
    EXPECT_EQ(G.PlaySound, 2);

    // A new opening loads afresh; its close box drops its changes as Cancel does.
    p = &open(w.mnuOptions);
    // The new panel shows both halves of the rule: the dropped tick is gone, while the sound mode
    // and the page row come back from G.
    EXPECT_FALSE(p->chkConnect->isChecked());
    EXPECT_TRUE(p->optSound[2]->isChecked());
    EXPECT_EQ(p->lstSoundEvents->item(4)->checkState(), Qt::Checked);
    click(p->chkConnect);
    p->close();
    Pump::events();
    EXPECT_FALSE(Forms::isLoaded<frmOptionsPanel>());
    EXPECT_FALSE(G.AutoConnect);
}

TEST_F(OptionsPanelTest, ThePreviewWindowFollowsItsBoxAtEveryApply)
{
    frmClient& w = loadWith();
    frmOptionsPanel& p = open(w.mnuOptions);
    click(p.chkPreview);
    p.cmdApply->click();
    frmOnTop* preview = Forms::find<frmOnTop>();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(G.ShowPreviewWindow);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_TRUE(WindowHelpers::isOnTop(preview));
    EXPECT_TRUE(w.popChatDashes->isVisible() && w.popShowPreview->isVisible() && w.popRestore->isVisible());
    // The item that shows the preview is of no use while the preview is up, so it is visible but
    // disabled.
    EXPECT_FALSE(w.popShowPreview->isEnabled());

    // Hidden from its own menu, it comes back at the next Apply.
    preview->popHidePreview->trigger();
    ASSERT_FALSE(preview->isVisible());
    // The box has not changed since the last Apply, so this passes only if Apply acts on the box's
    // state itself and not on a difference from before.
    p.cmdApply->click();
    EXPECT_TRUE(preview->isVisible());
    EXPECT_FALSE(w.popShowPreview->isEnabled());

    click(p.chkPreview);
    p.cmdApply->click();
    EXPECT_FALSE(G.ShowPreviewWindow);
    // The window is hidden and not destroyed, which is why the pointer found earlier can still be
    // used here.
    EXPECT_FALSE(preview->isVisible());
    EXPECT_FALSE(WindowHelpers::isOnTop(preview));
    EXPECT_FALSE(w.popChatDashes->isVisible() || w.popShowPreview->isVisible() || w.popRestore->isVisible());
}

TEST_F(OptionsPanelTest, TheTaskbarWindowFollowsItsOptionAtApply)
{
    frmClient& w = loadWith({QStringLiteral("ShowInTaskbar=1")});
    frmOptionsPanel& p = open(w.mnuOptions);
    // The window may not have been created at all, so a missing one counts as not shown.
    auto taskbarShown = [] {
        const frmTaskbar* t = Forms::find<frmTaskbar>();
        return t && t->isVisible();
    };
    click(p.optTaskbar[0]);
    p.cmdApply->click();
    EXPECT_EQ(G.ShowInTaskbar, 0);
    EXPECT_TRUE(taskbarShown());

    click(p.optTaskbar[1]);
    p.cmdApply->click();
    EXPECT_EQ(G.ShowInTaskbar, 1);
    EXPECT_FALSE(taskbarShown());

    // The window is brought back first. After the previous step it was hidden already, and
    // choosing option 2 would then pass without Apply having hidden anything.
    click(p.optTaskbar[0]);
    p.cmdApply->click();
    ASSERT_TRUE(taskbarShown());
    click(p.optTaskbar[2]);
    p.cmdApply->click(); // the main window is not minimised
    EXPECT_EQ(G.ShowInTaskbar, 2);
    EXPECT_FALSE(taskbarShown());

    w.show();
    // Option 2 shows the window only while the main window is minimised. Apply looks at the state
    // at that moment, so a second Apply with the same option now gives the opposite result.
    w.setWindowState(Qt::WindowMinimized);
    p.cmdApply->click();
    EXPECT_TRUE(taskbarShown());
}

TEST_F(OptionsPanelTest, TheToolbarFollowsItsBox)
{
    frmClient& w = loadWith();
    w.show();
    frmOptionsPanel& p = open(w.mnuOptions);
    // The toolbar has to start out shown, so that hiding it below is a real change.
    ASSERT_FALSE(w.Toolbar1->isHidden());
    click(p.chkToolbar);
    p.cmdApply->click();
    EXPECT_FALSE(G.UseToolbar);
    EXPECT_TRUE(w.Toolbar1->isHidden());
    click(p.chkToolbar);
    p.cmdApply->click();
    EXPECT_FALSE(w.Toolbar1->isHidden());
}

// ---- Sound tab ----

TEST_F(OptionsPanelTest, TheRowsAreTickedFromTheirSwitchesAndATickSwitchesAtOnce)
{
    frmClient& w =
        loadWith({QStringLiteral("PlayServerSound=True"), QStringLiteral("PlayPageSound=True"),
                  QStringLiteral("PlayQuestionSound=True"), QStringLiteral("PlayBroadcastSound=False")});
    frmOptionsPanel& p = open(w.mnuSoundOptions);
    QListWidget* list = p.lstSoundEvents;
    ASSERT_EQ(list->count(), 14);
    EXPECT_EQ(list->item(3)->text(), QStringLiteral("Broadcast Message"));
    EXPECT_EQ(list->item(4)->text(), QStringLiteral("Incoming Page"));
    for (int row = 0; row < 14; ++row) {
        SCOPED_TRACE(row);
        // Only the three rows switched on in the ini may be ticked. Row 3 is named there as False,
        // next to row 4 as True, so two neighbours that were exchanged would show.
        EXPECT_EQ(list->item(row)->checkState() == Qt::Checked, row == 0 || row == 4 || row == 13);
    }
    // Rows 3 and 4 are toggled in turn, one on and one off, and each time the other is checked as
    // well, so a tick that reached the wrong switch would be noticed.
    toggleRow(list, 3);
    EXPECT_TRUE(G.PlayBroadcastSound);
    EXPECT_TRUE(G.PlayPageSound);
    toggleRow(list, 4);
    EXPECT_FALSE(G.PlayPageSound);
    EXPECT_TRUE(G.PlayBroadcastSound);
    toggleRow(list, 7);
    EXPECT_TRUE(G.PlayChkBroadcastSound);
}

TEST_F(OptionsPanelTest, EachSoundRowShowsAndSetsItsOwnSwitchAndFile)
{
    struct Row
    {
        bool Globals::*play;
        QString Globals::*file;
    };
    // The order is that of the rows in the list, and an entry's index is used as the row number
    // throughout the test. A new sound event has to be inserted at the same position in both.
    const Row rows[frmOptionsPanel::kSoundEvents] = {
        {&Globals::PlayServerSound, &Globals::ServerSound},
        {&Globals::PlayWhisperSound, &Globals::WhisperSound},
        {&Globals::PlayChatSound, &Globals::ChatSound},
        {&Globals::PlayBroadcastSound, &Globals::BroadcastSound},
        {&Globals::PlayPageSound, &Globals::PageSound},
        {&Globals::PlayNameSound, &Globals::NameSound},
        {&Globals::PlayFreezeSound, &Globals::FreezeSound},
        {&Globals::PlayChkBroadcastSound, &Globals::ChkBroadcastSound},
        {&Globals::PlayTransferSound, &Globals::TransferSound},
        {&Globals::PlayStickySound, &Globals::StickySound},
        {&Globals::PlayAlertSound, &Globals::AlertSound},
        {&Globals::PlayBuddySignonSound, &Globals::BuddySignonSound},
        {&Globals::PlayBuddySignoffSound, &Globals::BuddySignoffSound},
        {&Globals::PlayQuestionSound, &Globals::QuestionSound},
    };
    frmClient& w = loadWith();
    auto fileOf = [](int row) { return QStringLiteral("/sounds/%1.wav").arg(row); };
    for (int row = 0; row < frmOptionsPanel::kSoundEvents; ++row)
        G.*rows[row].file = fileOf(row);

    // The same scheme as for the check boxes: one row differs from the rest, in both polarities,
    // so rows that were swapped cannot hide behind equal values.
    for (int odd = 0; odd < frmOptionsPanel::kSoundEvents; ++odd)
        for (const bool polarity : {true, false}) {
            SCOPED_TRACE(testing::Message() << "row " << odd << " " << polarity);
            auto expected = [&](int i) { return i == odd ? polarity : !polarity; };
            for (int i = 0; i < frmOptionsPanel::kSoundEvents; ++i)
                G.*rows[i].play = expected(i);
            frmOptionsPanel& p = open(w.mnuSoundOptions);
            for (int i = 0; i < frmOptionsPanel::kSoundEvents; ++i)
                EXPECT_EQ(p.lstSoundEvents->item(i)->checkState() == Qt::Checked, expected(i)) << i;

            // A tick switches its own event at once, and no other.
            toggleRow(p.lstSoundEvents, odd);
            // After the toggle all switches must be equal. With polarity true only the odd row was
            // on, and toggling it leaves all of them off; with false only that row was off, and
            // all end up on. A toggle that also touched another row would break this.
            for (int i = 0; i < frmOptionsPanel::kSoundEvents; ++i)
                EXPECT_EQ(G.*rows[i].play, !polarity) << i;
            EXPECT_EQ(p.txtSound->text(), fileOf(odd));
            p.cmdCancel->click();
            Pump::events();
        }

    // Browse stores the file of the chosen row only.
    frmOptionsPanel& p = open(w.mnuSoundOptions);
    for (int row = 0; row < frmOptionsPanel::kSoundEvents; ++row) {
        SCOPED_TRACE(row);
        highlightRow(p.lstSoundEvents, row);
        const QString chosen = scratchFile(QStringLiteral("new%1.wav").arg(row));
        script().expectOpenFile(chosen);
        p.cmdBrowse->click();
        // The panel stays open, so the new files build up from the top. After row 2 has been done,
        // rows 0 to 2 hold their new files and the later rows still hold the original ones.
        for (int i = 0; i < frmOptionsPanel::kSoundEvents; ++i)
            EXPECT_EQ(G.*rows[i].file, i <= row ? scratchFile(QStringLiteral("new%1.wav").arg(i)) : fileOf(i))
                << i;
    }
}

TEST_F(OptionsPanelTest, BrowseAndTestWorkOnTheHighlightedRowOnly)
{
    const QString ding = scratchFile(QStringLiteral("ding.wav"));
    frmClient& w = loadWith({QStringLiteral("ChatSound=/old/chat.wav"), QStringLiteral("PlaySound=1")});
    frmOptionsPanel& p = open(w.mnuSoundOptions);

    // No row highlighted: nothing asks and nothing plays.
    p.cmdBrowse->click();
    p.cmdPlay->click();
    EXPECT_TRUE(script().records().empty());
    EXPECT_TRUE(sounds.played.empty());

    highlightRow(p.lstSoundEvents, 2);
    EXPECT_EQ(p.txtSound->text(), QStringLiteral("/old/chat.wav"));
    EXPECT_EQ(p.txtSound->toolTip(), QStringLiteral("/old/chat.wav"));

    script().expectOpenFile(QString()); // cancelled
    p.cmdBrowse->click();
    // A cancelled dialog must leave the old path alone and must not store its empty answer in the
    // setting or in the box.
    EXPECT_EQ(G.ChatSound, QStringLiteral("/old/chat.wav"));
    EXPECT_TRUE(G.SelectedSoundFile.isEmpty());
    EXPECT_EQ(p.txtSound->text(), QStringLiteral("/old/chat.wav"));
    EXPECT_EQ(script().last()->filter, QStringLiteral("Sound Files (*.wav)|*.wav"));

    script().expectOpenFile(ding);
    p.cmdBrowse->click();
    EXPECT_EQ(G.ChatSound, ding);
    EXPECT_EQ(G.SelectedSoundFile, ding);
    EXPECT_EQ(p.txtSound->text(), ding);
    // Browse updates the box but not its tooltip, which is set when a row is chosen. It therefore
    // shows the old file until the row is clicked again.
    EXPECT_EQ(p.txtSound->toolTip(), QStringLiteral("/old/chat.wav"));
    EXPECT_FALSE(G.PlayChatSound); // Browse does not tick the row

    // The test plays whatever the row's switch and the mode say; muting silences it.
    p.cmdPlay->click();
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[0].file, ding);
    EXPECT_EQ(sounds.played[0].flags, 1);
    highlightRow(p.lstSoundEvents, 5); // no file: the default sound
    p.cmdPlay->click();
    ASSERT_EQ(sounds.played.size(), 2u);
    EXPECT_TRUE(sounds.played[1].file.isEmpty());
    // The mute is tested with the row that has just played, so the unchanged count can be put down
    // to the mute alone.
    G.SoundMuted = true;
    p.cmdPlay->click();
    EXPECT_EQ(sounds.played.size(), 2u);
}

TEST_F(OptionsPanelTest, OnlyAClickOrTheArrowKeysChooseASoundRow)
{
    const QString ding = scratchFile(QStringLiteral("ding.wav"));
    frmClient& w = loadWith(
        {QStringLiteral("ServerSound=/old/server.wav"), QStringLiteral("WhisperSound=/old/whisper.wav")});
    frmOptionsPanel& p = open(w.mnuSoundOptions);
    // Keyboard focus moves only within an active window, and the Tab step below relies on that.
    p.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p));
    QListWidget* list = p.lstSoundEvents;

    // Tabbing in makes row 0 current, yet no row is chosen: Browse and Test do nothing.
    p.txtSound->setFocus();
    // The list comes right before the text box in the tab order, so one step backwards reaches it.
    // The two assertions after this confirm the starting point the test is about.
    QTest::keyClick(p.txtSound, Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), list);
    ASSERT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(p.txtSound->text().isEmpty());
    p.cmdBrowse->click();
    p.cmdPlay->click();
    EXPECT_TRUE(script().records().empty());
    EXPECT_TRUE(sounds.played.empty());
    EXPECT_EQ(G.ServerSound, QStringLiteral("/old/server.wav"));

    // The arrow keys choose.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(p.txtSound->text(), QStringLiteral("/old/whisper.wav"));
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(p.txtSound->text(), QStringLiteral("/old/server.wav"));
    EXPECT_EQ(p.txtSound->toolTip(), QStringLiteral("/old/server.wav"));
    p.cmdPlay->click();
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[0].file, QStringLiteral("/old/server.wav"));

    // A click on the chosen row again puts the new file into the tooltip.
    highlightRow(list, 1);
    script().expectOpenFile(ding);
    p.cmdBrowse->click();
    EXPECT_EQ(G.WhisperSound, ding);
    EXPECT_EQ(p.txtSound->toolTip(), QStringLiteral("/old/whisper.wav"));
    // The row is current already, so the list reports no change of row. The click itself must
    // refresh the tooltip.
    highlightRow(list, 1);
    EXPECT_EQ(p.txtSound->text(), ding);
    EXPECT_EQ(p.txtSound->toolTip(), ding);
}

TEST_F(OptionsPanelTest, TheSoundFileTooltipShowsAFileNameThatLooksLikeMarkupAsItIs)
{
    const QString odd = QStringLiteral("/old/<b>loud</b>.wav");
    frmClient& w = loadWith({QStringLiteral("ServerSound=") + odd});
    frmOptionsPanel& p = open(w.mnuSoundOptions);
    highlightRow(p.lstSoundEvents, 0);
    ASSERT_EQ(p.txtSound->text(), odd);
    // Tooltips can interpret text as rich text, so a raw file name would lose its tags and appear
    // in bold. The comparison is made with the text as it would be shown, while the box above
    // displays the plain name itself.
    EXPECT_EQ(shownTip(p.txtSound->toolTip()), odd);
}

TEST_F(OptionsPanelTest, BothPlaySoundGroupsSetTheModeAtOnceAndShowTheOtherGroupsChoice)
{
    frmClient& w = loadWith({QStringLiteral("PlaySound=0")});
    frmOptionsPanel& p = open(w.mnuSoundOptions);
    EXPECT_TRUE(p.optPlaySound[0]->isChecked());
    click(p.optPlaySound[1]);
    EXPECT_EQ(G.PlaySound, 1);
    // The click on the Sound tab changed the setting only; the other group has to pick it up when
    // its tab is shown. The same is then tried in the other direction.
    w.mnuOptions->trigger();
    EXPECT_TRUE(p.optSound[1]->isChecked());
    click(p.optSound[2]);
    EXPECT_EQ(G.PlaySound, 2);
    w.mnuSoundOptions->trigger();
    EXPECT_TRUE(p.optPlaySound[2]->isChecked());
    p.cmdApply->click();
    EXPECT_EQ(G.PlaySound, 2);
}

// ---- Color tab ----

TEST_F(OptionsPanelTest, TheSampleShowsTheSelectedTabsColours)
{
    // Colours are stored as decimal numbers padded to eight digits: 00000255 is red and 00065280
    // is green, both for tab 1.
    frmClient& w =
        loadWith({QStringLiteral("chatTextColor(1)=00000255"), QStringLiteral("chatBackColor(1)=00065280")});
    frmOptionsPanel& p = open(w.mnuColorOptions);
    RichTextBox* s = p.txtSample;
    EXPECT_EQ(
        s->Text(),
        QStringLiteral("Normal Chat Message\r\nWhispered Chat Message\r\nMessage from the Chat Server"));
    EXPECT_EQ(s->BackColor(), QColor(0, 255, 0));
    struct Span
    {
        int start;
        QColor colour;
        bool bold;
    };
    // Each start is the first character of a line, with the line break counted as two characters.
    // The first line has 19, so the second starts at 21; that one has 22, so the third starts at
    // 45. The server line stays black and does not take the tab's text colour.
    for (const Span& sp : {Span{0, QColor(255, 0, 0), false}, Span{21, QColor(255, 0, 0), true},
                           Span{45, QColor(Qt::black), true}}) {
        SCOPED_TRACE(sp.start);
        s->setSelStart(sp.start);
        s->setSelLength(6);
        EXPECT_EQ(s->SelColor(), sp.colour);
        EXPECT_EQ(s->SelBold(), sp.bold);
    }

    // A cancelled dialog leaves the sample; a pick shows at once, the settings wait for Apply.
    script().expectColour(std::nullopt);
    p.cmdTextColor->click();
    EXPECT_EQ(p.SampleTextColor, 255);
    script().expectColour(QColor(0, 0, 255));
    p.cmdTextColor->click();
    EXPECT_EQ(p.SampleTextColor, 16711680);
    s->setSelStart(0);
    s->setSelLength(6);
    EXPECT_EQ(s->SelColor(), QColor(0, 0, 255));
    // The pick has reached the sample but not the setting, which still holds the red from the ini.
    EXPECT_EQ(G.ChatTextColor[1], QStringLiteral("00000255"));
}

TEST_F(OptionsPanelTest, BlanksInsideAColourTextArePassedOver)
{
    frmClient& w = loadWith();
    // The texts go directly into G after the load, so that the panel itself has to read them with
    // their blanks.
    G.ChatTextColor[1] = QStringLiteral("00 000 255");
    G.ChatBackColor[1] = QStringLiteral(" 6 5280");
    frmOptionsPanel& p = open(w.mnuColorOptions);
    EXPECT_EQ(p.SampleTextColor, 255);
    EXPECT_EQ(p.SampleBackColor, 65280);
    EXPECT_EQ(p.txtSample->BackColor(), QColor(0, 255, 0));
    p.cmdApply->click();
    // Apply writes the number back in its regular form, eight digits without blanks, even though
    // no colour was picked.
    EXPECT_EQ(G.ChatTextColor[1], QStringLiteral("00000255"));
    EXPECT_EQ(G.ChatBackColor[1], QStringLiteral("00065280"));
    EXPECT_EQ(w.txtMessages[1]->BackColor(), QColor(0, 255, 0));
}

TEST_F(OptionsPanelTest, ApplyGivesAChannelTabThePickedBackColourEverywhere)
{
    frmClient& w = loadWith();
    frmOnTop& preview = Forms::get<frmOnTop>();
    // The caption makes tab 2 a channel tab. That matters for the input line, which takes the back
    // colour here but keeps its grey on a tab without a channel, as the next test shows.
    w.setTabCaption(2, QStringLiteral("Lobby"));
    w.selectTab(2);
    frmOptionsPanel& p = open(w.mnuColorOptions);
    script().expectColour(QColor(255, 0, 0));
    p.cmdBackColor->click();
    EXPECT_EQ(p.txtSample->BackColor(), QColor(255, 0, 0));
    // This is still the loaded colour, cyan: 65280 for green plus 16711680 for blue. The pick has
    // changed only the sample so far.
    EXPECT_EQ(G.ChatBackColor[2], QStringLiteral("16776960"));

    p.cmdApply->click();
    const QColor red(255, 0, 0);
    EXPECT_EQ(G.ChatBackColor[2], QStringLiteral("00000255"));
    // No text colour was picked, so black is stored again, as eight zeros.
    EXPECT_EQ(G.ChatTextColor[2], QStringLiteral("00000000"));
    EXPECT_EQ(w.txtMessages[2]->BackColor(), red);
    EXPECT_EQ(base(w.lstUsers[2]), red);
    EXPECT_EQ(base(w.txtSend), red);
    EXPECT_EQ(preview.txtChat->BackColor(), red);
    EXPECT_EQ(w.txtSend->palette().color(QPalette::Text), QColor(Qt::black));
    // Apply writes to the selected tab only, and tab 1 keeps its cyan.
    EXPECT_EQ(G.ChatBackColor[1], QStringLiteral("16776960"));
}

TEST_F(OptionsPanelTest, ANoneTabKeepsTheInputLinesGreyButTakesTheRest)
{
    frmClient& w = loadWith({QStringLiteral("PreviewFollowsTab=False")});
    frmOnTop& preview = Forms::get<frmOnTop>();
    // The grey is read before Apply and compared later, so the test does not depend on its exact
    // shade.
    const QColor grey = base(w.txtSend);
    frmOptionsPanel& p = open(w.mnuColorOptions);
    script().expectColour(QColor(0, 0, 255));
    p.cmdBackColor->click();
    script().expectColour(QColor(0, 128, 0));
    p.cmdTextColor->click();
    p.cmdApply->click();
    EXPECT_EQ(G.ChatBackColor[1], QStringLiteral("16711680"));
    // The green of 128 gives 128 * 256 = 32768, padded to eight digits.
    EXPECT_EQ(G.ChatTextColor[1], QStringLiteral("00032768"));
    EXPECT_EQ(base(w.txtSend), grey);
    EXPECT_EQ(w.txtSend->palette().color(QPalette::Text), QColor(0, 128, 0));
    EXPECT_EQ(w.txtMessages[1]->BackColor(), QColor(0, 0, 255));
    EXPECT_EQ(base(w.lstUsers[1]), QColor(0, 0, 255));
    // The preview takes the colours of the selected tab on Apply even with PreviewFollowsTab off.
    EXPECT_EQ(preview.txtChat->BackColor(), QColor(0, 0, 255));
}

TEST_F(OptionsPanelTest, AnApplyCarriesNoColourOverToAnotherTab)
{
    frmClient& w =
        loadWith({QStringLiteral("chatBackColor(2)=00065280"), QStringLiteral("chatTextColor(2)=00000255")});
    w.setTabCaption(2, QStringLiteral("Lobby"));
    frmOptionsPanel& p = open(w.mnuOptions); // loaded on tab 1
    // The tab changes while the panel is open, so the sample still holds the colours of tab 1.
    // With nothing picked, Apply must use those of tab 2 and not write the sample into it.
    w.selectTab(2);
    p.cmdApply->click();
    EXPECT_EQ(G.ChatBackColor[1], QStringLiteral("16776960"));
    EXPECT_EQ(G.ChatBackColor[2], QStringLiteral("00065280"));
    EXPECT_EQ(G.ChatTextColor[2], QStringLiteral("00000255"));
    EXPECT_EQ(w.txtMessages[2]->BackColor(), QColor(0, 255, 0));
    EXPECT_EQ(p.SampleBackColor, 65280); // the sample shows what is in force

    // A text colour picked on tab 1 and applied on tab 2 leaves tab 2's back colour.
    w.selectTab(1);
    w.mnuColorOptions->trigger();
    script().expectColour(QColor(0, 0, 255));
    p.cmdTextColor->click();
    w.selectTab(2);
    p.cmdApply->click();
    // A picked colour goes to the tab selected at Apply, not to the one where it was picked. Text
    // and back colour are tracked separately, so the back colour that was not picked stays with
    // tab 2.
    EXPECT_EQ(G.ChatTextColor[2], QStringLiteral("16711680"));
    EXPECT_EQ(G.ChatBackColor[2], QStringLiteral("00065280"));
    EXPECT_EQ(G.ChatTextColor[1], QStringLiteral("00000000"));

    // The pick counted once: the next Apply on tab 1 keeps tab 1's own colours.
    w.selectTab(1);
    p.cmdApply->click();
    EXPECT_EQ(G.ChatTextColor[1], QStringLiteral("00000000"));
}

// ---- Layout ----

TEST_F(OptionsPanelTest, EveryCaptionFitsItsControlAndNoControlsOverlap)
{
    frmClient& w = loadWith();
    frmOptionsPanel& p = open(w.mnuOptions);
    // The size is given in the layout's own units and converted by Screen, so the comparison
    // follows the display's scale instead of fixed pixel numbers.
    EXPECT_EQ(p.size(), QSize(Screen::toPixelsX(7395), Screen::toPixelsY(6630)));

    for (QWidget* c : p.findChildren<QWidget*>()) {
        // The panel's own controls lie on the window or on a frame or group.
        QWidget* parent = c->parentWidget();
        if (parent == &p || qobject_cast<QGroupBox*>(parent)) {
            // A control's geometry is relative to its parent, so the parent's area starts at (0,
            // 0) whatever its position in the window.
            const QRect inside(QPoint(0, 0), parent->size());
            EXPECT_TRUE(inside.contains(c->geometry()))
                << c->objectName().toStdString() << " outside its parent";
        }
        if (auto* b = qobject_cast<QCheckBox*>(c)) {
            EXPECT_LE(b->sizeHint().width(), b->width()) << b->text().toStdString();
        }
        if (auto* o = qobject_cast<QRadioButton*>(c)) {
            EXPECT_LE(o->sizeHint().width(), o->width()) << o->text().toStdString();
        }
        if (auto* b = qobject_cast<QPushButton*>(c); b && !b->text().isEmpty()) {
            // The caption is measured by itself, so 12 pixels are added for the button's edges.
            // Group titles below get 16 for the same reason.
            EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()) + 12, b->width())
                << b->text().toStdString();
        }
        if (auto* g = qobject_cast<QGroupBox*>(c)) {
            EXPECT_LE(g->fontMetrics().horizontalAdvance(g->title()) + 16, g->width())
                << g->title().toStdString();
        }
        if (auto* l = qobject_cast<QLabel*>(c)) {
            // A wrapping label can always be made narrower by using more lines, so its height at
            // the given width decides; a label on one line has to fit by width.
            if (l->wordWrap()) {
                EXPECT_LE(l->heightForWidth(l->width()), l->height()) << l->text().toStdString();
            } else {
                EXPECT_LE(l->sizeHint().width(), l->width()) << l->text().toStdString();
            }
        }
    }
    int tabs = 0;
    for (int i = 0; i < p.tabOptions->count(); ++i)
        tabs += p.tabOptions->tabRect(i).width();
    // The widths are added up because a strip that is too narrow could not show all its tabs at
    // once.
    EXPECT_LE(tabs, p.tabOptions->width());

    // Siblings never overlap (the five frames share one place and show one at a time).
    auto checkSiblings = [](QWidget* parent) {
        QList<QWidget*> kids;
        // Only direct children are compared, as their positions share one coordinate system.
        // Separate windows are left out, and so are the children of a tab bar, which are its own
        // internal parts.
        for (QObject* o : parent->children())
            if (auto* k = qobject_cast<QWidget*>(o); k && !k->isWindow() && !qobject_cast<QTabBar*>(parent))
                kids << k;
        for (int i = 0; i < kids.size(); ++i)
            for (int j = i + 1; j < kids.size(); ++j) {
                // The exception covers two group boxes lying directly on the window. Group boxes
                // inside a frame have a parent that is not a window, so they are still compared
                // with each other.
                const bool frames = qobject_cast<QGroupBox*>(kids[i]) &&
                                    kids[i]->parentWidget()->isWindow() && qobject_cast<QGroupBox*>(kids[j]);
                if (frames) continue;
                EXPECT_FALSE(kids[i]->geometry().intersects(kids[j]->geometry()))
                    << kids[i]->objectName().toStdString() << " / " << kids[j]->objectName().toStdString()
                    << " " << kids[i]->metaObject()->className() << " " << kids[j]->metaObject()->className();
            }
    };
    checkSiblings(&p);
    // The search goes down through all levels, so the groups nested inside a frame have their
    // contents checked too.
    for (QGroupBox* g : p.findChildren<QGroupBox*>())
        checkSiblings(g);
}

// ---- Save Settings ----

TEST_F(OptionsPanelTest, SaveSettingsWritesTheFileAndSaysSo)
{
    frmClient& w = loadWith();
    // With the old file gone, the name read back at the end can only come from this save.
    QFile::remove(iniPath());
    G.NickName = QStringLiteral("Saver");
    script()
        .expectMsgBox(QStringLiteral("Your settings have been saved"))
        .title(QStringLiteral("Save Complete"));
    w.mnuSave->trigger();
    script().verifyAllUsed();
    ASSERT_NE(script().last(), nullptr);
    EXPECT_EQ(script().last()->buttons, Mb::OKOnly);
    EXPECT_EQ(script().last()->icon, Mb::Information);
    // Read from the file on disk and not from G, where the name was set by the test itself.
    EXPECT_EQ(iniValue(QStringLiteral("NickName")).trimmed(), QStringLiteral("Saver"));
}

TEST_F(OptionsPanelTest, AFailedSaveShowsOnlyItsOwnBox)
{
    frmClient& w = loadWith();
    QFile::remove(iniPath());
    ASSERT_TRUE(QDir().mkdir(iniPath())); // a folder where the file belongs
    script().expectMsgBox(QString()).title(App_Title);
    w.mnuSave->trigger();
    script().verifyAllUsed();
    // Checks that the success message did not follow the failure; the count below then makes sure
    // that just one box appeared.
    for (const PromptRecord& r : script().records())
        EXPECT_NE(r.title, QStringLiteral("Save Complete"));
    EXPECT_EQ(script().records(PromptKind::MsgBox).size(), 1u);
}

TEST_F(OptionsPanelTest, SaveSettingsInAReadOnlyFolderNamesTheFileAndTheFolder)
{
    frmClient& w = loadWith({QStringLiteral("NickName=Old")});
    // The file itself is made writable explicitly, so that the failure can only come from the
    // folder.
    ASSERT_TRUE(QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::WriteOwner));
    const QString before = iniText();
    G.NickName = QStringLiteral("New");
    const QString folder = scratch();
    // The save writes a new file beside the old one and puts it in its place: the folder must be
    // writable, though the file itself is.
    const auto writable = QFile::permissions(folder);
    // The folder can still be listed and entered, but nothing can be created in it, which stops
    // the save at its new file.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    script().expectMsgBox(iniPath()).title(App_Title);
    {
        const PermissionsHold hold;
        // Stops here when the permissions are not enforced for this process, because the save
        // would then succeed and prove nothing.
        ASSERT_TRUE(hold.held());
        w.mnuSave->trigger();
    }
    // Write access comes back before the checks, so a failed check does not leave the scratch
    // folder locked.
    ASSERT_TRUE(QFile::setPermissions(folder, writable));
    script().verifyAllUsed();
    EXPECT_EQ(script().records(PromptKind::MsgBox).size(), 1u); // no "Save Complete"
    ASSERT_NE(script().last(), nullptr);
    const QString text = script().last()->text;
    EXPECT_TRUE(text.contains(QStringLiteral("Permission denied"))) << text.toStdString();
    // The quotes matter: the path of the ini file contains the folder as well, so without them the
    // file name alone would satisfy the check.
    EXPECT_TRUE(text.contains(QStringLiteral("\"") + folder + QStringLiteral("\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("writable"))) << text.toStdString();
    EXPECT_EQ(iniText(), before);
    // Besides the unchanged content, no half-made new file may stay behind; hidden files are
    // listed too, in case it was given a hidden name.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Client.INI")});
}

// A disk that fills during the save: the box names the system's reason for the write that failed
// (a write cut short sets none of its own) and does not send the user to the folder's permissions;
// the old file stays whole.
TEST_F(OptionsPanelTest, SaveSettingsOnAFullDiskNamesTheReasonAndKeepsTheFile)
{
    frmClient& w = loadWith({QStringLiteral("NickName=Old")});
    const QString before = iniText();
    G.NickName = QStringLiteral("New");
    script().expectMsgBox(iniPath()).title(App_Title);
    {
        const FileSizeLimit limit(100); // inside the first write: it is cut short, the next one fails
        // The limit must really be in force, or the save would go through. It applies only inside
        // this block, so the checks afterwards run without it.
        ASSERT_TRUE(limit.held());
        w.mnuSave->trigger();
    }
    script().verifyAllUsed();
    ASSERT_NE(script().last(), nullptr);
    const QString text = script().last()->text;
    // The expected text is taken from the system for the same error number, so the test does not
    // rely on one wording of it.
    EXPECT_TRUE(text.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("writable"))) << text.toStdString();
    EXPECT_EQ(script().records(PromptKind::MsgBox).size(), 1u); // no "Save Complete"
    EXPECT_EQ(iniText(), before);
    // The new file that was cut short has to be removed again, leaving just the old one.
    EXPECT_EQ(QDir(scratch()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Client.INI")});
}
