// Start-up of the shared state: defaults, the file over them, and the values derived from it.

#include "SettingsTestSupport.h"
#include "platform/LocalAddresses.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace {
// Checks how Initialize_Globals builds the shared state G from its defaults, the lines of the INI
// file, and values worked out from those or from the machine. Apart from the last test, which
// looks at Reset_Globals alone, the tests first put their inputs in place, if they have any (file
// lines, local addresses, the system menu handle), then start up and read G. Where one test goes
// through several starts it resets G in between, because G outlives a single start.
class GlobalsTest : public SettingsTest
{
};
} // namespace

TEST_F(GlobalsTest, WithoutAFileEverythingHasItsDefault)
{
    Initialize_Globals();

    EXPECT_EQ(G.TabCount, 6);
    EXPECT_EQ(G.LastServer, "0.0.0.0");
    EXPECT_EQ(G.ServerPort, 3200);
    EXPECT_EQ(G.LocalPort, 3201);
    EXPECT_EQ(G.LocalPortInUse, 3201);
    EXPECT_EQ(G.StartChannel, "Public");
    EXPECT_EQ(G.StartChannelLogin, "Public");
    EXPECT_EQ(G.ShowInTaskbar, 1);
    EXPECT_EQ(G.PlaySound, 1);
    EXPECT_EQ(G.PingInterval, 17000);
    EXPECT_EQ(G.PongLimit, 5);
    EXPECT_EQ(G.StickyMax, 99);
    EXPECT_EQ(G.PlugInChar, "\\");
    // The braced list holds copies of the flags, so a failure shows the loop variable and not
    // which flag was wrong.
    for (bool on :
         {G.CanStickyOnTop, G.CanBroadcast,  G.UseToolbar,      G.PopupMacroAutosend, G.ReconnectNeeded,
          G.LaunchLinks,    G.SendPongs,     G.UseEmoticons,    G.PreviewFollowsTab,  G.MessagePopup,
          G.ServerPopup,    G.ServerNothing, G.Autosave,        G.SplashScreen,       G.PingServer,
          G.MacroOverlay,   G.UseArrows,     G.TabMessageLight, G.ServerSoundArmed,   G.CenterWindow})
        EXPECT_TRUE(on);
    for (bool off : {G.AutoConnect, G.DisableExit, G.IsConnected, G.IsOperator, G.RestoreWindowSize,
                     G.DebugMode, G.SoundMuted, G.UseLog, G.EchoInOwnColour})
        EXPECT_FALSE(off);
    EXPECT_EQ(G.OnTopWindowTop, 0);
    EXPECT_EQ(G.OnTopWindowWidth, 5835);
    EXPECT_EQ(G.OnTopWindowHeight, 1095);

    // Slot 0 of every per-tab array belongs to no tab.
    EXPECT_EQ(G.ChatTextColor[0], "");
    EXPECT_EQ(G.ChatBackColor[0], "");
    EXPECT_FALSE(G.ShowInPreview[0]);
    EXPECT_FALSE(G.TabPlaySound[0]);
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(G.ChatTextColor[n], "00000000");
        EXPECT_EQ(G.ChatBackColor[n], "16776960");
        EXPECT_TRUE(G.ShowInPreview[n]);
        EXPECT_TRUE(G.TabPlaySound[n]);
        EXPECT_FALSE(G.TabLocked[n]);
        EXPECT_EQ(G.TabWhisper[n], 0);
    }
}

TEST_F(GlobalsTest, PreviewWindowSitsThirtyTwipsInsideTheRightEdge)
{
    Initialize_Globals();
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // A twip is 1/1440 inch, so 1920 pixels at 96 dpi make 28800 twips. With the default width of
    // 5835 the left edge then lies at 28800 - 30 - 5835 = 22935.
    const double screenTwips = screen->geometry().width() * 1440.0 / screen->logicalDotsPerInchX();
    // Half a twip of tolerance covers rounding to whole twips when the screen width does not
    // convert evenly.
    EXPECT_NEAR(G.OnTopWindowLeft + G.OnTopWindowWidth, screenTwips - 30, 0.5);
}

