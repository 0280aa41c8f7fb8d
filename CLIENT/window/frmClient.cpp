/*
 * Builds the main window and runs its life from start-up to unload. The constructor makes the
 * controls, then the helper objects, then the signal connections; Form_Load applies the settings,
 * places the window, puts it in the disconnected state and may begin a connection. Most commands
 * are handed to the helper that owns the feature, while the window itself switches its controls
 * between connected and not connected and looks after the toolbar, tab captions, status line and
 * waits. Form_Unload sets Unloading before anything else, and the load, the waits and the exit
 * question check it after points where other events may have run.
 */
#include "window/frmClient.h"

#include "automation/PluginHost.h"
#include "connection/ServerLink.h"
#include "dialogs/frmEditMessage.h"
#include "dialogs/frmNicknames.h"
#include "dialogs/frmOptionsPanel.h"
#include "dialogs/frmPrivateChat.h"
#include "dialogs/frmSplash.h"
#include "handlers/MainWindowHandlers.h"
#include "handlers/ServerCommands.h"
#include "handlers/SharedRequests.h"
#include "platform/PlainTip.h"
#include "platform/Prompts.h"
#include "platform/RichTextBox.h"
#include "platform/Screen.h"
#include "platform/Step.h"
#include "platform/SystemMenu.h"
#include "platform/UnaskedWait.h"
#include "platform/UserInput.h"
#include "platform/WaitHook.h"
#include "platform/WinColor.h"
#include "platform/WindowHelpers.h"
#include "settings/Globals.h"
#include "settings/SettingsFile.h"
#include "settings/SmallHelpers.h"
#include "window/AlertCommands.h"
#include "window/BuddyList.h"
#include "window/ChatRenderer.h"
#include "window/ChatTabs.h"
#include "window/ChatTextTools.h"
#include "window/FileOffers.h"
#include "window/ImageList1.h"
#include "window/InputLine.h"
#include "window/MainLayout.h"
#include "window/MainWindowLinkOwner.h"
#include "window/MenuCommands.h"
#include "window/OptionsCommands.h"
#include "window/TrayIcon.h"
#include "window/frmOnTop.h"
#include "window/frmTaskbar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabBar>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>
#include <optional>

// True only while runProgram's own event loop runs, so that endProgram asks a loop to exit only
// when there is one.
bool frmClient::programLoopRunning_ = false;

namespace {

const QString kCaption = QStringLiteral("Zolvane Trevik Chat Client");
const QString kCaptionNotConnected = QStringLiteral("Zolvane Trevik Chat Client - NOT CONNECTED");

// The designed inner area, twips.
constexpr int kInnerWidth = 7515;
constexpr int kInnerHeight = 4995;
constexpr int kToolbarHeight = 420;
// The status bar is placed at 4620, and 4620 + 375 gives the inner height of 4995.
constexpr int kStatusBarHeight = 375;

using Screen::px;
using Screen::py;
const auto placeTwips = &Screen::placeChildTwips;

// Sets two roles because widgets differ in what they paint: lists and text boxes fill with Base,
// labels with Window.
void setBackColour(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
}

// Text serves the edit boxes, WindowText the labels and check boxes, ButtonText the buttons;
// setting all three lets one helper colour them all.
void setTextColour(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Text, c);
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    w->setPalette(p);
}

QLabel* makeLabel(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    // Labels may show what the server or a peer sent: never as rich text.
    l->setTextFormat(Qt::PlainText);
    return l;
}

// A QLabel does not paint its own background unless autoFillBackground is set, so without that
// call the colour would not show.
QLabel* makeIndicator(QWidget* parent, const QString& text, int32_t backColour)
{
    QLabel* l = makeLabel(parent, text);
    l->setAutoFillBackground(true);
    setBackColour(l, WinColor::toQColor(backColour));
    return l;
}

// Upper case letter by letter, keeping the length (as the comparison of pieces needs).
QString upperKeepingLength(const QString& s)
{
    QString u = s;
    // QString::toUpper may lengthen a text ("ß" becomes "SS"), and pieces cut by length would then
    // no longer line up. Upper-casing single characters cannot do that.
    for (QChar& c : u)
        c = c.toUpper();
    return u;
}

// A menu caption that shows its text as given ("&" is not a mnemonic).
QString menuText(const QString& text)
{
    // "Tom&Jo" becomes "Tom&&Jo", which Qt draws as "Tom&Jo". tabCaption turns it back.
    QString t = text;
    return t.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// One place on the toolbar. The key is what Toolbar1_ButtonClick compares, so a key changed in the
// table must be changed there too.
struct ToolbarButtonDesign
{
    const char* key; // nullptr: a separator
    const char* toolTip;
    int image;
};

// Buttons 1 to 24 from the left.
const ToolbarButtonDesign kToolbar[24] = {
    {"CONNECT", "Connect", ImageList1::Connect},
    {"DISCONNECT", "Disconnect", ImageList1::Disconnect},
    {nullptr, nullptr, 0},
    {"SAVE", "Save Buffer", ImageList1::Save},
    {"PRINT", "Print Buffer", ImageList1::Print},
    {"CLEAR", "Clear Buffer", ImageList1::Clear},
    {nullptr, nullptr, 0},
    {"LISTCHANNELS", "List Channels", ImageList1::ListChannels},
    {"JOINCHANNEL", "Join Channel", ImageList1::JoinChannel},
    {"HOMECHANNEL", "Home Channel", ImageList1::HomeChannel},
    {nullptr, nullptr, 0},
    {"EDITMESSAGE", "Edit Message", ImageList1::EditMessage},
    {"SHOWMESSAGE", "Show Message Board", ImageList1::ShowMessage},
    {nullptr, nullptr, 0},
    {"FINDUSER", "Find a User", ImageList1::FindUser},
    {"PAGEUSER", "Page a User", ImageList1::PageUser},
    {"MESSAGEUSER", "Message to Selected Users", ImageList1::MessageUser},
    {"REPLYUSER", "Reply to User", ImageList1::ReplyUser},
    {nullptr, nullptr, 0},
    {"CHATOPTIONS", "Chat Options", ImageList1::ChatOptions},
    {"SOUNDOPTIONS", "Sound Options", ImageList1::SoundOptions},
    {"COLOROPTIONS", "Color Options", ImageList1::ColorOptions},
    {nullptr, nullptr, 0},
    {"LOCK", "Lock the channel", ImageList1::LockPicture},
};

// The buttons that need a connection, in the order they are switched.
constexpr int kConnectedButtons[] = {2, 8, 9, 10, 12, 13, 15, 16, 17, 18};

} // namespace

// ===================================================================================
// Construction
// ===================================================================================

frmClient::frmClient()
    : tmrMinute(nullptr, 60000, true), tmrStartup(nullptr, 1000, false), tmrPanel2(nullptr, 1000, true),
      tmrPing(nullptr, 17000, false), tmrPongTimeout(nullptr, 5000, false), tmrUDP(nullptr, 5000, false),
      tmrIconFlash(nullptr, 1000, false), tmrClearMessage(nullptr, 5000, false), tmrWait(nullptr, 0, false)
{
    setObjectName(QStringLiteral("frmClient"));
    setWindowTitle(kCaption);
    setWindowIcon(Program_Icon());
    // A minimise box, no maximise box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFocusPolicy(Qt::StrongFocus);
    // The designed places assume the small dialog font of the original.
    QFont f = font();
    f.setPointSizeF(8.25);
    setFont(f);
    tmrWait.setWaitTimer(true);

    // createControls makes clientArea, which the toolbar and status bar need as their parent, and
    // the layout below needs both the menu bar and clientArea.
    createMenus();
    createPopupMenus();
    createControls();
    createToolbar();
    createStatusBar();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menuBar);
    layout->addWidget(clientArea);
    // The menu bar's height is added on top, so that the client area gets the designed inner
    // height and not what the menu leaves of it.
    resize(px(kInnerWidth), py(kInnerHeight) + menuBar->sizeHint().height());

    // ServerLink is given references to the two objects before it, so these must exist first.
    linkOwner_ = std::make_unique<MainWindowLinkOwner>(*this);
    datagramHandlers_ = std::make_unique<MainWindowHandlers>(*this);
    serverLink_ = std::make_unique<ServerLink>(*linkOwner_, *datagramHandlers_);
    serverCommands_ = std::make_unique<ServerCommands>(*this);
    sharedRequests_ = std::make_unique<SharedRequests>(*this);
    inputLine_ = std::make_unique<InputLine>(*this);
    chatRenderer_ = std::make_unique<ChatRenderer>(*this);
    trayIcon_ = std::make_unique<TrayIcon>(*this);
    pluginHost_ = std::make_unique<PluginHost>(*this);
    chatTabs_ = std::make_unique<ChatTabs>(*this);
    menuCommands_ = std::make_unique<MenuCommands>(*this);
    alertCommands_ = std::make_unique<AlertCommands>(*this);
    chatTextTools_ = std::make_unique<ChatTextTools>(*this);
    buddyList_ = std::make_unique<BuddyList>(*this);
    fileOffers_ = std::make_unique<FileOffers>(*this);

    // Connected after everything is built: signals caused by the building itself, such as the
    // first tab becoming the current one, then reach no handler, and the helpers the handlers use
    // exist.
    connectHandlers();
    // A box that comes up while none of the program's windows is active goes over this one, and
    // this one asks for attention while such a box waits for the user.
    Set_Box_Anchor(this);
    UnaskedWait::setAttentionWindow(this);
}

// When the window went through Form_Unload, endProgram has set unloadDone_ and the cleaning up is
// done. Otherwise Form_Terminate takes the tray icon away and closes the socket here.
frmClient::~frmClient()
{
    if (!unloadDone_) Form_Terminate();
    // The function set in Form_Load holds this window's pointer; a later save must not call it.
    Capture_Window_Places = nullptr;
}

