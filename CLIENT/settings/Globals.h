#pragma once
// The client's settings (named after their Client.INI keys) and the run-time state
// that several windows share: one instance, G, read and written directly by everyone.

#include "platform/SystemMenu.h"

#include <QIcon>
#include <QString>
#include <array>
#include <cstdint>

class QWidget;

// The program's revision number, the last field of its file version 5.01.0324.
inline constexpr int32_t App_Revision = 324;

// One plug-in automation rule; a slot with an empty RuleName is free.
struct PluginRuleInfo
{
    QString RuleName;
    QString PluginName; // program name without a suffix
    QString PluginData; // arguments passed after the name
    bool AtConnect = false;
    bool AtInterval = false;
    int16_t Interval = 0;    // minutes between two launches
    int16_t MinutesLeft = 0; // minutes to the next interval launch; never stored
    QString NotBefore;       // "hh:mm" 24-hour, or blank
    QString NotAfter;        // "hh:mm" 24-hour, or blank
    bool Enabled = false;
    bool FlashTrayIcon = false;
    bool PlaySound = false;
    QString Sound; // wave file
};

// One received sticky message.
struct StickyMessageInfo
{
    QString Text;       // the datagram's data: colour text and message
    QString Sender;     // the 16-character name field, blanks included
    QString Received;   // "hh:mm:ss am/pm"
    bool OnTop = false; // "STICKY2"
    QString StatusText; // what the sticky-message window shows under the message
};

// The tray icon record, after the shell's notify-icon record.
struct NotifyIconData
{
    int32_t cbSize = 0;
    QWidget* hWnd = nullptr; // window that receives the icon's mouse events; not owned
    int32_t uID = 0;
    int32_t uFlags = 0;
    int32_t uCallbackMessage = 0;
    QIcon hIcon;
    QString szTip; // a field of 64 characters
};

struct Globals
{
    static constexpr int kTabs = 6; // chat tabs 1 to 6; slot 0 of the per-tab arrays is unused

    // ---- [Client Info] ----
    int16_t LocalPort = 3201;
    std::array<QString, 100> ServerIP;
    int16_t ServerIPCount = 0; // entries in slots 0..ServerIPCount-1, 100 at most
    QString LastServer = QStringLiteral("0.0.0.0");
    int16_t ServerPort = 3200;
    QString LocalHost;
    QString NickName;
    QString RealName;
    QString Phone1;
    QString Phone2;
    QString AdditionalInfo;
    QString StartChannel = QStringLiteral("Public");
    QString StartChannelPswd;
    // Colour texts, 8 decimal digits of a colour value (red in the lowest byte).
    std::array<QString, 7> ChatTextColor = {QString(),  "00000000", "00000000", "00000000",
                                            "00000000", "00000000", "00000000"};
    std::array<QString, 7> ChatBackColor = {QString(),  "16776960", "16776960", "16776960",
                                            "16776960", "16776960", "16776960"};

    // ---- [Window Settings] ---- (places and sizes in twips)
    // The file holds the places in 16 bits; 32 here, because a save reads the windows' own
    // places into them, and a window can stand beyond 16 bits of twips.
    bool SplashScreen = true;
    int32_t WindowTop = 0;
    int32_t WindowLeft = 0;
    int32_t WindowHeight = 0;
    int32_t WindowWidth = 0;
    int32_t OnTopWindowTop = 0;
    int32_t OnTopWindowLeft = 0; // screen width less 5865, set at start-up
    int32_t OnTopWindowHeight = 1095;
    int32_t OnTopWindowWidth = 5835;
    int16_t ShowInTaskbar = 1; // 0 always, 1 never, 2 only while minimised

    // ---- [Sounds] ----
    int16_t PlaySound = 1; // 0 always, 1 never, 2 only while minimised
    QString ServerSound;
    QString WhisperSound;
    QString ChatSound;
    QString PageSound;
    QString BroadcastSound;
    QString NameSound;
    QString FreezeSound;
    QString ChkBroadcastSound;
    QString TransferSound;
    QString StickySound;
    QString AlertSound;
    QString BuddySignonSound;
    QString BuddySignoffSound;
    QString QuestionSound;

    // ---- [Sound Options] ----
    bool PlayServerSound = false;
    bool PlayWhisperSound = false;
    bool PlayChatSound = false;
    bool PlayPageSound = false;
    bool PlayBroadcastSound = false;
    bool PlayNameSound = false;
    bool PlayFreezeSound = false;
    bool PlayChkBroadcastSound = false;
    bool PlayTransferSound = false;
    bool PlayStickySound = false;
    bool PlayAlertSound = false;
    bool PlayBuddySignonSound = false;
    bool PlayBuddySignoffSound = false;
    bool PlayQuestionSound = false;
    bool SoundMuted = false;
    std::array<bool, 7> TabPlaySound = {false, true, true, true, true, true, true};

    // ---- [Program Options] ----
    bool Autosave = true;
    bool AutoConnect = false;
    bool MessagePopup = true;
    bool ServerPopup = true;
    bool NamePopup = false;
    bool WhisperPopup = false;
    bool PrivatePopup = false;
    bool ServerNothing = true;
    bool SmileyOnActiveOnly = false;
    bool PingServer = true;
    int32_t PingInterval = 17000; // ms, held between 10000 and 62000
    bool ShowPreviewWindow = false;
    bool EchoOnWhisper = false;
    bool EchoOnName = false;
    bool AutoCheck = false;
    bool UdpTimeoutFlag = false;
    bool UseToolbar = true;
    bool MacroOverlay = true;
    bool CloseMessageWindow = false;
    bool PopupMacroAutosend = true;
    bool UseArrows = true;
    bool LaunchLinks = true;
    bool SendPongs = true;
    int16_t PongLimit = 5;
    bool UseEmoticons = true;
    bool DisableExit = false;
    bool ForceTabChat = false;
    bool ForceTabWhisper = false;
    bool ForceTabMessage = false;
    bool ForceTabName = false;
    bool TabMessageLight = true;
    bool ResetSocket = false;

