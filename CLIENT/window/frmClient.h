#pragma once
// The main window: every control, menu and timer of the chat client's hub, its
// load and unload, the connection states and toolbar, the status line and Wait.
// Each concern with state of its own has an owner object; the public operations
// that dialogs call stay here and forward to their owner.

#include "platform/Forms.h"
#include "platform/Timer.h"
#include "window/WindowPlace.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabBar;
class QToolBar;
class RichTextBox;
class QUrl;

class ServerLink;
class MainWindowLinkOwner;
class MainWindowHandlers;
class ServerCommands;
class SharedRequests;
class InputLine;
class ChatRenderer;
class TrayIcon;
class PluginHost;
class ChatTabs;
class MenuCommands;
class AlertCommands;
class ChatTextTools;
class BuddyList;
class FileOffers;

class frmClient : public Form
{
    Q_OBJECT
public:
    frmClient();
    ~frmClient() override;

    // Creates and loads the main window, runs the event loop and returns its exit code;
    // the window is destroyed only after the outermost loop has returned.
    static int runProgram();

    // ---- Window events ----
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;
    void Form_KeyPress(int& keyAscii);
    void Form_Resize();

    // ---- Public operations (dialogs and the owners call these) ----
    void Send_UDP_Message(const QString& msgType, const QString& msgName, const QString& msgData);
    void Handle_Server_Message(const QString& messageName, int16_t messageLen, const QString& messageData);
    void Process_UDP_Message(const QString& datagram);
    void Attempt_Server_Connection();
    void Show_Connect_Dialog();
    void Disconnect_From_Server();
    void Set_Mouse_Pointer(int16_t whichPointer);
    void Refresh_Channel_frmChannels(const QString& whichChannel);
    void Join_From_List(const QString& whichChannel);
    void Page_User(const QString& userName, const QString& pageText);
    void Set_Message_Board(const QString& messageText, bool echo);
    void Reply_To_Whisper();
    void Go_Home_Channel();
    void Refresh_User_List(int16_t length, const QString& data, int tab);
    void Show_Broadcast(const QString& data);
    void Set_User_Rights(const QString& data);
    void Check_Build_Version(const QString& name, const QString& data);
    void Handle_File_Offer(const QString& sender, const QString& offerData);
    void Display_Chat_Message(const QString& message, const QString& kind, int tab);
    void Add_To_History(const QString& text);
    void Add_To_Stack(const QString& messageText);
    void Load_Popup_Macros();
    void Scan_For_Plugins();
    void Launch_Plugin(const QString& pluginData);
    void Init_Tray_Icon();
    // A real tray activation by its code (514, 515, 517); mouse moves over the window never come here.
    void Handle_Tray_Mouse(int32_t message);
    void Add_Buddy(const QString& addBuddyName, bool add);
    void Load_Buddy(int16_t whichBuddy, const QString& buddyName);
    void Lock_Channel(bool lock);

    // One notice on the status line, bold or not, cleared after interval ms (0: never).
    void Show_Status_Message(const QString& messageText, bool fontBold, int16_t interval);
    // Pauses the caller while events go on; one shared timer ends every wait in progress.
    // Returns at once while the window is unloading: callers stop when Unloading is set.
    void Wait(int16_t howLong);
    // Whether the nickname up to its first "@" occurs in the text, without regard to case.
    bool FindName(const QString& inString) const;
    // Brings the window back from the task bar or the tray: the user's request (the tray, its menu,
    // the task-bar window) gives it the keyboard; a popup (a line, a page, a notice) leaves the
    // keyboard with another program and asks for attention (WindowHelpers::restore decides which).
    void Restore_Main_Window();

    // ---- Connection states and toolbar ----
    void Set_Disconnected_State();
    // The window's part of the connected state, as the server's acceptance sets it.
    void Set_Connected_State();
    void Enable_Connected_Toolbar(bool enabled);
    void Activate_Toolbar(bool activate);

    // ---- Helpers for the owners and dialogs ----
    int selectedTab() const; // 1 to 6
    // Selects tab n (1 to 6) and runs the tab switch, also when it is already selected.
    void selectTab(int n);
    // Key forwarding: appends the typed character to the input line when it is enabled.
    void forwardKeyToInputLine(int keyAscii);
    QAction* Toolbar1Button(int n) const; // 1 to 24
    QString Toolbar1ButtonKey(int n) const;
    int Toolbar1ButtonImage(int n) const;
    void setToolbar1ButtonImage(int n, int image);
    // The button's tooltip as given (shown as plain text).
    QString Toolbar1ButtonToolTip(int n) const;
    void setToolbar1ButtonToolTip(int n, const QString& text);
    QString panelText(int n) const; // sbrStatus panels 1 to 5
    void setPanelText(int n, const QString& text);
    void setTabCaption(int n, const QString& caption); // shown as given ("&" is no mnemonic)
    QString tabCaption(int n) const;
    void setTabImage(int n, int image); // an ImageList1 number, 0 for none
    int tabImage(int n) const;