// Fills the menu bar. Each entry gets an object name equal to its member's name, and its click is
// connected later in connectHandlers, so a new entry needs a line there as well.
void frmClient::createMenus()
{
    menuBar = new QMenuBar(this);
    auto item = [](QMenu* menu, const char* name, const QString& caption, const QKeySequence& key = {}) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) a->setShortcut(key);
        return a;
    };
    auto dash = [](QMenu* menu, const char* name = nullptr) {
        QAction* a = menu->addSeparator();
        if (name) a->setObjectName(QLatin1String(name));
        return a;
    };

    mnuFile = menuBar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuSave = item(mnuFile, "mnuSave", QStringLiteral("&Save Settings"));
    dash(mnuFile);
    mnuClear = item(mnuFile, "mnuClear", QStringLiteral("Clear Buffer"));
    mnuPrintBuffer = item(mnuFile, "mnuPrintBuffer", QStringLiteral("Print Buffer"));
    mnuSaveBuffer = item(mnuFile, "mnuSaveBuffer", QStringLiteral("Save Buffer"));
    dash(mnuFile);
    mnuCopySelected = item(mnuFile, "mnuCopySelected", QStringLiteral("Copy Selected"));
    mnuPrintSelected = item(mnuFile, "mnuPrintSelected", QStringLiteral("Print Selected"));
    dash(mnuFile);
    mnuOptions = item(mnuFile, "mnuOptions", QStringLiteral("&Chat Options"));
    mnuColorOptions = item(mnuFile, "mnuColorOptions", QStringLiteral("C&olor Options"));
    mnuSoundOptions = item(mnuFile, "mnuSoundOptions", QStringLiteral("So&und Options"));
    dash(mnuFile);
    mnuMacros = item(mnuFile, "mnuMacros", QStringLiteral("Edit Preset Macros"));
    mnuEditPopupMacros = item(mnuFile, "mnuEditPopupMacros", QStringLiteral("Edit Popup Macros"));
    dash(mnuFile);
    mnuNicknames = item(mnuFile, "mnuNicknames", QStringLiteral("Edit &User Aliases"));
    dash(mnuFile);
    mnuExit = item(mnuFile, "mnuExit", QStringLiteral("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_F4));

    mnuServer = menuBar->addMenu(QStringLiteral("&Server"));
    mnuServer->setObjectName(QStringLiteral("mnuServer"));
    mnuConnect = item(mnuServer, "mnuConnect", QStringLiteral("&Connect"));
    mnuDisconnect = item(mnuServer, "mnuDisconnect", QStringLiteral("&Disconnect"));
    dash(mnuServer);
    mnuListChannels = item(mnuServer, "mnuListChannels", QStringLiteral("List Channels"));
    mnuJoin = item(mnuServer, "mnuJoin", QStringLiteral("Join Channel"));
    mnuCreateChannel = item(mnuServer, "mnuCreateChannel", QStringLiteral("Create Channel"));
    mnuTopic = item(mnuServer, "mnuTopic", QStringLiteral("Set Channel Topic"));
    dash(mnuServer);
    mnuFind = item(mnuServer, "mnuFind", QStringLiteral("Find a User"));
    mnuPage = item(mnuServer, "mnuPage", QStringLiteral("Page a User"));
    mnuBroadcast = item(mnuServer, "mnuBroadcast", QStringLiteral("Message to Selected Users"), Qt::Key_F9);
    mnuBroadcastChannel = item(mnuServer, "mnuBroadcastChannel", QStringLiteral("Broadcast to Channel"));
    dash(mnuServer);
    mnuEditMessage = item(mnuServer, "mnuEditMessage", QStringLiteral("Edit My Message"), Qt::Key_F7);
    mnuMessageBoard = item(mnuServer, "mnuMessageBoard", QStringLiteral("Show Message Board"), Qt::Key_F8);
    mnuClearBoard = item(mnuServer, "mnuClearBoard", QStringLiteral("Clear Message Board"),
                         QKeySequence(Qt::SHIFT | Qt::Key_F7));
    dash(mnuServer);
    mnuCreateAlert = item(mnuServer, "mnuCreateAlert", QStringLiteral("Create Alert"), Qt::Key_F5);
    mnuShowAlerts = item(mnuServer, "mnuShowAlerts", QStringLiteral("Show Alerts"), Qt::Key_F6);
    dash(mnuServer);
    mnuAway = item(mnuServer, "mnuAway", QStringLiteral("Away"), Qt::Key_F11);
    mnuDnd = item(mnuServer, "mnuDnd", QStringLiteral("Do Not Disturb"), Qt::Key_F12);
    mnuMute = item(mnuServer, "mnuMute", QStringLiteral("&Mute Sound"), Qt::Key_F4);
    // A click on a checkable entry flips its mark before the command runs; connectHandlers flips
    // it back, so that the command decides.
    for (QAction* a : {mnuAway, mnuDnd, mnuMute})
        a->setCheckable(true);
    mLogDash = dash(mnuServer, "mLogDash");
    mLogShow = item(mnuServer, "mLogShow", QStringLiteral("Display Log"));
    // Both stay hidden until Set_Disconnected_State shows them according to G.UseLog.
    mLogDash->setVisible(false);
    mLogShow->setVisible(false);

    mnuOper = menuBar->addMenu(QStringLiteral("&Operator"));
    mnuOper->setObjectName(QStringLiteral("mnuOper"));
    mnuAll = item(mnuOper, "mnuAll", QStringLiteral("Monitor All Channels"));
    mnuAll->setCheckable(true);
    mnuOperPanel = item(mnuOper, "mnuOperPanel", QStringLiteral("Operator Panel"));
    mnuOperOff = item(mnuOper, "mnuOperOff", QStringLiteral("Operator Off"));
    // A menu in the bar is hidden through its menuAction; the QMenu itself is just the drop-down.
    mnuOper->menuAction()->setVisible(false);

    mnuBuddyList = menuBar->addMenu(QStringLiteral("&Buddy List"));
    mnuBuddyList->setObjectName(QStringLiteral("mnuBuddyList"));
    // Entry 0 is a disabled placeholder. Form_Load turns it into "Refresh Buddy List" when there
    // are buddies; the buddies themselves start at 1.
    mnuBuddy[0] = item(mnuBuddyList, "mnuBuddy0", QStringLiteral("(no Buddies defined)"));
    mnuBuddy[0]->setEnabled(false);

    mnuPlugins = menuBar->addMenu(QStringLiteral("&Plugins"));
    mnuPlugins->setObjectName(QStringLiteral("mnuPlugins"));
    mnuPluginRescan = item(mnuPlugins, "mnuPluginRescan", QStringLiteral("Rescan for Plugins"));
    mnuAutomatePlugins = item(mnuPlugins, "mnuAutomatePlugins", QStringLiteral("Automate"));
    mnuPluginDashes = dash(mnuPlugins, "mnuPluginDashes");
    mnuPlugin[0] = item(mnuPlugins, "mnuPlugin0", QStringLiteral("(plugin)"));
    mnuPlugin[0]->setEnabled(false);

    mnuHelp = menuBar->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuAbout = item(mnuHelp, "mnuAbout", QStringLiteral("About"));
}

// Makes the context menus. They are owned by the window but are not in the menu bar, so whoever
// wants one has to pop it up.
void frmClient::createPopupMenus()
{
    auto item = [](QMenu* menu, const char* name, const QString& caption, const QKeySequence& key = {}) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) a->setShortcut(key);
        return a;
    };
    auto popup = [this](const char* name, const QString& title) {
        auto* m = new QMenu(title, this);
        m->setObjectName(QLatin1String(name));
        return m;
    };

    mSendWindow = popup("mSendWindow", QStringLiteral("SendWindow"));
    // The ten macro entries start empty and hidden, and so does the dash below them, which leaves
    // Paste alone in the menu until macros are loaded.
    for (int i = 0; i < 10; ++i) {
        mSendMacro[i] = item(mSendWindow, "mSendMacro", QString());
        // Replaces the name given by item() with one that carries the index, mSendMacro0 to
        // mSendMacro9.
        mSendMacro[i]->setObjectName(QStringLiteral("mSendMacro%1").arg(i));
        mSendMacro[i]->setVisible(false);
    }
    mSendDash = mSendWindow->addSeparator();
    mSendDash->setObjectName(QStringLiteral("mSendDash"));
    mSendDash->setVisible(false);
    mPaste = item(mSendWindow, "mPaste", QStringLiteral("Paste"));

    mChat = popup("mChat", QStringLiteral("ChatWindow"));
    mClearBuffer = item(mChat, "mClearBuffer", QStringLiteral("Clear Buffer"));
    mnuCut = item(mChat, "mnuCut", QStringLiteral("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X));
    mnuCopy = item(mChat, "mnuCopy", QStringLiteral("Copy"));
    mnuFindText = item(mChat, "mnuFindText", QStringLiteral("Find..."), QKeySequence(Qt::CTRL | Qt::Key_F));
    mnuPrint = item(mChat, "mnuPrint", QStringLiteral("Print"));
    mnuFreeze = item(mChat, "mnuFreeze", QStringLiteral("Freeze"));
    popChatDashes = mChat->addSeparator();
    popChatDashes->setObjectName(QStringLiteral("popChatDashes"));
    popChatDashes->setVisible(false);
    mnuShowTime = item(mChat, "mnuShowTime", QStringLiteral("Show Message Time"));
    mnuRepeatMessage = item(mChat, "mnuRepeatMessage", QStringLiteral("Repeat Last Incoming Message"));
    mnuInsSeparator = item(mChat, "mnuInsSeparator", QStringLiteral("Insert Separator Line"));
    mChat->addSeparator();
    popShowPreview = item(mChat, "popShowPreview", QStringLiteral("Show Preview Window"));
    popShowPreview->setVisible(false);
    mnuWatchInPreview = item(mChat, "mnuWatchInPreview", QStringLiteral("Watch Tab in Preview Window"));
    mnuTabPlaySound = item(mChat, "mnuTabPlaySound", QStringLiteral("Play Sounds on this Tab"));
    mnuWatchInPreview->setCheckable(true);
    mnuTabPlaySound->setCheckable(true);
    popRestore = item(mChat, "popRestore", QStringLiteral("Restore \"Always on Top\" Status"));
    popRestore->setVisible(false);
    // The pane menu's keys work from anywhere in the window (a text box keeps its own Ctrl+X).
    addAction(mnuCut);
    addAction(mnuFindText);

    mnuOperator = popup("mnuOperator", QStringLiteral("Operator"));
    mnuPageUser = item(mnuOperator, "mnuPageUser", QStringLiteral("Page User"));
    mnuQueryUser = item(mnuOperator, "mnuQueryUser", QStringLiteral("Query User"));
    mnuShowPhone = item(mnuOperator, "mnuShowPhone", QStringLiteral("Show Phone Number"));
    mnuSendFile = item(mnuOperator, "mnuSendFile", QStringLiteral("Send File"));
    mnuAddBuddy = item(mnuOperator, "mnuAddBuddy", QStringLiteral("Add to Buddy List"));
    mnuAddBuddy->setData(QStringLiteral("ADD"));
    mnuPrivateChat = item(mnuOperator, "mnuPrivateChat", QStringLiteral("Private Chat"));
    mnuKick = item(mnuOperator, "mnuKick", QStringLiteral("Kick User"));
    mnuSendToPublic = item(mnuOperator, "mnuSendToPublic", QStringLiteral("Send to Public"));
    mnuBanish = item(mnuOperator, "mnuBanish", QStringLiteral("Banish"));
    mnuVoice = item(mnuOperator, "mnuVoice", QStringLiteral("Toggle Voice"));
    // The operator's own commands start hidden, like the Operator menu in the bar.
    for (QAction* a : {mnuKick, mnuSendToPublic, mnuBanish, mnuVoice})
        a->setVisible(false);

    mPopupSys = popup("mPopupSys", QStringLiteral("&SysTray"));
    mPopRestore = item(mPopupSys, "mPopRestore", QStringLiteral("&Restore"));
    mPopExit = item(mPopupSys, "mPopExit", QStringLiteral("&Exit"));
}

// Makes the controls at their designed places, given in twips relative to their parent: most sit
// in fraChat, while the tab strip, debug box, print buffer and picture labels sit on clientArea.
// The order matters for controls that overlap, as a later sibling lies on top.
void frmClient::createControls()
{
    clientArea = new QWidget(this);
    clientArea->setObjectName(QStringLiteral("clientArea"));
    clientArea->setMinimumSize(1, 1);

    TabChat = new QTabBar(clientArea);
    TabChat->setObjectName(QStringLiteral("TabChat"));
    TabChat->setExpanding(false);
    // Tab n stands at index n - 1 and carries n as text in its data. setTabImage compares that
    // data.
    for (int n = 1; n <= Globals::kTabs; ++n) {
        TabChat->addTab(QStringLiteral("(none)"));
        TabChat->setTabData(n - 1, QString::number(n));
    }
    TabChat->setCurrentIndex(0);
    placeTwips(TabChat, 45, 405, 7440, 4200);

    fraChat = new QFrame(clientArea);
    fraChat->setObjectName(QStringLiteral("fraChat"));
    fraChat->setFrameShape(QFrame::StyledPanel);
    fraChat->setFrameShadow(QFrame::Sunken);
    placeTwips(fraChat, 90, 765, 7350, 3615);

    lblChatWindow = makeLabel(fraChat, QStringLiteral("Chat Window"));
    lblChatWindow->adjustSize();
    lblChatWindow->move(px(90), py(180));
    lblUserList = makeLabel(fraChat, QStringLiteral("Users in Channel"));
    lblUserList->adjustSize();
    lblUserList->move(px(5580), py(180));

    // The arrays run from 0 to kTabs, so tab n uses element n; element 0 belongs to no tab. Just
    // element 1 is visible, matching the tab selected above.
    for (int i = 0; i <= Globals::kTabs; ++i) {
        txtMessages[i] = new RichTextBox(fraChat);
        txtMessages[i]->setObjectName(QStringLiteral("txtMessages%1").arg(i));
        txtMessages[i]->setLocked(true);
        // A burst of lines is one edit of the pane, and a tab not shown is written when shown.
        txtMessages[i]->setDeferredWrites(true);
        placeTwips(txtMessages[i], 90, 360, 5415, 2085);
        txtMessages[i]->setVisible(i == 1);

        lstUsers[i] = new QListWidget(fraChat);
        lstUsers[i]->setObjectName(QStringLiteral("lstUsers%1").arg(i));
        placeTwips(lstUsers[i], 5580, 360, 1680, 2085);
        lstUsers[i]->setVisible(i == 1);

        lstWhisper[i] = new QListWidget(fraChat);
        lstWhisper[i]->setObjectName(QStringLiteral("lstWhisper%1").arg(i));
        lstWhisper[i]->setVisible(false);
    }

    txtSend = new QPlainTextEdit(fraChat);
    txtSend->setObjectName(QStringLiteral("txtSend"));
    txtSend->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The Tab key moves on to the next control instead of putting a tab character into the line.
    txtSend->setTabChangesFocus(true);
    placeTwips(txtSend, 135, 2475, 5415, 480);

    chkWhisper = new QCheckBox(QStringLiteral("&Whisper"), fraChat);
    chkWhisper->setObjectName(QStringLiteral("chkWhisper"));
    chkWhisper->setToolTip(QStringLiteral("Sends a private message to selected user(s)"));
    placeTwips(chkWhisper, 180, 2970, 1020, 285);
    chkBroadcast = new QCheckBox(QStringLiteral("&Broadcast"), fraChat);
    chkBroadcast->setObjectName(QStringLiteral("chkBroadcast"));
    chkBroadcast->setToolTip(QStringLiteral("WARNING: This broadcasts a message to everyone on the server!"));
    // Alt+B belongs to the Buddy List menu: two owners of one key would leave it to neither.
    chkBroadcast->setShortcut(QKeySequence());
    placeTwips(chkBroadcast, 1215, 2970, 1140, 285);

    cmdUpgrade = new QPushButton(QStringLiteral("Upgrade Now!"), fraChat);
    cmdUpgrade->setObjectName(QStringLiteral("cmdUpgrade"));
    cmdUpgrade->setAutoFillBackground(true);
    {
        QPalette p = cmdUpgrade->palette();
        p.setColor(QPalette::Button, Qt::red);
        p.setColor(QPalette::ButtonText, Qt::white);
        cmdUpgrade->setPalette(p);
    }
    placeTwips(cmdUpgrade, 2370, 2970, 1245, 375);
    cmdUpgrade->setVisible(false);

    lblAway = makeIndicator(fraChat, QStringLiteral(" Away "), 0x00C0C000);
    lblAway->setObjectName(QStringLiteral("lblAway"));
    placeTwips(lblAway, 3630, 2970, 510, 195);
    lblDND = makeIndicator(fraChat, QStringLiteral(" Do Not Disturb "), 0x000000FF);
    lblDND->setObjectName(QStringLiteral("lblDND"));
    placeTwips(lblDND, 4170, 2970, 1215, 195);
    lblMute = makeIndicator(fraChat, QStringLiteral(" Mute "), 0x0000FF00);
    lblMute->setObjectName(QStringLiteral("lblMute"));
    placeTwips(lblMute, 3630, 3150, 495, 195);
    lblMute->setVisible(false);
    lblAlert = makeIndicator(fraChat, QStringLiteral("     Alert     "), 0x000000FF);
    lblAlert->setObjectName(QStringLiteral("lblAlert"));
    placeTwips(lblAlert, 4350, 3150, 840, 195);
    lblAlert->setVisible(false);
    // A QLabel has no clicked signal; eventFilter catches the mouse release and treats it as the
    // click.
    lblAlert->installEventFilter(this);

    lblMessage = makeLabel(fraChat, QString());
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    placeTwips(lblMessage, 90, 3375, 6585, 195);

    // The debug box lies on the window itself, above the frame.
    txtDebug = new QLineEdit(clientArea);
    txtDebug->setObjectName(QStringLiteral("txtDebug"));
    placeTwips(txtDebug, 5715, 3240, 1005, 285);
    txtDebug->setVisible(false);

    txtPrintBuffer = new RichTextBox(clientArea);
    txtPrintBuffer->setObjectName(QStringLiteral("txtPrintBuffer"));
    txtPrintBuffer->setVisible(false);

    // Goes through the addresses of the members, so that each one is assigned its own hidden
    // label. Of these only pctIcon gets a picture here.
    for (QLabel** pct : {&pctSmile, &pctFrown, &pctWink, &pctGrin, &pctTongue, &pctLaugh, &pctEmbarrassed,
                         &pctJesusFish, &pctIcon}) {
        *pct = new QLabel(clientArea);
        (*pct)->setVisible(false);
    }
    pctIcon->setPixmap(TrayIcon::messageIcon().pixmap(16, 16));
}

// Builds the bar from kToolbar and stores its actions from 1 to 24, separators included. The
// numbers used elsewhere, such as 24 for the lock, count the separators too.
void frmClient::createToolbar()
{
    Toolbar1 = new QToolBar(clientArea);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    Toolbar1->setIconSize(QSize(16, 16));
    Toolbar1->setFixedHeight(py(kToolbarHeight));
    placeTwips(Toolbar1, 0, 0, kInnerWidth, kToolbarHeight);
    for (int n = 1; n <= 24; ++n) {
        const ToolbarButtonDesign& d = kToolbar[n - 1];
        QAction* a = nullptr;
        if (!d.key) {
            a = Toolbar1->addSeparator();
        } else {
            a = Toolbar1->addAction(ImageList1::picture(d.image), QString());
            a->setObjectName(QStringLiteral("Toolbar1_%1").arg(QLatin1String(d.key)));
            // The properties are the button's readable state: Key selects the command, Image tells
            // which picture is shown, and ToolTipText keeps the tip as it was given.
            a->setProperty("Key", QLatin1String(d.key));
            a->setProperty("Image", d.image);
            a->setProperty("ToolTipText", QLatin1String(d.toolTip));
            a->setToolTip(QLatin1String(d.toolTip));
        }
        toolbarButtons_[n] = a;
    }
}

// The panels are labels numbered from 1 to 5 as in setPanelText; element 0 of sbrPanels is not set
// here.
void frmClient::createStatusBar()
{
    sbrStatus = new QStatusBar(clientArea);
    sbrStatus->setObjectName(QStringLiteral("sbrStatus"));
    sbrStatus->setSizeGripEnabled(false);
    placeTwips(sbrStatus, 0, 4620, kInnerWidth, kStatusBarHeight);
    // Panels 1 to 4 keep their width; panel 5 takes the rest of the bar.
    for (int n = 1; n <= 5; ++n) {
        const int width = MainLayout::kPanelWidths[n - 1];
        sbrPanels[n] = makeLabel(sbrStatus, QString());
        sbrPanels[n]->setObjectName(QStringLiteral("sbrPanel%1").arg(n));
        sbrPanels[n]->setFrameShape(QFrame::Panel);
        sbrPanels[n]->setFrameShadow(QFrame::Sunken);
        // A width of 0 in kPanelWidths means no fixed width, and that panel then gets the stretch
        // factor 1 below.
        if (width > 0) sbrPanels[n]->setFixedWidth(px(width));
        sbrStatus->addWidget(sbrPanels[n], width > 0 ? 0 : 1);
    }
}

// Joins the signals to the handlers. The handlers are looked up when a signal comes, so the helper
// objects are used only from then on.
void frmClient::connectHandlers()
{
    // Timers.
    connect(&tmrMinute, &Timer::timeout, this, &frmClient::tmrMinute_Timer);
    // tmrStartup is created switched off and is started by the last step of Form_Load; its handler
    // switches it off again.
    connect(&tmrStartup, &Timer::timeout, this, &frmClient::tmrStartup_Timer);
    connect(&tmrPanel2, &Timer::timeout, this, &frmClient::tmrPanel2_Timer);
    connect(&tmrPing, &Timer::timeout, this, &frmClient::tmrPing_Timer);
    connect(&tmrPongTimeout, &Timer::timeout, this, &frmClient::tmrPongTimeout_Timer);
    connect(&tmrUDP, &Timer::timeout, this, &frmClient::tmrUDP_Timer);
    connect(&tmrIconFlash, &Timer::timeout, this, &frmClient::tmrIconFlash_Timer);
    connect(&tmrClearMessage, &Timer::timeout, this, &frmClient::tmrClearMessage_Timer);
    connect(&tmrWait, &Timer::timeout, this, &frmClient::tmrWait_Timer);

    // Controls: the signals that also fire on changes made by code.
    connect(Toolbar1, &QToolBar::actionTriggered, this, &frmClient::Toolbar1_ButtonClick);
    // Fires for a tab chosen by code as well as by a click. selectTab counts on this and calls the
    // handler itself only when the tab does not change.
    connect(TabChat, &QTabBar::currentChanged, this, [this](int) { TabChat_Click(); });
    for (int i = 0; i <= Globals::kTabs; ++i) {
        connect(lstUsers[i], &QListWidget::itemChanged, this,
                [this, i](QListWidgetItem* item) {
                    // An entry also changes when its text does: only a new tick is a tick change.
                    if (chatTabs_->isTickChange(item)) lstUsers_ItemCheck(i, lstUsers[i]->row(item));
                });
    }
    // Also runs when code sets or clears the tick, not just on a click; the same goes for the
    // Broadcast box below.
    connect(chkWhisper, &QCheckBox::toggled, this, [this](bool) { chkWhisper_Click(); });
    connect(chkBroadcast, &QCheckBox::toggled, this, [this](bool) { chkBroadcast_Click(); });
    connect(cmdUpgrade, &QPushButton::clicked, this, [this] { cmdUpgrade_Click(); });
    // Return in the debug box is passed on as the key press 13 that the handler expects.
    connect(txtDebug, &QLineEdit::returnPressed, this, [this] {
        int keyAscii = 13;
        txtDebug_KeyPress(keyAscii);
    });

    // Menus.
    const std::pair<QAction*, void (frmClient::*)()> clicks[] = {
        {mnuSave, &frmClient::mnuSave_Click},
        {mnuClear, &frmClient::mnuClear_Click},
        {mnuPrintBuffer, &frmClient::mnuPrintBuffer_Click},
        {mnuSaveBuffer, &frmClient::mnuSaveBuffer_Click},
        {mnuCopySelected, &frmClient::mnuCopySelected_Click},
        {mnuPrintSelected, &frmClient::mnuPrintSelected_Click},
        {mnuOptions, &frmClient::mnuOptions_Click},
        {mnuColorOptions, &frmClient::mnuColorOptions_Click},
        {mnuSoundOptions, &frmClient::mnuSoundOptions_Click},
        {mnuMacros, &frmClient::mnuMacros_Click},
        {mnuEditPopupMacros, &frmClient::mnuEditPopupMacros_Click},
        {mnuNicknames, &frmClient::mnuNicknames_Click},
        {mnuExit, &frmClient::mnuExit_Click},
        {mnuConnect, &frmClient::mnuConnect_Click},
        {mnuDisconnect, &frmClient::mnuDisconnect_Click},
        {mnuListChannels, &frmClient::mnuListChannels_Click},
        {mnuJoin, &frmClient::mnuJoin_Click},
        {mnuCreateChannel, &frmClient::mnuCreateChannel_Click},
        {mnuTopic, &frmClient::mnuTopic_Click},
        {mnuFind, &frmClient::mnuFind_Click},
        {mnuPage, &frmClient::mnuPage_Click},
        {mnuBroadcast, &frmClient::mnuBroadcast_Click},
        {mnuBroadcastChannel, &frmClient::mnuBroadcastChannel_Click},
        {mnuEditMessage, &frmClient::mnuEditMessage_Click},
        {mnuMessageBoard, &frmClient::mnuMessageBoard_Click},
        {mnuClearBoard, &frmClient::mnuClearBoard_Click},
        {mnuCreateAlert, &frmClient::mnuCreateAlert_Click},
        {mnuShowAlerts, &frmClient::mnuShowAlerts_Click},
        {mnuAway, &frmClient::mnuAway_Click},
        {mnuDnd, &frmClient::mnuDnd_Click},
        {mnuMute, &frmClient::mnuMute_Click},
        {mLogShow, &frmClient::mLogShow_Click},
        {mnuAll, &frmClient::mnuAll_Click},
        {mnuOperPanel, &frmClient::mnuOperPanel_Click},
        {mnuOperOff, &frmClient::mnuOperOff_Click},
        {mnuAbout, &frmClient::mnuAbout_Click},
        {mClearBuffer, &frmClient::mClearBuffer_Click},
        {mnuCut, &frmClient::mnuCut_Click},
        {mnuCopy, &frmClient::mnuCopy_Click},
        {mnuFindText, &frmClient::mnuFindText_Click},
        {mnuPrint, &frmClient::mnuPrint_Click},
        {mnuFreeze, &frmClient::mnuFreeze_Click},
        {mnuShowTime, &frmClient::mnuShowTime_Click},
        {mnuRepeatMessage, &frmClient::mnuRepeatMessage_Click},
        {mnuInsSeparator, &frmClient::mnuInsSeparator_Click},
        {popShowPreview, &frmClient::popShowPreview_Click},
        {mnuWatchInPreview, &frmClient::mnuWatchInPreview_Click},
        {mnuTabPlaySound, &frmClient::mnuTabPlaySound_Click},
        {popRestore, &frmClient::popRestore_Click},
        {mnuPageUser, &frmClient::mnuPageUser_Click},
        {mnuQueryUser, &frmClient::mnuQueryUser_Click},
        {mnuShowPhone, &frmClient::mnuShowPhone_Click},
        {mnuSendFile, &frmClient::mnuSendFile_Click},
        {mnuAddBuddy, &frmClient::mnuAddBuddy_Click},
        {mnuPrivateChat, &frmClient::mnuPrivateChat_Click},
        {mnuKick, &frmClient::mnuKick_Click},
        {mnuSendToPublic, &frmClient::mnuSendToPublic_Click},
        {mnuBanish, &frmClient::mnuBanish_Click},
        {mnuVoice, &frmClient::mnuVoice_Click},
        {mPopRestore, &frmClient::mPopRestore_Click},
        {mPopExit, &frmClient::mPopExit_Click},
    };
    // One connection for the whole table: the lambda keeps its own copy of the action and of the
    // member function and calls the latter on this window.
    for (const auto& [action, handler] : clicks)
        connect(action, &QAction::triggered, this, [this, action = action, handler = handler] {
            // A check mark changes only where its command sets it: commands decide by the mark
            // or the state as it was before the click.
            if (action->isCheckable()) {
                // Qt has already flipped the mark when triggered arrives. It is flipped back with
                // the action's signals blocked, so nothing that listens to the mark sees the
                // detour.
                const QSignalBlocker quiet(action);
                action->setChecked(!action->isChecked());
            }
            (this->*handler)();
        });
    // The first entries of the buddy and plug-in menus are connected by index 0 and are not in the
    // table, as their handlers take an index.
    connect(mnuBuddy[0], &QAction::triggered, this, [this] { mnuBuddy_Click(0); });
    for (int i = 0; i < 10; ++i)
        connect(mSendMacro[i], &QAction::triggered, this, [this, i] { inputLine_->mSendMacro_Click(i); });
    connect(mPaste, &QAction::triggered, this, [this] { inputLine_->mPaste_Click(); });
    connect(mnuPlugin[0], &QAction::triggered, this, [this] { pluginHost_->mnuPlugin_Click(0); });
    connect(mnuPluginRescan, &QAction::triggered, this, [this] { pluginHost_->mnuPluginRescan_Click(); });
    connect(mnuAutomatePlugins, &QAction::triggered, this,
            [this] { pluginHost_->mnuAutomatePlugins_Click(); });
}

// ===================================================================================
// Start-up and shut-down
// ===================================================================================

int frmClient::runProgram()
{
    // The program ends only by the main window's unload.
    QApplication::setQuitOnLastWindowClosed(false);
    // Marks the time up to the first showing as start-up. It is an optional so that it can be
    // ended by hand right after show(), before the event loop begins.
    std::optional<UserInput::Start> start(std::in_place);
    frmClient& main = Forms::get<frmClient>();
    QPointer<frmClient> alive(&main);
    int rc = 0;
    // The window may already be on its way out before it is shown. Then no loop is started and the
    // clean-up below runs at once.
    if (alive && !main.Unloading) {
        main.show();
        start.reset();
        programLoopRunning_ = true;
        rc = Forms::runEventLoop();
        programLoopRunning_ = false;
    }
    // Only now, with every nested loop returned, do the windows go.
    Forms::reapPending();
    Forms::destroyAllForTest();
    return rc;
}

// Brings the window from built to usable. The work is cut into steps, and a return inside a step
// ends that step alone, while the returns between the steps end the load when the window has begun
// to unload. Later steps read the settings in G, so Initialize_Globals stands near the top.
void frmClient::Form_Load()
{
    // What the load shows (the splash, the preview) is the program's start.
    const UserInput::Start start;
    step([&] {
        G.ClientVersion = QStringLiteral("5.01");
        G.VersionSuffix = QString();
    });
    if (Unloading) return;
    step([&] {
        // Form_QueryUnload asks this handle whether the Close item is greyed.
        G.SysMenuHandle = SystemMenu::of(this);
        Initialize_Globals();
    });
    step([&] { serverLink_->Frozen = false; });
    step([&] {
        lblAway->setVisible(false);
        lblDND->setVisible(false);
    });
    // When sound was left muted, the indicator and the menu mark are set to agree with it; nothing
    // is changed otherwise.
    step([&] {
        if (!G.SoundMuted) return;
        lblMute->setVisible(true);
        mnuMute->setChecked(true);
    });
    step([&] { G.SplashAsAbout = false; });
    step([&] {
        if (G.SplashScreen) Forms::get<frmSplash>().showModal();
    });
    // The splash is modal and lets other events run, so an unload may have begun while it was up.
    if (Unloading) return;
    step([&] {
        // Half of what the window leaves free on each side: on a screen of 15360 twips a width of
        // 7515 gives (15360 - 7515) / 2 = 3922. Through place_.move the window remembers these
        // twips, so an unmoved window is saved with the same ones.
        if (G.CenterWindow) {
            const int32_t w = Screen::toTwipsX(width());
            const int32_t h = Screen::toTwipsY(height());
            place_.move(this, (Screen::widthTwips() - w) / 2, (Screen::heightTwips() - h) / 2);
        } else {
            place_.move(this, G.WindowLeft, G.WindowTop);
        }
    });
    step([&] { setWindowState(Qt::WindowNoState); });
    // Takes the font name from pane 0, which belongs to no tab.
    step([&] { chatFontName = txtMessages[0]->SelFontName(); });
    step([&] {
        setPanelText(4, QStringLiteral("Version ") + G.ClientVersion + QLatin1Char(' ') + G.VersionSuffix);
        sbrPanels[4]->setToolTip(QStringLiteral("Build ") + QString::number(App_Revision));
    });
    // Measured before the saved size is applied and before the toolbar can be taken away further
    // down.
    step([&] { measureLayout(); });
    step([&] {
        setTextColour(txtSend, WinColor::fromText(G.ChatTextColor[1]));
        setBackColour(txtSend, WinColor::toQColor(0xCFCFCF));
    });
    // Bounded by the tab strip and by the size of the arrays, so neither is passed when the two
    // differ.
    for (int i = 1; i <= TabChat->count() && i <= Globals::kTabs; ++i) {
        step([&] {
            const QColor back = WinColor::fromText(G.ChatBackColor[i]);
            txtMessages[i]->setBackColor(back);
            setBackColour(lstUsers[i], back);
        });
    }
    step([&] {
        mnuPrintSelected->setEnabled(false);
        mnuCopySelected->setEnabled(false);
        mnuOper->menuAction()->setVisible(false);
    });
    step([&] {
        // With the preview open from the start, its menu entry is shown but disabled, and the
        // entry that restores its on-top state is enabled. Without the setting all of this stays
        // hidden.
        if (!G.ShowPreviewWindow) return;
        frmOnTop& preview = Forms::get<frmOnTop>();
        preview.show();
        preview.placeFromSettings();
        popShowPreview->setVisible(true);
        popRestore->setVisible(true);
        popChatDashes->setVisible(true);
        popShowPreview->setEnabled(false);
        popRestore->setEnabled(true);
        Set_Always_On_Top(&preview, true);
    });
    step([&] {
        // Comes after the move and before keepInsideScreen, which needs the final place and size
        // to judge whether the window fits.
        if (G.RestoreWindowSize) place_.resize(this, G.WindowWidth, G.WindowHeight);
    });
    // A place saved on a larger screen would leave the window partly out of this one.
    step([&] { place_.keepInsideScreen(this); });
    // From here on a save writes the window's present place, not the one read from the file.
    Capture_Window_Places = [this] { captureWindowPlaces(); };
    // The window starts as not connected; this also sets the enabled state of the controls and
    // menus that depend on a connection.
    step([&] { Set_Disconnected_State(); });
    step([&] { Load_Popup_Macros(); });
    step([&] { Scan_For_Plugins(); });
    if (Unloading) return;
    step([&] { serverLink_->BindRetries = 1; });
    // Replaces the 17000 ms given in the constructor. The timer itself runs only from
    // Set_Connected_State on.
    step([&] { tmrPing.setInterval(G.PingInterval); });
    step([&] {
        // Tells Activate_Toolbar that the call comes from the load: a wanted toolbar is there
        // already, and an unwanted one must not shorten a size restored from the settings. It is
        // cleared afterwards for later calls.
        ToolbarInit = true;
        Activate_Toolbar(G.UseToolbar);
        ToolbarInit = false;
    });
    step([&] {
        if (G.DisableExit) Toggle_Close_Button();
    });
    step([&] {
        // The record must be filled before addIcon uses it.
        Init_Tray_Icon();
        trayIcon_->addIcon();
    });
    step([&] { G.ReconnectNeeded = true; });
    step([&] {
        if (G.LastServer == QLatin1String("0.0.0.0") || !G.AutoConnect) return;
        // The login data is a channel name of exactly 16 characters with the password directly
        // behind it: "Lobby" gets 11 blanks, and a longer name is cut. Without the fixed width the
        // two could not be told apart.
        G.StartChannelLogin =
            (G.StartChannel + QString(16, QLatin1Char(' '))).left(16) + G.StartChannelPswd.trimmed();
        Attempt_Server_Connection();
    });
    if (Unloading) return;
    step([&] {
        inputLine_->StackPosition = 10;
        UpgradeNoticeShown = false;
        RecordHistory = true;
    });
    step([&] {
        // With no buddies the disabled "(no Buddies defined)" entry stays.
        if (G.BuddyCount <= 0) return;
        mnuBuddy[0]->setText(QStringLiteral("Refresh Buddy List"));
        mnuBuddy[0]->setEnabled(true);
        // Element 0 is not a buddy, so the last usable one is size - 1. A count of 12 with 11
        // elements gives 10, which keeps the loop inside the list.
        const int last = std::min<int>(G.BuddyCount, static_cast<int>(G.Buddy.size()) - 1);
        for (int i = 1; i <= last; ++i)
            if (!G.Buddy[i].isEmpty()) Load_Buddy(static_cast<int16_t>(i), G.Buddy[i]);
    });
    // Last, so that the start-up tick cannot come before the load has set everything it needs.
    step([&] { tmrStartup.setEnabled(true); });
}

void frmClient::tmrStartup_Timer()
{
    step([&] {
        if (G.DisableExit) Toggle_Close_Button();
    });
    // Makes the timer run once.
    step([&] { tmrStartup.setEnabled(false); });
}

// Decides whether the unload may go on; setting cancel to 1 stops it. The exit commands unload
// with mode 1 and so pass even while the Close item is greyed.
void frmClient::Form_QueryUnload(int& cancel, int unloadMode)
{
    // While the Close item is greyed the close box and Alt+F4 do not close the window.
    if (unloadMode == 0 && G.SysMenuHandle && G.SysMenuHandle->window() == this &&
        !G.SysMenuHandle->closeEnabled())
        cancel = 1;
}

// The orderly way out, and the order counts: flags first, then the private chat's farewell, the
// save, the other windows, "LOGOFF", and only then the socket. endProgram comes last because it
// lets the event loops return.
void frmClient::Form_Unload(int&)
{
    Unloading = true;
    // Ends every Wait in progress, whose callers then see Unloading.
    emit unloadBegun();
    // The private chat says "OUTPRIVATE" before the "LOGOFF" below.
    step([&] { Forms::unload<frmPrivateChat>(); });
    step([&] {
        // Saved while the preview window still exists, because captureWindowPlaces reads its place
        // only when it can find it.
        if (G.Autosave) Save_Settings();
    });
    step([&] { Forms::unload<frmTaskbar>(); });
    step([&] {
        // If the preview is still found after the unload, it is at least taken off the top.
        Forms::unload<frmOnTop>();
        if (frmOnTop* preview = Forms::find<frmOnTop>()) Set_Always_On_Top(preview, false);
    });
    step([&] {
        // Needs the socket, so it stands before closeSocket. Without a connection there is no one
        // to tell.
        if (G.IsConnected) Send_UDP_Message(QStringLiteral("LOGOFF"), G.NickName, QStringLiteral(" "));
    });
    step([&] { trayIcon_->deleteIcon(); });
    step([&] { serverLink_->closeSocket(); });
    endProgram();
}

// Marks the unload as done, stops the timers and lets the loops return. It does not destroy the
// window; runProgram does that once its loop is over.
void frmClient::endProgram()
{
    // Keeps the destructor from running Form_Terminate after a complete unload.
    unloadDone_ = true;
    // Every timer goes with the program, so no further tick runs while nested loops unwind.
    for (Timer* t : {&tmrMinute, &tmrStartup, &tmrPanel2, &tmrPing, &tmrPongTimeout, &tmrUDP, &tmrIconFlash,
                     &tmrClearMessage, &tmrWait})
        t->setEnabled(false);
    // Every loop, nested ones included, returns; the window is destroyed after the outermost.
    if (programLoopRunning_) QCoreApplication::exit(0);
}

// Called by the destructor when Form_Unload did not run to its end. It repeats just the parts that
// must not be left behind.
void frmClient::Form_Terminate()
{
    // The window goes without its unload: no save, no "LOGOFF", but the tray icon
    // and the socket never outlive it.
    Unloading = true;
    step([&] {
        Forms::unload<frmOnTop>();
        if (frmOnTop* preview = Forms::find<frmOnTop>()) Set_Always_On_Top(preview, false);
    });
    step([&] { trayIcon_->deleteIcon(); });
    step([&] { serverLink_->closeSocket(); });
}

// Writes the present places of both windows into G, where the save takes them from. Without a
// preview window its values in G stay as they were.
void frmClient::captureWindowPlaces()
{
    // read() keeps the old left and top where the platform cannot tell them, so the values in G
    // must already hold the last known place.
    place_.read(this, G.WindowLeft, G.WindowTop, G.WindowWidth, G.WindowHeight);
    if (const frmOnTop* preview = Forms::find<frmOnTop>())
        preview->place.read(preview, G.OnTopWindowLeft, G.OnTopWindowTop, G.OnTopWindowWidth,
                            G.OnTopWindowHeight);
}

void frmClient::mnuExit_Click()
{
    const int answer = MsgBox(QStringLiteral("Are you sure you want to quit?  "), Mb::YesNo | Mb::Question,
                              QStringLiteral("Confirm Exit"));
    // The window may have begun to unload while the question was open; a second unload must not
    // start from here.
    if (Unloading || answer != Mb::Yes) return;
    Forms::unloadForm(this, 1);
}

// The tray menu's exit asks no question. Like mnuExit_Click it unloads with mode 1, so a greyed
// Close item does not hold it back.
void frmClient::mPopExit_Click()
{
    Forms::unloadForm(this, 1);
}

void frmClient::keyPressEvent(QKeyEvent* e)
{
    // Printable keys go to the input line; the others keep their meaning.
    bool taken = false;
    step([&] { taken = chatTabs_->forwardKeyEvent(e); });
    // The base class sees the key only when the input line did not take it; passing it on
    // regardless would handle one key twice.
    if (!taken) Form::keyPressEvent(e);
}

void frmClient::Form_KeyPress(int& keyAscii)
{
    step([&] { forwardKeyToInputLine(keyAscii); });
}

void frmClient::forwardKeyToInputLine(int keyAscii)
{
    // Codes of 0 and below stand for no character and are not forwarded.
    if (keyAscii > 0) chatTabs_->forwardTypedText(QString(QChar(keyAscii)));
}

// The bars are placed before Form_Resize, so that it finds them at their new width and position.
void frmClient::resizeEvent(QResizeEvent* e)
{
    Form::resizeEvent(e);
    placeAlignedControls();
    Form_Resize();
}

// Reacts to changes of the window state only, such as minimising and restoring; other changes go
// no further than the base class.
void frmClient::changeEvent(QEvent* e)
{
    Form::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange) return;
    // A window manager that lets go of a window hidden in the tray may say it is normal now (xfwm4):
    // it stays minimised, so that the task-bar window keeps its button and a restore is one.
    if (e->spontaneous() && isHidden() && !isMinimized()) {
        // This change comes back as an event sent by the program itself. It is not spontaneous, so
        // it passes the test above and ends in Form_Resize instead of coming here again.
        setWindowState(windowState() | Qt::WindowMinimized);
        return;
    }
    Form_Resize();
}

