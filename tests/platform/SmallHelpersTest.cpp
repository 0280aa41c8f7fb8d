/*
 * Exercises small helpers against real forms, the global G and the fixture's recorders. The Close
 * item tests run through G: mainWithMenu() stores the menu handle and item state there,
 * Toggle_Close_Button() works from them, and the tests read the outcome back from G, the menu and
 * the window. Sounds, opened addresses and started programs are checked through what the fixture's
 * sounds and desktop members recorded.
 */
#include "settings/SmallHelpers.h"

#include "platform/Desktop.h"
#include "platform/Forms.h"
#include "platform/Screen.h"
#include "platform/SystemMenu.h"
#include "settings/Globals.h"
#include "support/ZtTest.h"

#include <QLineEdit>
#include <QPointer>

namespace {

class frmMain : public Form
{
};

class SmallHelpersTest : public ZtTest
{
protected:
    // What the main window and Initialize_Globals do with the Close item.
    frmMain& mainWithMenu()
    {
        frmMain& f = Forms::get<frmMain>();
        f.show();
        G.SysMenuHandle = SystemMenu::of(&f);
        // Clears whatever G held before. The mask and id are set ahead of getMenuItemInfo(), which
        // fills in the state that the toggle starts from.
        G.CloseItemInfo = MenuItemInfo{};
        G.CloseItemInfo.fMask = MenuItemInfo::MIIM_STATE;
        G.CloseItemInfo.wID = MenuItemInfo::SC_CLOSE;
        G.SysMenuHandle->getMenuItemInfo(MenuItemInfo::SC_CLOSE, G.CloseItemInfo);
        return f;
    }
};

TEST_F(SmallHelpersTest, OneToggleGreysTheCloseItemAndTheCloseBoxRefuses)
{
    QPointer<frmMain> f = &mainWithMenu();
    Toggle_Close_Button();
    // While the item is greyed its id is swapped for -10; the next toggle puts SC_CLOSE back.
    EXPECT_EQ(G.CloseItemInfo.wID, -10);
    EXPECT_EQ(G.CloseItemInfo.fState & 3, 3);
    EXPECT_FALSE(G.SysMenuHandle->closeEnabled());
    EXPECT_FALSE(f->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // A refused close() returns false and leaves the form both visible and loaded.
    EXPECT_FALSE(f->close());
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(Forms::isLoaded<frmMain>());

    // File > Exit unloads from code, which still works.
    EXPECT_TRUE(Forms::unload<frmMain>());
    EXPECT_FALSE(Forms::isLoaded<frmMain>());
}

TEST_F(SmallHelpersTest, TwoTogglesGiveBackTheEnabledItem)
{
    frmMain& f = mainWithMenu();
    // Kept as the baseline, so the test asks for the original state back and not for a fixed
    // value.
    const int32_t state = G.CloseItemInfo.fState;
    Toggle_Close_Button();
    Toggle_Close_Button();
    EXPECT_EQ(G.CloseItemInfo.wID, MenuItemInfo::SC_CLOSE);
    EXPECT_EQ(G.CloseItemInfo.fState, state);
    EXPECT_TRUE(G.SysMenuHandle->closeEnabled());
    EXPECT_EQ(G.SysMenuHandle->closeId(), MenuItemInfo::SC_CLOSE);
    f.close();
    EXPECT_FALSE(Forms::isLoaded<frmMain>());
}

TEST_F(SmallHelpersTest, ToggleWithoutASystemMenuDoesNothing)
{
    // With no menu handle the toggle must leave the item info alone: the id isn't swapped and the
    // state stays 0.
    G.SysMenuHandle = nullptr;
    G.CloseItemInfo.wID = MenuItemInfo::SC_CLOSE;
    Toggle_Close_Button();
    EXPECT_EQ(G.CloseItemInfo.wID, MenuItemInfo::SC_CLOSE);
    EXPECT_EQ(G.CloseItemInfo.fState, 0);
}

TEST_F(SmallHelpersTest, SoundPlaysUnlessMuted)
{
    G.SoundMuted = true;
    Play_Sound_File(scratchFile("ding.wav"), 1);
    EXPECT_TRUE(sounds.played.empty());
    G.SoundMuted = false;
    Play_Sound_File("", 1);
    // Exactly one entry also shows that the muted call was dropped, not held back until sound
    // returned.
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[0].file, QString());
    EXPECT_EQ(sounds.played[0].flags, 1);
}

TEST_F(SmallHelpersTest, ScreenResolutionByFontHeight)
{
    // 16 and 17 lie on either side of the switch from "VGA" to "8514"; a height of 0 falls back to
    // "VGA".
    Screen::setSystemFontHeightForTest(16);
    EXPECT_EQ(Get_Screen_Res(), QLatin1String("VGA"));
    Screen::setSystemFontHeightForTest(17);
    EXPECT_EQ(Get_Screen_Res(), QLatin1String("8514"));
    Screen::setSystemFontHeightForTest(0);
    EXPECT_EQ(Get_Screen_Res(), QLatin1String("VGA"));
}

TEST_F(SmallHelpersTest, AlwaysOnTopAndSelectAll)
{
    frmMain& f = Forms::get<frmMain>();
    f.show();
    // Changing a Qt widget's window flags hides it, so the helper has to show the form again and
    // keep its place; the checks below cover both.
    const QRect geometry = f.geometry();
    EXPECT_EQ(Set_Always_On_Top(&f, false), 0);
    EXPECT_NE(Set_Always_On_Top(&f, true), 0);
    EXPECT_TRUE(f.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.geometry(), geometry);
    EXPECT_EQ(Set_Always_On_Top(&f, false), 0);
    EXPECT_FALSE(f.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    QLineEdit box("some text");
    Select_All_Text(&box);
    EXPECT_EQ(box.selectedText(), QLatin1String("some text"));
}

TEST_F(SmallHelpersTest, OnlyWebAddressesAreOpened)
{
    EXPECT_TRUE(Desktop::openUrl("http://example.com/a "));
    EXPECT_TRUE(Desktop::openUrl("www.example.com"));
    EXPECT_TRUE(Desktop::openUrl("HTTPS://example.com"));
    EXPECT_FALSE(Desktop::openUrl("file:///etc/passwd"));
    EXPECT_FALSE(Desktop::openUrl("javascript:alert(1)"));
    EXPECT_FALSE(Desktop::openUrl("http://"));
    EXPECT_FALSE(Desktop::openUrl("; rm -rf ~"));
    ASSERT_EQ(desktop.urls.size(), 3u);
    EXPECT_EQ(desktop.urls[1].toString(), QLatin1String("http://www.example.com"));

    EXPECT_TRUE(Desktop::startProgram(scratchFile("verse")));
    EXPECT_FALSE(Desktop::startProgram("verse")); // never a bare name
    ASSERT_EQ(desktop.started.size(), 1u);
    EXPECT_EQ(desktop.started[0].workingFolder, scratch());
}

TEST(Twips, FifteenAPixelAtNinetySixDpi)
{
    // The test main's screens (offscreen, and Xvfb's) are 96 dpi: another scale is a fault.
    ASSERT_EQ(Screen::twipsPerPixelX(), 15.0);
    // Asserted, not expected, since the conversions below rely on it: 5415 / 15 = 361 pixels and
    // 139 * 15 = 2085 twips.
    ASSERT_EQ(Screen::twipsPerPixelY(), 15.0);
    EXPECT_EQ(Screen::toPixelsX(5415), 361);
    EXPECT_EQ(Screen::toTwipsY(139), 2085);
}

} // namespace