    ServerLink& serverLink() { return *serverLink_; }
    ServerCommands& serverCommands() { return *serverCommands_; }
    InputLine& inputLine() { return *inputLine_; }
    ChatRenderer& chatRenderer() { return *chatRenderer_; }
    TrayIcon& trayIcon() { return *trayIcon_; }
    PluginHost& pluginHost() { return *pluginHost_; }
    ChatTabs& chatTabs() { return *chatTabs_; }
    MenuCommands& menuCommands() { return *menuCommands_; }
    AlertCommands& alertCommands() { return *alertCommands_; }
    ChatTextTools& chatTextTools() { return *chatTextTools_; }
    BuddyList& buddyList() { return *buddyList_; }
    FileOffers& fileOffers() { return *fileOffers_; }

    // ---- Event handlers ----
    void tmrStartup_Timer();
    void tmrClearMessage_Timer();
    void tmrWait_Timer();
    void tmrMinute_Timer();
    void tmrPing_Timer();
    void tmrPongTimeout_Timer();
    void tmrPanel2_Timer();
    void tmrUDP_Timer();
    void tmrIconFlash_Timer();
    void Toolbar1_ButtonClick(QAction* button);
    void TabChat_Click();
    // Raised after the tick of entry item of lstUsers(index) changed, by the user or code.
    void lstUsers_ItemCheck(int index, int item);
    void chkWhisper_Click();
    void chkBroadcast_Click();
    void cmdUpgrade_Click();
    void lblAlert_Click();
    // Enter (13) runs the debug box's command; other keys type as usual.
    void txtDebug_KeyPress(int& keyAscii);

    // Menu commands: File
    void mnuSave_Click();
    void mnuClear_Click();
    void mnuPrintBuffer_Click();
    void mnuSaveBuffer_Click();
    void mnuCopySelected_Click();
    void mnuPrintSelected_Click();
    void mnuOptions_Click();
    void mnuColorOptions_Click();
    void mnuSoundOptions_Click();
    void mnuMacros_Click();
    void mnuEditPopupMacros_Click();
    void mnuNicknames_Click();
    void mnuExit_Click();
    // Server
    void mnuConnect_Click();
    void mnuDisconnect_Click();
    void mnuListChannels_Click();
    void mnuJoin_Click();
    void mnuCreateChannel_Click();
    void mnuTopic_Click();
    void mnuFind_Click();
    void mnuPage_Click();
    void mnuBroadcast_Click();
    void mnuBroadcastChannel_Click();
    void mnuEditMessage_Click();
    void mnuMessageBoard_Click();
    void mnuClearBoard_Click();
    void mnuCreateAlert_Click();
    void mnuShowAlerts_Click();
    void mnuAway_Click();
    void mnuDnd_Click();
    void mnuMute_Click();
    void mLogShow_Click();
    // Operator
    void mnuAll_Click();
    void mnuOperPanel_Click();
    void mnuOperOff_Click();
    // Buddy List, Help
    void mnuBuddy_Click(int index);
    void mnuAbout_Click();
    // Chat pane menu
    void mClearBuffer_Click();
    void mnuCut_Click();
    void mnuCopy_Click();
    void mnuFindText_Click();
    void mnuPrint_Click();
    void mnuFreeze_Click();
    void mnuShowTime_Click();
    void mnuRepeatMessage_Click();
    void mnuInsSeparator_Click();
    void popShowPreview_Click();
    void mnuWatchInPreview_Click();
    void mnuTabPlaySound_Click();
    void popRestore_Click();
    // User menu
    void mnuPageUser_Click();
    void mnuQueryUser_Click();
    void mnuShowPhone_Click();
    void mnuSendFile_Click();
    void mnuAddBuddy_Click();
    void mnuPrivateChat_Click();
    void mnuKick_Click();
    void mnuSendToPublic_Click();
    void mnuBanish_Click();
    void mnuVoice_Click();
    // Tray menu
    void mPopRestore_Click();
    void mPopExit_Click();