bool frmClient::eventFilter(QObject* watched, QEvent* e)
{
    // The release alone counts as the click. The event is passed on afterwards and not swallowed,
    // so the label still gets it.
    if (watched == lblAlert && e->type() == QEvent::MouseButtonRelease) lblAlert_Click();
    return Form::eventFilter(watched, e);
}

void frmClient::placeAlignedControls()
{
    // The toolbar keeps to the top and the status bar to the bottom, across the width.
    const int w = clientArea->width();
    // Both bars keep their height and only follow the width. A client area 333 pixels high with a
    // status bar of 25 puts that bar at 308.
    Toolbar1->setGeometry(0, 0, w, Toolbar1->height());
    const int h = sbrStatus->height();
    sbrStatus->setGeometry(0, clientArea->height() - h, w, h);
}

void frmClient::Restore_Main_Window()
{
    // Activation gives the window the keyboard focus and leaves it with the control that
    // had it: the input line keeps a key that is still held, and its release.
    step([&] { WindowHelpers::restore(this); });
}

void frmClient::mPopRestore_Click()
{
    Restore_Main_Window();
}

// ===================================================================================
// Connection states and toolbar
// ===================================================================================

void frmClient::Set_Disconnected_State()
{
    // The flags change first, so code reached from the later steps already sees the window as not
    // connected. Form_Load calls this too, so it must not rely on a connection having existed.
    step([&] {
        G.IsConnected = false;
        G.ReconnectNeeded = true;
    });
    step([&] { txtSend->setEnabled(false); });
    step([&] {
        // Set_Connected_State enables the same thirteen entries. An entry added to one list
        // belongs in the other as well.
        for (QAction* a :
             {mnuJoin, mnuCreateChannel, mnuListChannels, mnuTopic, mnuDisconnect, mnuFind, mnuPage,
              mnuBroadcast, mnuBroadcastChannel, mnuMessageBoard, mnuEditMessage, mnuDnd, mnuAway})
            a->setEnabled(false);
    });
    step([&] { G.IsDoNotDisturb = false; });
    step([&] {
        mnuConnect->setEnabled(true);
        // While connected, the entry and button 1 read "Update User Info"; here they get their
        // first meaning back. The entry stays enabled in both states.
        mnuConnect->setText(QStringLiteral("Connect"));
    });
    step([&] {
        setToolbar1ButtonToolTip(1, QStringLiteral("Connect"));
        // The lock button's picture is also its state: showing LockPicture means that the next
        // click locks.
        setToolbar1ButtonImage(24, ImageList1::LockPicture);
        setToolbar1ButtonToolTip(24, QStringLiteral("Lock the channel"));
    });
    step([&] { setPanelText(1, QStringLiteral("Not Connected")); });
    step([&] {
        chkWhisper->setEnabled(false);
        setTextColour(chkWhisper, Qt::black);
        chkBroadcast->setEnabled(false);
    });
    step([&] { setWindowTitle(kCaptionNotConnected); });
    // No pings without a connection; Set_Connected_State starts the timer again.
    step([&] { tmrPing.setEnabled(false); });
    step([&] {
        for (QAction* a :
             {mnuFreeze, mnuInsSeparator, mnuRepeatMessage, mnuFindText, mnuCreateAlert, mnuShowAlerts})
            a->setEnabled(false);
    });
    step([&] { lblAlert->setVisible(false); });
    step([&] {
        // Panel 2 shows lockString, so both are emptied together.
        lockString.clear();
        setPanelText(2, lockString);
    });
    step([&] { mnuBuddyList->menuAction()->setEnabled(false); });
    step([&] { Enable_Connected_Toolbar(false); });
    step([&] {
        // Set here and not in the connected state: the log entries depend on the setting alone.
        mLogDash->setVisible(G.UseLog);
        mLogShow->setVisible(G.UseLog);
    });
}

