/*
 * Holds the one settings object that the windows share and brings it to its start-up state. The
 * order matters: built-in defaults come first, the stored settings are laid over them, and the
 * values that depend on both are worked out last. A key the file lacks therefore keeps its
 * default.
 */
#include "settings/Globals.h"

#include "platform/LocalAddresses.h"
#include "platform/Screen.h"
#include "settings/SettingsFile.h"
#include "settings/SmallHelpers.h"

#include <QGuiApplication>

Globals G;

void Reset_Globals()
{
    // Also forgets what the main window put in, ClientVersion and SysMenuHandle, and the counts of
    // the server, alias and buddy lists, to which the settings reader only appends.
    G = Globals{};
}

void Initialize_Globals()
{
    G.TabCount = Globals::kTabs;

    // Per-tab arrays anew, every slot empty, then the tab defaults.
    G.TabWhisper.fill(0);
    G.TabLocked.fill(false);
    G.TabSendText.fill(QString());
    G.ChatTextColor.fill(QString());
    G.ChatBackColor.fill(QString());
    G.ShowInPreview.fill(false);
    G.TabPlaySound.fill(false);

    G.LastServer = QStringLiteral("0.0.0.0");
    G.ServerPort = 3200;
    G.LocalPort = 3201;
    G.StartChannel = QStringLiteral("Public");
    G.StartChannelLogin = QStringLiteral("Public");
    G.ShowInTaskbar = 1;
    G.PlaySound = 1;
    G.CanStickyOnTop = true;
    G.CanBroadcast = true;
    G.UseToolbar = true;
    G.PopupMacroAutosend = true;
    // The last slot: 100 slots give 99.
    G.StickyMax = static_cast<int16_t>(G.StickyMessage.size() - 1);
    G.PingInterval = 17000;
    G.ReconnectNeeded = true;
    G.LaunchLinks = true;
    G.SendPongs = true;
    G.PongLimit = 5;
    G.UseEmoticons = true;
    G.PlugInChar = QStringLiteral("\\");
    G.PreviewFollowsTab = true;
    G.MessagePopup = true;
    G.ServerPopup = true;
    G.ServerNothing = true;
    G.Autosave = true;
    G.SplashScreen = true;
    G.PingServer = true;
    G.MacroOverlay = true;
    G.UseArrows = true;
    G.TabMessageLight = true;
    G.ServerSoundArmed = true;

    for (int n = 1; n <= G.TabCount; ++n) {
        G.ChatTextColor[n] = QStringLiteral("00000000");
        G.ChatBackColor[n] = QStringLiteral("16776960");
        G.TabLocked[n] = false;
        G.ShowInPreview[n] = true;
        G.TabWhisper[n] = 0;
        G.TabPlaySound[n] = true;
    }

    // Without a stored place the preview window's right edge lies 30 twips inside the screen's.
    if (QGuiApplication::primaryScreen()) G.OnTopWindowLeft = Screen::widthTwips() - 5865;
    // 5835 plus the 30 twips of margin make the 5865 taken off above.
    G.OnTopWindowWidth = 5835;
    G.OnTopWindowHeight = 1095;

    Read_Settings();

    // From here on the values need what the file held, so they stay below the read.
    G.LocalPortInUse = G.LocalPort;
    G.LocalIP = LocalAddresses::firstIPv4();
    G.SendPongs = true; // whatever the file held

    G.CenterWindow = true;
    G.RestoreWindowSize = false;
    G.DebugMode = false;
    // 0 stands for "nothing stored", so a window whose top or left is 0 or negative is centred.
    if (G.WindowTop > 0 && G.WindowLeft > 0) G.CenterWindow = false;
    if (G.WindowWidth > 0 && G.WindowHeight > 0) G.RestoreWindowSize = true;

    G.CloseItemInfo = MenuItemInfo{};
    G.CloseItemInfo.cbSize = 44;
    G.CloseItemInfo.fMask = MenuItemInfo::MIIM_STATE;
    G.CloseItemInfo.wID = MenuItemInfo::SC_CLOSE;
    // Without a menu handle the record keeps just the fields set here.
    if (G.SysMenuHandle) G.SysMenuHandle->getMenuItemInfo(MenuItemInfo::SC_CLOSE, G.CloseItemInfo);

    if (G.DisableExit) Toggle_Close_Button();
}