TEST_F(GlobalsTest, FileValuesAndDerivedStartUpValues)
{
    // All four main window places are above zero, so the window is restored and not centred. The
    // given onTopWindowLeft wins over the place otherwise worked out from the screen width.
    writeIni({"LocalPort= 4000", "SendPongs=False", "WindowTop= 10", "WindowLeft= 20", "WindowWidth= 9000",
              "WindowHeight= 6000", "onTopWindowLeft= 1500", "NickName=me@home"});
    G.ClientVersion = "5.01";
    Initialize_Globals();
    EXPECT_EQ(G.LocalPort, 4000);
    EXPECT_EQ(G.LocalPortInUse, 4000);
    EXPECT_TRUE(G.SendPongs); // set again at every start
    EXPECT_FALSE(G.CenterWindow);
    EXPECT_TRUE(G.RestoreWindowSize);
    EXPECT_EQ(G.OnTopWindowLeft, 1500);
    EXPECT_EQ(G.NickNameBase, "me");
}

TEST_F(GlobalsTest, PlacesOfZeroOrLessCentreAndKeepTheSize)
{
    // The first flag expected is CenterWindow, true once top or left is zero or less; the second
    // is RestoreWindowSize, which needs both width and height above zero. They are decided
    // separately: a size of 1 by 1 with no place given is restored and also centred, since top and
    // left default to 0.
    const std::vector<std::pair<QStringList, std::pair<bool, bool>>> cases = {
        {{"WindowTop= 0", "WindowLeft= 20"}, {true, false}},
        {{"WindowTop= 10", "WindowLeft=-20"}, {true, false}},
        {{"WindowTop= 10", "WindowLeft= 20", "WindowWidth= 9000", "WindowHeight= 0"}, {false, false}},
        {{"WindowWidth=-1", "WindowHeight= 10"}, {true, false}},
        {{"WindowWidth= 1", "WindowHeight= 1"}, {true, true}},
    };
    for (const auto& [lines, expected] : cases) {
        // Without the reset, a place from the previous case would stay wherever the next file does
        // not name its key.
        Reset_Globals();
        writeIni(lines);
        Initialize_Globals();
        EXPECT_EQ(G.CenterWindow, expected.first) << lines.join(",").toStdString();
        EXPECT_EQ(G.RestoreWindowSize, expected.second) << lines.join(",").toStdString();
    }
}

TEST_F(GlobalsTest, LocalIPIsTheMachinesFirstAddressAndEmptyWithLoopbackAlone)
{
    const struct
    {
        QStringList interfaces;
        QString localIP;
    } cases[] = {
        {{"192.168.1.20", "10.0.0.5"}, "192.168.1.20"},
        {{"10.0.0.5"}, "10.0.0.5"},
        {{}, ""}, // the socket has no address to give: LocalIP stays empty, never 127.0.0.1
    };
    for (const auto& c : cases) {
        Reset_Globals();
        // The old text shows that an empty result is really written by the start and not just left
        // over.
        G.LocalIP = QStringLiteral("stale");
        LocalAddresses::setInterfacesForTest(c.interfaces);
        Initialize_Globals();
        EXPECT_EQ(G.LocalIP, c.localIP) << c.interfaces.join(',').toStdString();
    }
}

TEST_F(GlobalsTest, CloseItemIsReadAndDisableExitGreysIt)
{
    QWidget window;
    SystemMenu menu(&window);
    G.SysMenuHandle = &menu;
    G.ClientVersion = "5.01";

    Initialize_Globals();
    EXPECT_EQ(G.SysMenuHandle, &menu); // set by the main window before, kept
    EXPECT_EQ(G.CloseItemInfo.cbSize, 44);
    EXPECT_EQ(G.CloseItemInfo.wID, MenuItemInfo::SC_CLOSE);
    EXPECT_TRUE(menu.closeEnabled());

    Reset_Globals();
    // The reset gives a fresh instance, so the handle must be set again before the start that
    // applies DisableExit to the menu.
    G.SysMenuHandle = &menu;
    writeIni({"DisableExit=True"});
    Initialize_Globals();
    EXPECT_FALSE(menu.closeEnabled()); // toggled once
}

TEST_F(GlobalsTest, WithoutASystemMenuDisableExitDoesNoHarm)
{
    writeIni({"DisableExit=True"});
    Initialize_Globals();
    EXPECT_TRUE(G.DisableExit);
    EXPECT_EQ(G.SysMenuHandle, nullptr);
}

TEST_F(GlobalsTest, ResetGivesAFreshInstance)
{
    G.NickName = "x";
    G.UserAlias[999] = "y";
    G.StickyMessage[5].Text = "z";
    Reset_Globals();
    EXPECT_EQ(G.NickName, "");
    EXPECT_EQ(G.UserAlias[999], "");
    EXPECT_EQ(G.StickyMessage[5].Text, "");
    // Initialize_Globals is not called here, so the colour default comes with the fresh instance
    // itself.
    EXPECT_EQ(G.ChatBackColor[4], "16776960");
}