// The counterpart of Set_Disconnected_State: enables what that one disabled and starts the pings.
// The lock button, the alert indicator and the lock text are left alone, as a connection by itself
// says nothing about them.
void frmClient::Set_Connected_State()
{
    step([&] { txtSend->setEnabled(true); });
    step([&] { setPanelText(1, QStringLiteral("Connected")); });
    step([&] {
        for (QAction* a :
             {mnuDisconnect, mnuJoin, mnuCreateChannel, mnuListChannels, mnuTopic, mnuFind, mnuPage,
              mnuBroadcast, mnuBroadcastChannel, mnuMessageBoard, mnuEditMessage, mnuDnd, mnuAway})
            a->setEnabled(true);
        chkWhisper->setEnabled(true);
        chkBroadcast->setEnabled(true);
    });
    step([&] { G.IsConnected = true; });
    step([&] { setWindowTitle(kCaption); });
    step([&] { tmrPing.setEnabled(true); });
    step([&] {
        mnuConnect->setText(QStringLiteral("Update User Info"));
        setToolbar1ButtonToolTip(1, QStringLiteral("Update User Info"));
    });
    step([&] {
        for (QAction* a :
             {mnuFreeze, mnuInsSeparator, mnuRepeatMessage, mnuFindText, mnuCreateAlert, mnuShowAlerts})
            a->setEnabled(true);
        // The whole menu is switched through its entry in the bar, whatever the state of the
        // entries inside.
        mnuBuddyList->menuAction()->setEnabled(true);
    });
    step([&] { Enable_Connected_Toolbar(true); });
}