    // ---- Window state ----
    bool Unloading = false;
    QString chatFontName;
    int16_t MinWidth = 0; // twips
    int16_t MinHeight = 0;
    int16_t MarginBottom = 0; // the seven layout gaps, twips
    int16_t MarginRight = 0;
    int16_t SendToListGap = 0;
    int16_t UserListRightGap = 0;
    int16_t SendBottomGap = 0;
    int16_t MessageBottomGap = 0;
    int16_t CheckBoxBottomGap = 0;
    bool ToolbarInit = false;
    bool UpgradeNoticeShown = false;
    bool RecordHistory = false;
    QString LastIncomingMessage;
    QString lockString;
    QString UpgradeURL;
    bool alertExists = false;
    bool pluginLaunched = false;
    bool RefreshingUsers = false;

    // ---- Controls ----
    QMenuBar* menuBar = nullptr;
    QWidget* clientArea = nullptr; // the inner area the twips places are measured in

    // File menu
    QMenu* mnuFile = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuClear = nullptr;
    QAction* mnuPrintBuffer = nullptr;
    QAction* mnuSaveBuffer = nullptr;
    QAction* mnuCopySelected = nullptr;
    QAction* mnuPrintSelected = nullptr;
    QAction* mnuOptions = nullptr;
    QAction* mnuColorOptions = nullptr;
    QAction* mnuSoundOptions = nullptr;
    QAction* mnuMacros = nullptr;
    QAction* mnuEditPopupMacros = nullptr;
    QAction* mnuNicknames = nullptr;
    QAction* mnuExit = nullptr;
    // Server menu
    QMenu* mnuServer = nullptr;
    QAction* mnuConnect = nullptr;
    QAction* mnuDisconnect = nullptr;
    QAction* mnuListChannels = nullptr;
    QAction* mnuJoin = nullptr;
    QAction* mnuCreateChannel = nullptr;
    QAction* mnuTopic = nullptr;
    QAction* mnuFind = nullptr;
    QAction* mnuPage = nullptr;
    QAction* mnuBroadcast = nullptr;
    QAction* mnuBroadcastChannel = nullptr;
    QAction* mnuEditMessage = nullptr;
    QAction* mnuMessageBoard = nullptr;
    QAction* mnuClearBoard = nullptr;
    QAction* mnuCreateAlert = nullptr;
    QAction* mnuShowAlerts = nullptr;
    QAction* mnuAway = nullptr;
    QAction* mnuDnd = nullptr;
    QAction* mnuMute = nullptr;
    QAction* mLogDash = nullptr;
    QAction* mLogShow = nullptr;
    // Operator menu (hidden until the server grants operator mode)
    QMenu* mnuOper = nullptr;
    QAction* mnuAll = nullptr;
    QAction* mnuOperPanel = nullptr;
    QAction* mnuOperOff = nullptr;
    // Buddy List menu: entry 0 always, 1 to 20 while there are buddies
    QMenu* mnuBuddyList = nullptr;
    std::array<QAction*, 21> mnuBuddy{};
    // Plugins menu: entry 0 always, 1 to 20 made by the scan
    QMenu* mnuPlugins = nullptr;
    QAction* mnuPluginRescan = nullptr;
    QAction* mnuAutomatePlugins = nullptr;
    QAction* mnuPluginDashes = nullptr;
    std::array<QAction*, 21> mnuPlugin{};
    // Help menu
    QMenu* mnuHelp = nullptr;
    QAction* mnuAbout = nullptr;

    // Input line menu
    QMenu* mSendWindow = nullptr;
    std::array<QAction*, 10> mSendMacro{};
    QAction* mSendDash = nullptr;
    QAction* mPaste = nullptr;
    // Chat pane menu
    QMenu* mChat = nullptr;
    QAction* mClearBuffer = nullptr;
    QAction* mnuCut = nullptr;
    QAction* mnuCopy = nullptr;
    QAction* mnuFindText = nullptr;
    QAction* mnuPrint = nullptr;
    QAction* mnuFreeze = nullptr;
    QAction* popChatDashes = nullptr;
    QAction* mnuShowTime = nullptr;
    QAction* mnuRepeatMessage = nullptr;
    QAction* mnuInsSeparator = nullptr;
    QAction* popShowPreview = nullptr;
    QAction* mnuWatchInPreview = nullptr;
    QAction* mnuTabPlaySound = nullptr;
    QAction* popRestore = nullptr;
    // User menu, popped up by a right press in a user list
    QMenu* mnuOperator = nullptr;
    QAction* mnuPageUser = nullptr;
    QAction* mnuQueryUser = nullptr;
    QAction* mnuShowPhone = nullptr;
    QAction* mnuSendFile = nullptr;
    QAction* mnuAddBuddy = nullptr; // data: "ADD" or "REMOVE"
    QAction* mnuPrivateChat = nullptr;
    QAction* mnuKick = nullptr;
    QAction* mnuSendToPublic = nullptr;
    QAction* mnuBanish = nullptr;
    QAction* mnuVoice = nullptr;
    // Tray menu
    QMenu* mPopupSys = nullptr;
    QAction* mPopRestore = nullptr;
    QAction* mPopExit = nullptr;