    // ---- [User Macros], [PopUp Macros] ---- (slot n belongs to digit n)
    std::array<QString, 10> Macro;
    std::array<QString, 10> PopUpMacro;

    // ---- [Multichannel Options] ----
    QString SecondaryChannel;
    QString SecondaryChannelPw;
    QString TertiaryChannel;
    QString TertiaryChannelPw;
    QString FourthChannel;
    QString FourthChannelPw;
    QString FifthChannel;
    QString FifthChannelPw;
    QString SixthChannel;
    QString SixthChannelPw;
    bool RememberChannels = false;
    bool PreviewFollowsTab = true;
    std::array<bool, 7> ShowInPreview = {false, true, true, true, true, true, true};

    // ---- [Advanced Options] ----
    bool UseLog = false;
    bool ShowErrors = false;

    // ---- [User Aliases], [Messages], [Buddies], [Plugins] ----
    std::array<QString, 1000> UserAlias; // slots 1..UserAliasCount: alias, one blank, nickname
    int16_t UserAliasCount = 0;          // 999 at most
    QString UserMessage1;                // newest
    QString UserMessage2;
    QString UserMessage3;
    QString UserMessage4;
    QString UserMessage5;
    std::array<QString, 21> Buddy; // slots 1..BuddyCount
    int16_t BuddyCount = 0;        // 20 at most
    QString PlugInChar = QStringLiteral("\\");
    QString LastPluginText;
    std::array<PluginRuleInfo, 21> PluginRule;
    int16_t PluginRuleCount = 0; // used only while the file is read

    // ---- Per-tab state, not stored ----
    std::array<bool, 7> TabLocked = {};
    std::array<int16_t, 7> TabWhisper = {}; // the tab's Whisper box, 0 or 1
    std::array<QString, 7> TabSendText;     // the tab's unsent input line

    // ---- Start-up, windows and system objects ----
    int16_t TabCount = kTabs;
    QString ClientVersion = QStringLiteral("5.01"); // set by the main window's load
    QString VersionSuffix;
    bool CenterWindow = true;
    bool RestoreWindowSize = false;
    bool SplashAsAbout = false;
    bool DebugMode = false;
    QString SelectedSoundFile;
    QString SelectedPlugin;
    NotifyIconData TrayIconData;
    SystemMenu* SysMenuHandle = nullptr; // the main window's; not owned
    MenuItemInfo CloseItemInfo;

    // ---- Connection ----
    int16_t LocalPortInUse = 3201;
    QString LocalIP;
    bool MultiHomed = false;
    bool IsConnected = false;
    bool ReconnectNeeded = true;
    bool ConnectConfirmed = false;
    int16_t ConnectDialogCount = 0;
    QString StartChannelLogin = QStringLiteral("Public");
    QString NickNameBase;
    QString CurrentChannel;
    bool SendPongNext = false;

    // ---- Rights, modes and the personal message ----
    QString UserRights; // five "Y"/"N": broadcast, page, Do Not Disturb, sticky on top, channel lock
    bool CanBroadcast = true;
    bool CanStickyOnTop = true;
    bool IsOperator = false;
    bool IsAdministrator = false;
    bool IsDoNotDisturb = false;
    bool IsAway = false;
    QString AwayMessage;
    QString LastAutoReplyTo;

    // ---- Hand-over texts and dialog results ----
    QString ChannelListData;
    QString UserListData;
    QString RUserListData;
    QString AlertListData;
    QString AlertData;
    int16_t EditAlertNumber = 0;
    QString OperPanelData;
    QString MessageBoardData;
    QString TopicData;
    QString NewChannelName;
    QString NewChannelPassword;
    QString CreateButtonCaption;
    QString FindUserName;
    QString SelectedNames;
    bool BroadcastPreselect = false;
    QString BroadcastPreselectName;

    // ---- Replies and echoes ----
    QString ReplyToUser;
    QString PendingReplyTo;
    bool EchoInOwnColour = false;
    bool ServerSoundArmed = true;

    // ---- Private chat, sticky messages and history ----
    bool InPrivateChat = false;
    QString PrivateRequester;
    QString PrivatePartner;
    std::array<QString, 100> PrivateWaitList;         // slots 1..PrivateWaitCount
    int16_t PrivateWaitCount = 0;                     // 99 at most
    std::array<StickyMessageInfo, 100> StickyMessage; // slots 1..99
    int16_t StickyCount = 0;
    int16_t StickyMax = 99;
    std::array<QString, 100> MessageHistory; // newest in slot 0
    std::array<QString, 100> MessageTimes;

    // ---- File transfer (one at a time) ----
    bool FileTransferSending = false;
    int64_t FileOfferSize = 0; // bytes; 64 bits, a file may pass 2 GiB
    QString FileOfferPath;
    QString FileOfferPeer;
    QString FileAcceptData;
    bool FileAccepted = false;

    // ---- Traffic log ----
    QString DebugLog;
};

extern Globals G;

// A fresh instance with the static defaults (tests call it per case).
void Reset_Globals();

// Sets the defaults, reads Client.INI and derives the start-up values. The main
// window sets ClientVersion and SysMenuHandle before calling it.
void Initialize_Globals();