// Switches the buttons in kConnectedButtons, whose numbers count separators. Button 1 is not among
// them, since connecting must be possible without a connection.
void frmClient::Enable_Connected_Toolbar(bool enabled)
{
    for (int n : kConnectedButtons)
        step([&] { toolbarButtons_[n]->setEnabled(enabled); });
    step([&] {
        // Button 24 is switched off with the others but never on here: being connected is not
        // enough to lock a channel.
        if (!enabled) toolbarButtons_[24]->setEnabled(false);
    });
}

// Shows or hides the toolbar, moves the controls below it by its height and makes the window
// taller or shorter by the same amount, so the space for the chat stays the same. The tray icon is
// removed at the start and added again from a newly filled record at the end.
void frmClient::Activate_Toolbar(bool activate)
{
    // At start-up the toolbar is already there as designed, so nothing has to move.
    if (activate && ToolbarInit) {
        ToolbarInit = false;
        return;
    }
    // Already in the wanted state; going on would shift the controls a second time. isHidden is
    // used because isVisible is false for every control while the window itself is not yet shown,
    // as during the load.
    if (!Toolbar1->isHidden() == activate) return;
    step([&] { trayIcon_->deleteIcon(); });
    const int h = Toolbar1->height();
    // With a toolbar 28 pixels high, hiding gives -28: the controls go up by 28 and the window
    // gets 28 shorter. Showing reverses both.
    const int shift = activate ? h : -h;
    step([&] { Toolbar1->setVisible(activate); });
    // Showing leaves the input line to the resize, which places it from the new height.
    QWidget* moved[] = {lblChatWindow, lblUserList, activate ? nullptr : txtSend, chkWhisper, chkBroadcast,
                        txtDebug,      lblMessage};
    // The null entry is txtSend when the toolbar is being shown, and it is skipped.
    for (QWidget* w : moved) {
        if (w) step([&] { w->move(w->x(), w->y() + shift); });
    }
    // A size restored from the file at start-up was saved with the toolbar already off:
    // taking the toolbar off it again would shrink the window at every start.
    const bool restoredAtLoad = ToolbarInit && G.RestoreWindowSize;
    step([&] {
        if (!restoredAtLoad) resize(width(), height() + shift);
    });
    // At the minimum height the size stays as it was and no resize event comes: the
    // controls moved up above still need their places from the height the window has.
    step([&] {
        // During the load the window is not visible yet, and the resize that comes with showing it
        // does this work.
        if (isVisible()) Form_Resize();
    });
    step([&] {
        Init_Tray_Icon();
        trayIcon_->addIcon();
    });
}