    QToolBar* Toolbar1 = nullptr;
    QTabBar* TabChat = nullptr;
    QFrame* fraChat = nullptr;
    QLabel* lblChatWindow = nullptr;
    QLabel* lblUserList = nullptr;
    std::array<RichTextBox*, 7> txtMessages{}; // 1 to 6 the tabs' panes; 0 hidden
    std::array<QListWidget*, 7> lstUsers{};    // check-box user lists; 0 hidden
    std::array<QListWidget*, 7> lstWhisper{};  // hidden whisper target lists
    QPlainTextEdit* txtSend = nullptr;
    QCheckBox* chkWhisper = nullptr;
    QCheckBox* chkBroadcast = nullptr;
    QPushButton* cmdUpgrade = nullptr;
    QLabel* lblAway = nullptr;
    QLabel* lblDND = nullptr;
    QLabel* lblMute = nullptr;
    QLabel* lblAlert = nullptr;
    QLabel* lblMessage = nullptr; // the status line
    QLineEdit* txtDebug = nullptr;
    QStatusBar* sbrStatus = nullptr;
    std::array<QLabel*, 6> sbrPanels{}; // panels 1 to 5
    RichTextBox* txtPrintBuffer = nullptr;
    // Hidden pictures: the emoticons and the tray's message icon.
    QLabel* pctSmile = nullptr;
    QLabel* pctFrown = nullptr;
    QLabel* pctWink = nullptr;
    QLabel* pctGrin = nullptr;
    QLabel* pctTongue = nullptr;
    QLabel* pctLaugh = nullptr;
    QLabel* pctEmbarrassed = nullptr;
    QLabel* pctJesusFish = nullptr;
    QLabel* pctIcon = nullptr;

    Timer tmrMinute;
    Timer tmrStartup;
    Timer tmrPanel2;
    Timer tmrPing;
    Timer tmrPongTimeout;
    Timer tmrUDP;
    Timer tmrIconFlash;
    Timer tmrClearMessage;
    Timer tmrWait;

signals:
    // The unload has begun: every Wait in progress ends.
    void unloadBegun();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void createMenus();
    void createPopupMenus();
    void createToolbar();
    void createControls();
    void createStatusBar();
    void connectHandlers();
    void measureLayout();
    void placeAlignedControls();
    void captureWindowPlaces();
    void endProgram();
    void Form_Terminate();
    void Start_Upgrade_Download(const QUrl& address);
    // Whether the window manager has only taken the window off the screen with the desktop the user
    // left; then no resize happened, and none happens when it comes back with the desktop.
    bool awayWithItsDesktop();

    // The link's owner side and dispatch target outlive the link: declared before it.
    std::unique_ptr<MainWindowLinkOwner> linkOwner_;
    std::unique_ptr<MainWindowHandlers> datagramHandlers_;
    std::unique_ptr<ServerLink> serverLink_;
    std::unique_ptr<ServerCommands> serverCommands_;
    std::unique_ptr<SharedRequests> sharedRequests_;
    std::unique_ptr<InputLine> inputLine_;
    std::unique_ptr<ChatRenderer> chatRenderer_;
    std::unique_ptr<TrayIcon> trayIcon_;
    std::unique_ptr<PluginHost> pluginHost_;
    std::unique_ptr<ChatTabs> chatTabs_;
    std::unique_ptr<MenuCommands> menuCommands_;
    std::unique_ptr<AlertCommands> alertCommands_;
    std::unique_ptr<ChatTextTools> chatTextTools_;
    std::unique_ptr<BuddyList> buddyList_;
    std::unique_ptr<FileOffers> fileOffers_;
    std::array<QAction*, 25> toolbarButtons_{}; // 1 to 24
    std::array<int, 7> tabImages_{};
    WindowPlace place_;
    bool unloadDone_ = false;
    bool awayWithItsDesktop_ = false;
    bool awaitingStates_ = false;
    static bool programLoopRunning_;
};