void frmClient::Toolbar1_ButtonClick(QAction* button)
{
    // Works by the Key property and not by the button's number, so buttons may change places. Most
    // keys run the matching menu command, which keeps button and menu alike.
    if (!button) return;
    const QString key = button->property("Key").toString();
    // For LOCK the picture shown decides: with LockPicture the call locks, with another one it
    // unlocks. A key without a branch is reported on the status line.
    step([&] {
        if (key == QLatin1String("CONNECT"))
            mnuConnect_Click();
        else if (key == QLatin1String("DISCONNECT"))
            mnuDisconnect_Click();
        else if (key == QLatin1String("SAVE"))
            mnuSaveBuffer_Click();
        else if (key == QLatin1String("PRINT"))
            mnuPrintBuffer_Click();
        else if (key == QLatin1String("CLEAR"))
            mnuClear_Click();
        else if (key == QLatin1String("LISTCHANNELS"))
            mnuListChannels_Click();
        else if (key == QLatin1String("JOINCHANNEL"))
            mnuJoin_Click();
        else if (key == QLatin1String("HOMECHANNEL"))
            Go_Home_Channel();
        else if (key == QLatin1String("EDITMESSAGE"))
            mnuEditMessage_Click();
        else if (key == QLatin1String("SHOWMESSAGE"))
            mnuMessageBoard_Click();
        else if (key == QLatin1String("FINDUSER"))
            mnuFind_Click();
        else if (key == QLatin1String("PAGEUSER"))
            mnuPage_Click();
        else if (key == QLatin1String("MESSAGEUSER"))
            mnuBroadcast_Click();
        else if (key == QLatin1String("REPLYUSER"))
            Reply_To_Whisper();
        else if (key == QLatin1String("CHATOPTIONS"))
            mnuOptions_Click();
        else if (key == QLatin1String("SOUNDOPTIONS"))
            mnuSoundOptions_Click();
        else if (key == QLatin1String("COLOROPTIONS"))
            mnuColorOptions_Click();
        else if (key == QLatin1String("LOCK"))
            Lock_Channel(button->property("Image").toInt() == ImageList1::LockPicture);
        else
            Show_Status_Message(QStringLiteral("Unhandled toobar button: ") + key, true, 5000);
    });
}

void frmClient::mnuConnect_Click()
{
    Show_Connect_Dialog();
}

void frmClient::mnuDisconnect_Click()
{
    Disconnect_From_Server();
}

// Numbers outside 1 to 24 give a null pointer, which the functions below test for. A separator is
// returned like a button.
QAction* frmClient::Toolbar1Button(int n) const
{
    return n >= 1 && n <= 24 ? toolbarButtons_[n] : nullptr;
}

// A separator has no Key property and gives an empty text, the same as a number out of range.
QString frmClient::Toolbar1ButtonKey(int n) const
{
    const QAction* a = Toolbar1Button(n);
    return a ? a->property("Key").toString() : QString();
}

// Gives the picture's number as last set, or 0 for a separator or a number out of range.
int frmClient::Toolbar1ButtonImage(int n) const
{
    const QAction* a = Toolbar1Button(n);
    return a ? a->property("Image").toInt() : 0;
}

// Changes property and icon together. The click handler reads the property, so an icon changed
// alone would make the lock button do the opposite of what it shows.
void frmClient::setToolbar1ButtonImage(int n, int image)
{
    QAction* a = Toolbar1Button(n);
    if (!a || a->isSeparator()) return;
    a->setProperty("Image", image);
    a->setIcon(ImageList1::picture(image));
}

// Reads the stored text and not the action's own tip, because setToolbar1ButtonToolTip passes that
// one through plainTip.
QString frmClient::Toolbar1ButtonToolTip(int n) const
{
    const QAction* a = Toolbar1Button(n);
    return a ? a->property("ToolTipText").toString() : QString();
}

void frmClient::setToolbar1ButtonToolTip(int n, const QString& text)
{
    QAction* a = Toolbar1Button(n);
    if (!a || a->isSeparator()) return;
    a->setProperty("ToolTipText", text);
    a->setToolTip(plainTip(text));
}

// Panels are numbered from 1 to 5. Other numbers read as an empty text, and setPanelText ignores
// them.
QString frmClient::panelText(int n) const
{
    return n >= 1 && n <= 5 ? sbrPanels[n]->text() : QString();
}

void frmClient::setPanelText(int n, const QString& text)
{
    if (n >= 1 && n <= 5) sbrPanels[n]->setText(text);
}

// ===================================================================================
// Tabs
// ===================================================================================

int frmClient::selectedTab() const
{
    // Qt counts from 0, the program from 1. Without a current tab Qt gives -1, which makes 0 here.
    return TabChat->currentIndex() + 1;
}

// A number without a tab is ignored. For a valid one TabChat_Click runs once either way, directly
// or through currentChanged.
void frmClient::selectTab(int n)
{
    if (n < 1 || n > TabChat->count()) return;
    // Qt says nothing when the tab is selected already; the switch runs all the same.
    if (TabChat->currentIndex() == n - 1)
        TabChat_Click();
    else
        TabChat->setCurrentIndex(n - 1);
}

void frmClient::setTabCaption(int n, const QString& caption)
{
    // The strip's own count is the limit, so a wrong number changes nothing.
    if (n < 1 || n > TabChat->count()) return;
    // Every chat line sets its tab's caption; the strip lays out and repaints only for a new one.
    const QString text = menuText(caption);
    if (TabChat->tabText(n - 1) != text) TabChat->setTabText(n - 1, text);
}

// Undoes the doubling that setTabCaption made, so the caller gets back the caption it once gave.
QString frmClient::tabCaption(int n) const
{
    if (n < 1 || n > TabChat->count()) return QString();
    return TabChat->tabText(n - 1).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

void frmClient::setTabImage(int n, int image)
{
    if (n < 1 || n > TabChat->count()) return;
    // The tab's data is set only here: with it, the tab shows tabImages_[n] already.
    const QString data = QString::number(n);
    // Spares the strip a new layout when the picture is already there. Both the remembered number
    // and the tab's data must agree before the work is skipped.
    if (tabImages_[n] == image && TabChat->tabData(n - 1).toString() == data) return;
    TabChat->setTabIcon(n - 1, ImageList1::picture(image));
    TabChat->setTabData(n - 1, data);
    tabImages_[n] = image;
}

// Answers from the remembered number, since a QIcon cannot tell which picture it was made from. It
// is 0 for a tab out of range.
int frmClient::tabImage(int n) const
{
    return n >= 1 && n <= Globals::kTabs ? tabImages_[n] : 0;
}

// ===================================================================================
// Status line, waiting and the own-name test
// ===================================================================================

void frmClient::Show_Status_Message(const QString& messageText, bool fontBold, int16_t interval)
{
    // Stopped first, so that the countdown of an older message cannot wipe out the new one.
    step([&] { tmrClearMessage.setEnabled(false); });
    step([&] { lblMessage->setText(messageText); });
    step([&] {
        QFont f = lblMessage->font();
        f.setBold(fontBold);
        lblMessage->setFont(f);
    });
    // The interval is how long the message stays. With 0 the timer never fires and the text
    // remains until the next message; an empty text with 0 therefore simply clears the line.
    step([&] { tmrClearMessage.setInterval(interval); });
    step([&] { tmrClearMessage.setEnabled(true); });
}

// Empties the line, takes back the bold type and switches itself off, so that one message leads to
// one tick.
void frmClient::tmrClearMessage_Timer()
{
    lblMessage->clear();
    QFont f = lblMessage->font();
    f.setBold(false);
    lblMessage->setFont(f);
    tmrClearMessage.setEnabled(false);
}

// Holds the caller back for the given milliseconds while events are still handled. Tabs,
// connection and lists may therefore have changed when it returns, and a caller must look at
// Unloading again.
void frmClient::Wait(int16_t howLong)
{
    // A window that is going never waits: its callers stop when they see Unloading.
    // A wait of no time would never end (a timer of 0 never fires).
    if (Unloading || howLong <= 0) return;
    // Setting the one shared timer anew also moves the end of a wait further out on the call
    // stack, as both end on the same tick.
    tmrWait.setInterval(howLong);
    tmrWait.setEnabled(true);
    QEventLoop loop;
    // Every wait in progress listens to the one timer: its tick ends them all.
    connect(&tmrWait, &Timer::timeout, &loop, &QEventLoop::quit);
    // Lets an unload end the wait at once instead of after its time.
    connect(this, &frmClient::unloadBegun, &loop, &QEventLoop::quit);
    WaitHook::notifyWaitBegun();
    // The notification may already have let the timer tick or the unload begin. A quit sent before
    // exec() is lost, so the loop would start with nothing left to end it.
    if (!tmrWait.Enabled() || Unloading) return;
    loop.exec();
}

void frmClient::tmrWait_Timer()
{
    // Turns the timer into a single tick. This handler was connected before the loops were, so the
    // timer is already off when they quit.
    tmrWait.setEnabled(false);
}

// Tells whether the base nickname occurs in the text, upper and lower case counting the same. It
// need not be a word of its own: "bob" is also found in "bobcat".
bool frmClient::FindName(const QString& inString) const
{
    const QString base = upperKeepingLength(G.NickNameBase);
    // The length of each piece compared. With base "BOB" and the text "hi bob!" the piece at 3
    // matches; near the end mid() gives shorter pieces, which cannot.
    const qsizetype n = base.size();
    bool found = false;
    // The whole text is scanned, as the nickname may stand anywhere.
    for (qsizetype p = 0; p < inString.size(); ++p)
        if (upperKeepingLength(inString.mid(p, n)) == base) found = true;
    return found;
}

// ===================================================================================
// About and the traffic log
// ===================================================================================

void frmClient::mnuAbout_Click()
{
    menuCommands_->mnuAbout_Click();
}

void frmClient::mLogShow_Click()
{
    menuCommands_->mLogShow_Click();
}

// ===================================================================================
// Buddy menu entries
// ===================================================================================

void frmClient::Load_Buddy(int16_t whichBuddy, const QString& buddyName)
{
    // Form_Load calls this for each buddy in the settings, with numbers from 1, as entry 0 of the
    // menu is the refresh command.
    buddyList_->Load_Buddy(whichBuddy, buddyName);
}

// ===================================================================================
// Public operations kept by their owners
// ===================================================================================

void frmClient::Send_UDP_Message(const QString& msgType, const QString& msgName, const QString& msgData)
{
    // The one way out for datagrams sent from this window, such as the "LOGOFF" in Form_Unload.
    // The link must still be open when it is called.
    serverLink_->Send_UDP_Message(msgType, msgName, msgData);
}

void frmClient::Handle_Server_Message(const QString& messageName, int16_t messageLen,
                                      const QString& messageData)
{
    serverCommands_->Handle_Server_Message(messageName, messageLen, messageData);
}

void frmClient::Process_UDP_Message(const QString& datagram)
{
    serverLink_->Process_UDP_Message(datagram);
}

// Starts at once with the stored server, without asking; Form_Load uses it when connecting at
// start is on. Show_Connect_Dialog is the way behind the Connect command.
void frmClient::Attempt_Server_Connection()
{
    serverLink_->Attempt_Server_Connection();
}

void frmClient::Show_Connect_Dialog()
{
    serverLink_->Show_Connect_Dialog();
}

void frmClient::Disconnect_From_Server()
{
    serverLink_->Disconnect_From_Server();
}

// Handled by the link's owner object and not by ServerLink itself.
void frmClient::Set_Mouse_Pointer(int16_t whichPointer)
{
    linkOwner_->Set_Mouse_Pointer(whichPointer);
}

void frmClient::Refresh_Channel_frmChannels(const QString& whichChannel)
{
    sharedRequests_->Refresh_Channel_frmChannels(whichChannel);
}

void frmClient::Join_From_List(const QString& whichChannel)
{
    sharedRequests_->Join_From_List(whichChannel);
}

void frmClient::Page_User(const QString& userName, const QString& pageText)
{
    sharedRequests_->Page_User(userName, pageText);
}

void frmClient::Set_Message_Board(const QString& messageText, bool echo)
{
    sharedRequests_->Set_Message_Board(messageText, echo);
}

// Reached from the REPLYUSER button, which has no menu entry of its own; the same is true of
// Go_Home_Channel and its button.
void frmClient::Reply_To_Whisper()
{
    sharedRequests_->Reply_To_Whisper();
}

void frmClient::Go_Home_Channel()
{
    sharedRequests_->Go_Home_Channel();
}

void frmClient::Refresh_User_List(int16_t length, const QString& data, int tab)
{
    serverCommands_->Refresh_User_List(length, data, tab);
}

void frmClient::Show_Broadcast(const QString& data)
{
    serverCommands_->Show_Broadcast(data);
}

void frmClient::Set_User_Rights(const QString& data)
{
    serverCommands_->Set_User_Rights(data);
}

void frmClient::Check_Build_Version(const QString& name, const QString& data)
{
    serverCommands_->Check_Build_Version(name, data);
}

void frmClient::Handle_File_Offer(const QString& sender, const QString& offerData)
{
    serverCommands_->Handle_File_Offer(sender, offerData);
}

// The tab is passed explicitly, so a message can go to a pane other than the one selected.
void frmClient::Display_Chat_Message(const QString& message, const QString& kind, int tab)
{
    chatRenderer_->Display_Chat_Message(message, kind, tab);
}

void frmClient::Add_To_History(const QString& text)
{
    chatRenderer_->Add_To_History(text);
}

// The stack belongs to the input line, whose StackPosition is set in Form_Load.
void frmClient::Add_To_Stack(const QString& messageText)
{
    inputLine_->Add_To_Stack(messageText);
}

void frmClient::Load_Popup_Macros()
{
    inputLine_->Load_Popup_Macros();
}

void frmClient::Scan_For_Plugins()
{
    pluginHost_->Scan_For_Plugins();
}

void frmClient::Launch_Plugin(const QString& pluginData)
{
    pluginHost_->Launch_Plugin(pluginData);
}

// Only fills the record; the icon appears with the addIcon call that follows it in Form_Load and
// Activate_Toolbar.
void frmClient::Init_Tray_Icon()
{
    trayIcon_->Init_Tray_Icon();
}

void frmClient::Handle_Tray_Mouse(int32_t message)
{
    trayIcon_->Handle_Tray_Mouse(message);
}

// Runs every 60000 ms from construction until endProgram, with or without a connection; its work
// lies with the plug-in host.
void frmClient::tmrMinute_Timer()
{
    pluginHost_->tmrMinute_Timer();
}

// Ticks only while connected, as the two state functions switch the timer on and off.
void frmClient::tmrPing_Timer()
{
    serverLink_->tmrPing_Timer();
}

void frmClient::tmrPongTimeout_Timer()
{
    serverLink_->tmrPongTimeout_Timer();
}

// The timer is off until something arms it, for example the reply timer step after a chat line.
void frmClient::tmrUDP_Timer()
{
    serverLink_->tmrUDP_Timer();
}

// ===================================================================================
// Chat tabs, user lists and panes
// ===================================================================================

void frmClient::TabChat_Click()
{
    chatTabs_->TabChat_Click();
}

void frmClient::lstUsers_ItemCheck(int index, int item)
{
    // The index is the number of the user list and the item its row. connectHandlers lets only
    // real tick changes through, as entries also report changes of their text.
    chatTabs_->lstUsers_ItemCheck(index, item);
}

void frmClient::chkWhisper_Click()
{
    // Since changes made by code arrive here too, code that clears the tick triggers the same work
    // as the user does.
    chatTabs_->chkWhisper_Click();
}

void frmClient::chkBroadcast_Click()
{
    chatTabs_->chkBroadcast_Click();
}

void frmClient::Lock_Channel(bool lock)
{
    // True locks and false unlocks; the toolbar derives the value from the picture its lock button
    // shows.
    chatTabs_->Lock_Channel(lock);
}

void frmClient::mnuTopic_Click()
{
    chatTabs_->mnuTopic_Click();
}

void frmClient::mnuWatchInPreview_Click()
{
    // The menu mark still shows the state from before the click, so the command has to set the new
    // one itself. This holds for the sound entry below as well.
    chatTabs_->mnuWatchInPreview_Click();
}

void frmClient::mnuTabPlaySound_Click()
{
    chatTabs_->mnuTabPlaySound_Click();
}

// ===================================================================================
// Menu commands, each forwarded to the owner of its feature.
// ===================================================================================

void frmClient::mnuMute_Click()
{
    // Muting is looked after by the input line's object. Like the other checkable commands it
    // finds the menu mark as it was before the click.
    inputLine_->mnuMute_Click();
}

// ---- Options panel and saving the settings ----
void frmClient::mnuSave_Click() { OptionsCommands::mnuSave_Click(); }
// This and the four commands after it open the same options panel and differ only in the page they
// show first.
void frmClient::mnuOptions_Click() { frmOptionsPanel::showOnTab(frmOptionsPanel::GeneralTab); }
void frmClient::mnuColorOptions_Click() { frmOptionsPanel::showOnTab(frmOptionsPanel::ColorTab); }
void frmClient::mnuSoundOptions_Click() { frmOptionsPanel::showOnTab(frmOptionsPanel::SoundTab); }
void frmClient::mnuMacros_Click() { frmOptionsPanel::showOnTab(frmOptionsPanel::PresetMacrosTab); }
void frmClient::mnuEditPopupMacros_Click() { frmOptionsPanel::showOnTab(frmOptionsPanel::PopupMacrosTab); }

// ---- Chat-text tools, printing and find ----
void frmClient::mnuClear_Click() { chatTextTools_->clearPane(); }
void frmClient::mnuPrintBuffer_Click() { chatTextTools_->printBuffer(); }
void frmClient::mnuSaveBuffer_Click() { chatTextTools_->saveBuffer(); }
void frmClient::mnuCopySelected_Click() { chatTextTools_->copySelection(); }
void frmClient::mnuPrintSelected_Click() { chatTextTools_->printSelection(); }
// The pane menu's entry does exactly what "Clear Buffer" in the File menu does. Copy and Print in
// the pane menu share their functions with the File menu in the same way.
void frmClient::mClearBuffer_Click() { chatTextTools_->clearPane(); }
void frmClient::mnuCut_Click() { chatTextTools_->cutSelection(); }
void frmClient::mnuCopy_Click() { chatTextTools_->copySelection(); }
void frmClient::mnuFindText_Click() { chatTextTools_->showFindDialog(); }
void frmClient::mnuPrint_Click() { chatTextTools_->printSelection(); }
void frmClient::mnuFreeze_Click() { chatTextTools_->toggleFreeze(); }
void frmClient::mnuShowTime_Click() { chatTextTools_->showMessageTime(); }
void frmClient::mnuRepeatMessage_Click() { chatTextTools_->repeatLastIncoming(); }
void frmClient::mnuInsSeparator_Click() { chatTextTools_->insertSeparator(); }

// ---- User, channel and operator commands ----
void frmClient::mnuListChannels_Click() { menuCommands_->mnuListChannels_Click(); }
void frmClient::mnuJoin_Click() { menuCommands_->mnuJoin_Click(); }
void frmClient::mnuCreateChannel_Click() { menuCommands_->mnuCreateChannel_Click(); }
void frmClient::mnuFind_Click() { menuCommands_->mnuFind_Click(); }
void frmClient::mnuPage_Click() { menuCommands_->mnuPage_Click(); }
void frmClient::mnuBroadcast_Click() { menuCommands_->mnuBroadcast_Click(); }
void frmClient::mnuBroadcastChannel_Click() { menuCommands_->mnuBroadcastChannel_Click(); }
void frmClient::mnuEditMessage_Click() { frmEditMessage::showDialog(); }
void frmClient::mnuMessageBoard_Click() { menuCommands_->mnuMessageBoard_Click(); }
void frmClient::mnuClearBoard_Click() { menuCommands_->mnuClearBoard_Click(); }
// Away, Do Not Disturb and Monitor All Channels are checkable, so these commands too meet the mark
// as it was before the click.
void frmClient::mnuAway_Click() { menuCommands_->mnuAway_Click(); }
void frmClient::mnuDnd_Click() { menuCommands_->mnuDnd_Click(); }
void frmClient::mnuAll_Click() { menuCommands_->mnuAll_Click(); }
void frmClient::mnuOperPanel_Click() { menuCommands_->mnuOperPanel_Click(); }
void frmClient::mnuOperOff_Click() { menuCommands_->mnuOperOff_Click(); }
void frmClient::mnuPageUser_Click() { menuCommands_->mnuPageUser_Click(); }
void frmClient::mnuQueryUser_Click() { menuCommands_->mnuQueryUser_Click(); }
void frmClient::mnuShowPhone_Click() { menuCommands_->mnuShowPhone_Click(); }
void frmClient::mnuPrivateChat_Click() { menuCommands_->mnuPrivateChat_Click(); }
void frmClient::mnuKick_Click() { menuCommands_->mnuKick_Click(); }
void frmClient::mnuSendToPublic_Click() { menuCommands_->mnuSendToPublic_Click(); }
void frmClient::mnuBanish_Click() { menuCommands_->mnuBanish_Click(); }
void frmClient::mnuVoice_Click() { menuCommands_->mnuVoice_Click(); }

// ---- Buddies ----
void frmClient::Add_Buddy(const QString& addBuddyName, bool add) { buddyList_->Add_Buddy(addBuddyName, add); }
// The index is the entry's place in the menu; 0 is the entry that Form_Load renames to "Refresh
// Buddy List".
void frmClient::mnuBuddy_Click(int index) { buddyList_->mnuBuddy_Click(index); }
void frmClient::mnuAddBuddy_Click() { buddyList_->mnuAddBuddy_Click(); }

// ---- File transfer ----
void frmClient::mnuSendFile_Click() { fileOffers_->mnuSendFile_Click(); }

// ---- Alias editor ----
void frmClient::mnuNicknames_Click() { frmNicknames::showWindow(); }

// ---- Alerts ----
void frmClient::lblAlert_Click() { alertCommands_->mnuShowAlerts_Click(); }
void frmClient::mnuCreateAlert_Click() { alertCommands_->mnuCreateAlert_Click(); }
// A click on the alert indicator calls the same function, so both ways to the alerts behave alike.
void frmClient::mnuShowAlerts_Click() { alertCommands_->mnuShowAlerts_Click(); }
