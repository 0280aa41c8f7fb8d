// The main window's load, unload, connection states and toolbar.

#include "dialogs/frmSplash.h"
#include "platform/RichTextBox.h"
#include "platform/Screen.h"
#include "platform/SystemMenu.h"
#include "platform/WaitHook.h"
#include "settings/Globals.h"
#include "settings/SettingsFile.h"
#include "support/FreePorts.h"
#include "support/UdpPeer.h"
#include "window/ImageList1.h"
#include "window/InputLine.h"
#include "window/MainWindowTestSupport.h"
#include "window/frmOnTop.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace {

// The title while no server is connected, at the start and again after a disconnect. The connected
// title is the same text without the " - NOT CONNECTED" ending.
const QString kNotConnected = QStringLiteral("Zolvane Trevik Chat Client - NOT CONNECTED");

// The buttons that need a connection, and the ones that never wait for one.
const int kConnectedButtons[] = {2, 8, 9, 10, 12, 13, 15, 16, 17, 18};
// Together with the array above this covers the toolbar's 24 buttons but for the separators (3, 7,
// 11, 14, 19 and 23) and the lock button, 24, which follows a rule of its own and is checked
// apart. A button added to the toolbar shifts these numbers as well as the key table in
// ToolbarButtonsCarryTheirKeysAndTips.
const int kAlwaysButtons[] = {1, 4, 5, 6, 20, 21, 22};

// The menu actions that must be enabled exactly while connected; expectState walks through them in
// both directions. mnuConnect is left out because it stays enabled and only changes its caption,
// and the buddy list because it is a whole menu, checked through its menuAction().
std::vector<QAction*> connectionItems(const frmClient& w)
{
    return {w.mnuJoin,          w.mnuCreateChannel, w.mnuListChannels,
            w.mnuTopic,         w.mnuDisconnect,    w.mnuFind,
            w.mnuPage,          w.mnuBroadcast,     w.mnuBroadcastChannel,
            w.mnuMessageBoard,  w.mnuEditMessage,   w.mnuDnd,
            w.mnuAway,          w.mnuFreeze,        w.mnuInsSeparator,
            w.mnuRepeatMessage, w.mnuFindText,      w.mnuCreateAlert,
            w.mnuShowAlerts};
}

// Answers the splash from inside its modal call. The ASSERT leaves only this helper, so with a
// widget of another type the caller's lambda goes on and Begin is not clicked.
void clickBegin(QWidget* splashWindow)
{
    auto* splash = qobject_cast<frmSplash*>(splashWindow);
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->cmdBegin->text(), QStringLiteral("&Begin"));
    EXPECT_TRUE(splash->chkShowSplash->isChecked());
    splash->cmdBegin->click();
}

} // namespace

// ---- The load ----

TEST_F(MainWindowTest, LoadWithoutIniShowsSplashThenStartsNotConnected)
{
    // Starts as true so that the check after the load also fails when the main window is not found
    // during the splash: only a window that is found and is not visible turns it to false.
    bool mainShownDuringSplash = true;
    // The answer has to be scripted before load(), since the splash comes up and is answered
    // inside that call.
    script().expectModal(QStringLiteral("frmSplash"), [&](QWidget* w) {
        // The splash's tick has written the file; the main window waits unshown.
        EXPECT_TRUE(iniExists());
        if (frmClient* m = Forms::find<frmClient>()) mainShownDuringSplash = m->isVisible();
        clickBegin(w);
    });
    frmClient& w = load();

    EXPECT_FALSE(mainShownDuringSplash);
    EXPECT_EQ(w.windowTitle(), kNotConnected);
    EXPECT_EQ(w.panelText(1), QStringLiteral("Not Connected"));
    EXPECT_EQ(w.panelText(4), QStringLiteral("Version 5.01 "));
    EXPECT_EQ(w.sbrPanels[4]->toolTip(), QStringLiteral("Build 324"));
    EXPECT_EQ(G.ClientVersion, QStringLiteral("5.01"));
    EXPECT_TRUE(G.SplashScreen);
    // Without a file the splash is on by default, and that default is what the splash's own save
    // wrote out.
    EXPECT_EQ(iniValue(QStringLiteral("SplashScreen")), QStringLiteral("True"));
    EXPECT_TRUE(G.ReconnectNeeded);
    EXPECT_FALSE(G.SplashAsAbout);
    EXPECT_TRUE(w.RecordHistory);
    EXPECT_FALSE(w.UpgradeNoticeShown);
    EXPECT_TRUE(w.tmrStartup.Enabled());
    EXPECT_EQ(w.tmrStartup.Interval(), 1000);
    EXPECT_EQ(w.MinWidth, 7635);
    EXPECT_EQ(w.MinHeight, 5685);
    EXPECT_FALSE(w.chatFontName.isEmpty());
    // Tab 1 is the one shown; slot 0 of every control array exists and stays hidden.
    EXPECT_EQ(w.selectedTab(), 1);
    EXPECT_FALSE(w.txtMessages[1]->isHidden());
    EXPECT_FALSE(w.lstUsers[1]->isHidden());
    for (int i : {0, 2, 3, 4, 5, 6}) {
        EXPECT_TRUE(w.txtMessages[i]->isHidden()) << i;
        EXPECT_TRUE(w.lstUsers[i]->isHidden()) << i;
    }
    // Unlike the message and user lists, the whisper lists are hidden for the shown tab 1 as well,
    // so this loop leaves no slot out.
    for (int i = 0; i <= 6; ++i)
        EXPECT_TRUE(w.lstWhisper[i]->isHidden()) << i;
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(w.tabCaption(n), QStringLiteral("(none)"));
}

TEST_F(MainWindowTest, LoadWithIniAndSplashOffPromptsNothingAndWritesNothing)
{
    // Colours are decimal numbers with red in the lowest byte. 255 is 0x0000FF, which gives
    // QColor(255, 0, 0); 65280 is 0x00FF00, which gives green; the default 16776960 is 0xFFFF00,
    // so blue and green are full and red is 0, which gives QColor(0, 255, 255).
    writeIni({QStringLiteral("NickName=Zed"), QStringLiteral("chatTextColor(1)=00000255"),
              QStringLiteral("chatBackColor(3)=00065280"), QStringLiteral("PingInterval=20000")});
    // The whole text is kept, not single values, so a save that only reordered or reformatted the
    // file would show too.
    const QString before = iniText();
    frmClient& w = load(); // a prompt here would fail the test

    EXPECT_EQ(iniText(), before);
    EXPECT_EQ(G.NickName, QStringLiteral("Zed"));
    EXPECT_EQ(w.windowTitle(), kNotConnected);
    EXPECT_EQ(w.txtSend->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(w.txtSend->palette().color(QPalette::Base), QColor(0xCF, 0xCF, 0xCF));
    EXPECT_EQ(w.txtMessages[3]->BackColor(), QColor(0, 255, 0));
    EXPECT_EQ(w.lstUsers[3]->palette().color(QPalette::Base), QColor(0, 255, 0));
    EXPECT_EQ(w.txtMessages[1]->BackColor(), QColor(0, 255, 255)); // the default 16776960
    EXPECT_EQ(w.tmrPing.Interval(), 20000);
    // The load sets the interval from the file but leaves the timer off; it runs only in the
    // connected state, as expectState checks further down.
    EXPECT_FALSE(w.tmrPing.Enabled());
    EXPECT_EQ(w.inputLine().StackPosition, 10);
    EXPECT_FALSE(w.mnuPrintSelected->isEnabled());
    EXPECT_FALSE(w.mnuCopySelected->isEnabled());
    EXPECT_FALSE(w.mnuOper->menuAction()->isVisible());
    EXPECT_FALSE(w.lblAway->isVisibleTo(&w));
    EXPECT_FALSE(w.lblDND->isVisibleTo(&w));
    EXPECT_FALSE(w.lblMute->isVisibleTo(&w));
    EXPECT_FALSE(w.mnuMute->isChecked());
    EXPECT_FALSE(Forms::isLoaded<frmOnTop>());
}

TEST_F(MainWindowTest, NotANumberColourIsBlack)
{
    // Both values have the eight characters of a stored colour but are no numbers. Each must end
    // as black, with the load going on as usual.
    writeIni({QStringLiteral("chatTextColor(1)=redredre"), QStringLiteral("chatBackColor(2)=abcdefgh")});
    frmClient& w = load();
    EXPECT_EQ(w.txtSend->palette().color(QPalette::Text), QColor(0, 0, 0));
    EXPECT_EQ(w.txtMessages[2]->BackColor(), QColor(0, 0, 0));
}

TEST_F(MainWindowTest, MutedSoundShowsIndicatorAndTick)
{
    writeIni({QStringLiteral("SoundMuted=True")});
    frmClient& w = load();
    // isVisibleTo(&w) asks whether the label would show if the window did, so the answer does not
    // depend on the window being on the screen. isVisible() would be false for any child of an
    // unshown window.
    EXPECT_TRUE(w.lblMute->isVisibleTo(&w));
    EXPECT_TRUE(w.mnuMute->isChecked());
}

TEST_F(MainWindowTest, PlacesFromTheFileRoundTripThroughASave)
{
    // Values that are no whole number of pixels still come back as read.
    writeIni({QStringLiteral("WindowTop=1203"), QStringLiteral("WindowLeft=1507"),
              QStringLiteral("WindowHeight=7499"), QStringLiteral("WindowWidth=9001")});
    frmClient& w = load();
    // The window itself can only stand on whole pixels. Where a pixel is 15 twips, 1507 twips is
    // 100.47 pixels, so the window goes to 100, which read back would be 1500 and not 1507.
    EXPECT_EQ(w.pos(), QPoint(Screen::toPixelsX(1507), Screen::toPixelsY(1203)));
    EXPECT_EQ(w.size(), QSize(Screen::toPixelsX(9001), Screen::toPixelsY(7499)));

    ASSERT_TRUE(Save_Settings());
    // Numbers are saved with a leading space, which the text values such as "True" do not have.
    // The unrounded 1507 shows that an unmoved window is saved with the value that was read, not
    // with one worked out from its pixels.
    EXPECT_EQ(iniValue(QStringLiteral("WindowLeft")), QStringLiteral(" 1507"));
    EXPECT_EQ(iniValue(QStringLiteral("WindowTop")), QStringLiteral(" 1203"));
    EXPECT_EQ(iniValue(QStringLiteral("WindowWidth")), QStringLiteral(" 9001"));
    EXPECT_EQ(iniValue(QStringLiteral("WindowHeight")), QStringLiteral(" 7499"));

    // A window the user has moved is saved where it is now.
    w.move(w.pos() + QPoint(10, 0));
    ASSERT_TRUE(Save_Settings());
    // Once moved, the place is worked out from the pixels: at 15 twips to the pixel, 100 + 10
    // pixels become 1650. The sum is made in pixels first, because adding 10 pixels' worth of
    // twips to 1507 would keep a remainder the window no longer has.
    EXPECT_EQ(iniValue(QStringLiteral("WindowLeft")),
              QLatin1Char(' ') + QString::number(Screen::toTwipsX(Screen::toPixelsX(1507) + 10)));
    // The top did not change, so it keeps the exact value from the file although the left was
    // worked out anew: each coordinate is judged by itself.
    EXPECT_EQ(iniValue(QStringLiteral("WindowTop")), QStringLiteral(" 1203"));
}

TEST_F(MainWindowTest, WithoutAPlaceTheWindowIsCentredAtItsDesignedSize)
{
    // The width in the file must differ from the designed 7515, or the last check could not tell a
    // restored width from an ignored one.
    writeIni({QStringLiteral("WindowWidth=9000")}); // a width without a height is not restored
    frmClient& w = load();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The tolerance of 1.5 pixels leaves room for the halves lost when an odd size is centred on
    // whole pixels.
    EXPECT_NEAR(w.x() + w.width() / 2.0, screen.width() / 2.0, 1.5);
    EXPECT_NEAR(w.y() + w.height() / 2.0, screen.height() / 2.0, 1.5);
    EXPECT_EQ(w.width(), Screen::toPixelsX(7515));
}

TEST_F(MainWindowTest, SplashSaveDuringLoadWritesThePlacesReadFromTheFile)
{
    // The splash is switched on here so that a save happens in the middle of the load, while the
    // window does not yet have the place from the file. Saving the window's geometry at that
    // moment would overwrite the user's place.
    writeIni({QStringLiteral("SplashScreen=True"), QStringLiteral("WindowTop=1203"),
              QStringLiteral("WindowLeft=1507"), QStringLiteral("WindowHeight=7499"),
              QStringLiteral("WindowWidth=9001")});
    script().expectModal(QStringLiteral("frmSplash"), [&](QWidget* s) {
        // Written by the splash's tick, before the main window was placed.
        EXPECT_EQ(iniValue(QStringLiteral("WindowLeft")), QStringLiteral(" 1507"));
        // The leading space also proves that the file was rewritten: the lines put there by
        // writeIni have none, so an untouched file would fail these checks.
        EXPECT_EQ(iniValue(QStringLiteral("WindowTop")), QStringLiteral(" 1203"));
        EXPECT_EQ(iniValue(QStringLiteral("WindowWidth")), QStringLiteral(" 9001"));
        EXPECT_EQ(iniValue(QStringLiteral("WindowHeight")), QStringLiteral(" 7499"));
        clickBegin(s);
    });
    load();
}

TEST_F(MainWindowTest, AutoConnectBuildsTheStartChannelLoginOnlyWithAServer)
{
    // A real socket on this machine stands in for the server, so the test sees whether a request
    // goes out as well as how the login was built.
    UdpPeer server;
    ASSERT_TRUE(server.bound());
    const QString at = QStringLiteral("ServerPort=%1").arg(server.port());
    struct Case
    {
        QStringList ini;
        // The channel is padded to 16 characters and the trimmed password follows: "Lobby" with 11
        // spaces, then "pw". The two cases that do not connect keep the plain "Public", without
        // padding, although StartChannel is set.
        QString login;
        bool connects;
    } cases[] = {
        {{"LastServer=127.0.0.1", at, "AutoConnect=True", "StartChannel=Lobby", "StartChannelPswd=  pw  "},
         QStringLiteral("Lobby           pw"),
         true},
        {{"LastServer=127.0.0.1", at, "AutoConnect=False", "StartChannel=Lobby"}, QStringLiteral("Public"), false},
        {{"LastServer=0.0.0.0", at, "AutoConnect=True", "StartChannel=Lobby"}, QStringLiteral("Public"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini.join(' ').toStdString());
        // Each case needs a fresh start. The old window goes first and the pending events are run,
        // then the server drops what it has received, so a datagram from the case before is not
        // taken for this one's. The globals are reset last, or StartChannelLogin could be left
        // over.
        Forms::destroyAllForTest();
        Pump::events();
        server.clear();
        Reset_Globals();
        // Each case binds a free local port of its own, so it does not depend on the port of the
        // case before having been given back.
        writeIni(c.ini + QStringList{QStringLiteral("LocalPort=%1").arg(freeUdpPort(10))});
        load();
        EXPECT_EQ(G.StartChannelLogin, c.login);
        if (!c.connects) {
            // Pending events are run before the server is asked, so a request still waiting to be
            // sent has its chance to go out and be noticed.
            Pump::events();
            EXPECT_TRUE(server.expectNothingYet());
            continue;
        }
        // The request carries the login as built: the start channel's cell, then the password.
        const auto request = server.receiveFrame();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->type, QByteArray("CONNECT"));
        EXPECT_TRUE(request->data.endsWith(c.login.toLatin1())) << request->data.constData();
    }
}

// A file edited by hand in another encoding holds bytes, not characters: read in the code page,
// the nickname is one the wire carries, and it goes out byte for byte, never as "?".
TEST_F(MainWindowTest, AHandEditedNicknameLogsInWithTheFilesOwnBytes)
{
    UdpPeer server;
    ASSERT_TRUE(server.bound());
    // Four Cyrillic letters, two bytes each in UTF-8, so the nickname is eight bytes long in the
    // file.
    const QByteArray nick = QString::fromUtf8("\u0418\u0432\u0430\u043d").toUtf8();
    // Written as raw bytes, since writeIni takes strings and would bring an encoding of its own
    // into the test. SplashScreen=False has to be given here because no splash is scripted, and
    // AutoConnect makes the load send the login.
    writeScratchFile(QStringLiteral("Client.INI"),
                     "SplashScreen=False\r\nNickName=" + nick +
                         "\r\nLastServer=127.0.0.1\r\nServerPort=" + QByteArray::number(server.port()) +
                         "\r\nLocalPort=" + QByteArray::number(freeUdpPort(10)) + "\r\nAutoConnect=True\r\n");
    load();
    const auto request = server.receiveFrame();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->type, QByteArray("CONNECT"));
    // The name cell is 16 bytes and is filled up with spaces: the eight bytes of the nickname,
    // then eight spaces. The count goes by bytes, not by letters.
    EXPECT_EQ(request->name, nick.leftJustified(16, ' '));
}

TEST_F(MainWindowTest, BuddiesFromTheFileGetDisabledEntriesInOrder)
{
    writeIni({QStringLiteral("Buddy=alice"), QStringLiteral("Buddy=Bob & co")});
    frmClient& w = load();
    // Entry 0 is the designed "(no Buddies defined)" entry, which is given this caption and
    // enabled once there is at least one buddy. The buddies themselves count from 1.
    EXPECT_EQ(w.mnuBuddy[0]->text(), QStringLiteral("Refresh Buddy List"));
    EXPECT_TRUE(w.mnuBuddy[0]->isEnabled());
    ASSERT_NE(w.mnuBuddy[1], nullptr);
    ASSERT_NE(w.mnuBuddy[2], nullptr);
    EXPECT_EQ(w.mnuBuddy[1]->text(), QStringLiteral("alice"));
    EXPECT_EQ(w.mnuBuddy[2]->text(), QStringLiteral("Bob && co")); // shown as given, no mnemonic
    EXPECT_FALSE(w.mnuBuddy[1]->isEnabled());
    EXPECT_EQ(w.mnuBuddy[3], nullptr);

    // An entry made out of order stands in its number's place; loading one again re-captions it.
    w.Load_Buddy(4, QStringLiteral("dora"));
    // Enabled by hand first, so that the last check shows Load_Buddy greying an entry it loads
    // again, and not merely leaving it grey.
    w.mnuBuddy[1]->setEnabled(true);
    w.Load_Buddy(1, QStringLiteral("alicia"));
    const QList<QAction*> entries = w.mnuBuddyList->actions();
    // The entries are 0, 1, 2 and 4. No entry is made for the missing number 3, so buddy 4 stands
    // at position 3 in the menu: a place in the menu and an index into mnuBuddy are not the same.
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[1], w.mnuBuddy[1]);
    EXPECT_EQ(entries[3], w.mnuBuddy[4]);
    EXPECT_EQ(w.mnuBuddy[1]->text(), QStringLiteral("alicia"));
    EXPECT_FALSE(w.mnuBuddy[1]->isEnabled());
}

TEST_F(MainWindowTest, NoBuddiesKeepsTheDesignedEntry)
{
    writeIni({});
    frmClient& w = load();
    EXPECT_EQ(w.mnuBuddy[0]->text(), QStringLiteral("(no Buddies defined)"));
    EXPECT_FALSE(w.mnuBuddy[0]->isEnabled());
    EXPECT_EQ(w.mnuBuddyList->actions().size(), 1);
}

TEST_F(MainWindowTest, PreviewWindowOpensPlacedAndItsItemsShow)
{
    writeIni({QStringLiteral("ShowPreviewWindow=True"), QStringLiteral("OnTopWindowTop=300"),
              QStringLiteral("onTopWindowLeft=600"), QStringLiteral("onTopWindowHeight=1500"),
              QStringLiteral("onTopWindowWidth=6000")});
    frmClient& w = load();
    frmOnTop* preview = Forms::find<frmOnTop>();
    // Fatal, because the pointer is used in the lines that follow and is null when the preview was
    // not opened.
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->pos(), QPoint(Screen::toPixelsX(600), Screen::toPixelsY(300)));
    EXPECT_TRUE(preview->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // For an action, isVisible() tells whether it is meant to appear in its menu, not whether the
    // menu is open. With the preview already open, its item is shown but greyed.
    EXPECT_TRUE(w.popShowPreview->isVisible());
    EXPECT_FALSE(w.popShowPreview->isEnabled());
    EXPECT_TRUE(w.popRestore->isVisible());
    EXPECT_TRUE(w.popRestore->isEnabled());
    EXPECT_TRUE(w.popChatDashes->isVisible());
}

// ---- The menu tree ----

TEST_F(MainWindowTest, MenusHoldTheirItemsWithKeys)
{
    writeIni({});
    frmClient& w = load();
    struct Item
    {
        QAction* action;
        const char* caption;
        // An empty sequence, written {} in the table, means that the action must have no shortcut
        // at all.
        QKeySequence key;
    } items[] = {
        {w.mnuExit, "E&xit", QKeySequence(Qt::CTRL | Qt::Key_F4)},
        {w.mnuBroadcast, "Message to Selected Users", QKeySequence(Qt::Key_F9)},
        {w.mnuEditMessage, "Edit My Message", QKeySequence(Qt::Key_F7)},
        {w.mnuMessageBoard, "Show Message Board", QKeySequence(Qt::Key_F8)},
        {w.mnuClearBoard, "Clear Message Board", QKeySequence(Qt::SHIFT | Qt::Key_F7)},
        {w.mnuCreateAlert, "Create Alert", QKeySequence(Qt::Key_F5)},
        {w.mnuShowAlerts, "Show Alerts", QKeySequence(Qt::Key_F6)},
        {w.mnuAway, "Away", QKeySequence(Qt::Key_F11)},
        {w.mnuDnd, "Do Not Disturb", QKeySequence(Qt::Key_F12)},
        {w.mnuMute, "&Mute Sound", QKeySequence(Qt::Key_F4)},
        {w.mnuCut, "Cut", QKeySequence(Qt::CTRL | Qt::Key_X)},
        {w.mnuFindText, "Find...", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {w.mPopRestore, "&Restore", {}},
        {w.mPopExit, "&Exit", {}},
        {w.mPaste, "Paste", {}},
    };
    for (const Item& i : items) {
        EXPECT_EQ(i.action->text(), QLatin1String(i.caption));
        EXPECT_EQ(i.action->shortcut(), i.key) << i.caption;
    }
    // The File menu ends with Exit; the Plugins menu holds its placeholder, greyed.
    EXPECT_EQ(w.mnuFile->actions().last(), w.mnuExit);
    EXPECT_EQ(w.mnuPlugins->actions().size(), 4);
    EXPECT_EQ(w.mnuPlugin[0]->text(), QStringLiteral("(plugin)"));
    EXPECT_FALSE(w.mnuPlugin[0]->isEnabled());
    EXPECT_TRUE(w.mnuPluginDashes->isVisible());
    // Hidden at start: the macro items, the operator items and the log item.
    for (QAction* a : w.mSendMacro)
        EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(w.mSendDash->isVisible());
    for (QAction* a : {w.mnuKick, w.mnuSendToPublic, w.mnuBanish, w.mnuVoice})
        EXPECT_FALSE(a->isVisible());
    // The action carries a word in its data beside its caption, so changing the caption leaves
    // this word alone.
    EXPECT_EQ(w.mnuAddBuddy->data().toString(), QStringLiteral("ADD"));
    EXPECT_FALSE(w.cmdUpgrade->isVisibleTo(&w));
    EXPECT_FALSE(w.txtDebug->isVisibleTo(&w));
}

// ---- Connection states ----

TEST_F(MainWindowTest, NotConnectedStateAtStartThenConnectedThenBack)
{
    writeIni({});
    frmClient& w = load();
    // Ticked before the first state check, so that both changes of state run over a ticked box and
    // the tick can be seen to survive being disabled.
    w.chkWhisper->setChecked(true);

    // Checks everything that depends on the connection for one state. It is run at the start,
    // after connecting and after the way back, so a control that is switched in only one direction
    // fails in one of the three.
    auto expectState = [&](bool connected) {
        SCOPED_TRACE(connected ? "connected" : "not connected");
        EXPECT_EQ(G.IsConnected, connected);
        EXPECT_EQ(w.txtSend->isEnabled(), connected);
        for (QAction* a : connectionItems(w))
            EXPECT_EQ(a->isEnabled(), connected) << a->text().toStdString();
        EXPECT_EQ(w.mnuBuddyList->menuAction()->isEnabled(), connected);
        EXPECT_EQ(w.chkWhisper->isEnabled(), connected);
        EXPECT_EQ(w.chkBroadcast->isEnabled(), connected);
        EXPECT_TRUE(w.chkWhisper->isChecked()); // ticks stay
        EXPECT_TRUE(w.mnuConnect->isEnabled());
        for (int n : kConnectedButtons)
            EXPECT_EQ(w.Toolbar1Button(n)->isEnabled(), connected) << n;
        for (int n : kAlwaysButtons)
            EXPECT_TRUE(w.Toolbar1Button(n)->isEnabled()) << n;
        // Only the server's rights give the lock button back.
        EXPECT_FALSE(w.Toolbar1Button(24)->isEnabled());
        // The ping timer runs exactly as long as the connection lasts.
        EXPECT_EQ(w.tmrPing.Enabled(), connected);
    };

    expectState(false);
    EXPECT_EQ(w.mnuConnect->text(), QStringLiteral("Connect"));
    EXPECT_EQ(w.Toolbar1ButtonToolTip(1), QStringLiteral("Connect"));
    EXPECT_EQ(w.Toolbar1ButtonImage(24), ImageList1::LockPicture);
    EXPECT_EQ(w.Toolbar1ButtonToolTip(24), QStringLiteral("Lock the channel"));
    EXPECT_FALSE(w.mLogShow->isVisible());
    EXPECT_FALSE(w.mLogDash->isVisible());

    // The state is set directly, without a login, so no server is needed and only the effect on
    // the window and the globals is tested.
    w.Set_Connected_State();
    expectState(true);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Zolvane Trevik Chat Client"));
    EXPECT_EQ(w.panelText(1), QStringLiteral("Connected"));
    EXPECT_EQ(w.mnuConnect->text(), QStringLiteral("Update User Info"));
    EXPECT_EQ(w.Toolbar1ButtonToolTip(1), QStringLiteral("Update User Info"));

    // The way back shows the log item while logging is on, and leaves lists and captions alone.
    G.UseLog = true;
    // From here each thing the disconnect must undo is first put into the opposite state, or the
    // checks below would pass without it doing anything. The tab caption and the user in the list
    // are the reverse: they are put there to be found again.
    G.IsDoNotDisturb = true;
    w.lblAlert->show();
    w.lockString = QStringLiteral("Locked");
    w.setPanelText(2, w.lockString);
    w.setTabCaption(2, QStringLiteral("Lobby"));
    w.lstUsers[1]->addItem(QStringLiteral("bob             "));
    // Set_Connected_State leaves the lock button disabled, so it is enabled by hand, as the
    // server's rights would do. Only then does expectState(false) show that the disconnect takes
    // it away.
    w.Toolbar1Button(24)->setEnabled(true);
    w.setToolbar1ButtonImage(24, ImageList1::UnlockPicture);
    w.Set_Disconnected_State();
    expectState(false);
    EXPECT_EQ(w.windowTitle(), kNotConnected);
    EXPECT_EQ(w.panelText(1), QStringLiteral("Not Connected"));
    EXPECT_EQ(w.panelText(2), QString());
    EXPECT_TRUE(w.lockString.isEmpty());
    EXPECT_FALSE(G.IsDoNotDisturb);
    EXPECT_TRUE(G.ReconnectNeeded);
    EXPECT_FALSE(w.lblAlert->isVisibleTo(&w));
    EXPECT_EQ(w.Toolbar1ButtonImage(24), ImageList1::LockPicture);
    // Both were hidden at the start; what differs now is G.UseLog, set above before the
    // disconnect.
    EXPECT_TRUE(w.mLogShow->isVisible());
    EXPECT_TRUE(w.mLogDash->isVisible());
    EXPECT_EQ(w.tabCaption(2), QStringLiteral("Lobby"));
    EXPECT_EQ(w.lstUsers[1]->count(), 1);
    EXPECT_EQ(w.chkWhisper->palette().color(QPalette::WindowText), QColor(Qt::black));
}

// ---- Toolbar ----

TEST_F(MainWindowTest, ToolbarButtonsCarryTheirKeysAndTips)
{
    writeIni({});
    frmClient& w = load();
    // The index is the button's number, so slot 0 is only a filler. A nullptr stands for a
    // separator, which the loop checks instead of a key.
    const char* keys[25] = {nullptr,       "CONNECT",      "DISCONNECT",   nullptr,        "SAVE",
                            "PRINT",       "CLEAR",        nullptr,        "LISTCHANNELS", "JOINCHANNEL",
                            "HOMECHANNEL", nullptr,        "EDITMESSAGE",  "SHOWMESSAGE",  nullptr,
                            "FINDUSER",    "PAGEUSER",     "MESSAGEUSER",  "REPLYUSER",    nullptr,
                            "CHATOPTIONS", "SOUNDOPTIONS", "COLOROPTIONS", nullptr,        "LOCK"};
    for (int n = 1; n <= 24; ++n) {
        ASSERT_NE(w.Toolbar1Button(n), nullptr) << n;
        EXPECT_EQ(w.Toolbar1Button(n)->isSeparator(), keys[n] == nullptr) << n;
        if (keys[n]) {
            EXPECT_EQ(w.Toolbar1ButtonKey(n), QLatin1String(keys[n])) << n;
        }
    }
    EXPECT_EQ(w.Toolbar1ButtonToolTip(17), QStringLiteral("Message to Selected Users"));
    // The design height is 420 twips; at 15 twips to the pixel that is 28 pixels. The toolbar
    // tests below take this height as the distance the controls move.
    EXPECT_EQ(w.Toolbar1->height(), Screen::toPixelsY(420));
}

TEST_F(MainWindowTest, UnknownToolbarKeyIsReportedOnTheStatusLine)
{
    writeIni({});
    frmClient& w = load();
    // This action was never put on the toolbar. The handler takes the key from the "Key" property
    // of the action it is given, so that is enough to send it an unknown one.
    QAction stray;
    stray.setProperty("Key", QStringLiteral("BOGUS"));
    w.Toolbar1_ButtonClick(&stray);
    EXPECT_EQ(w.lblMessage->text(), QStringLiteral("Unhandled toobar button: BOGUS"));
    EXPECT_TRUE(w.lblMessage->font().bold());
    EXPECT_TRUE(w.tmrClearMessage.Enabled());
    EXPECT_EQ(w.tmrClearMessage.Interval(), 5000);
}

TEST_F(MainWindowTest, ToolbarOffAtStartHidesItAndShowingItAgainMovesTheControlsBack)
{
    writeIni({});
    // A first load with the toolbar on measures the places. They are copied into numbers because
    // this window is destroyed before the second load.
    frmClient& shown = load();
    const int tb = shown.Toolbar1->height();
    const int height = shown.height();
    QWidget* moved[] = {shown.lblChatWindow, shown.lblUserList, shown.txtSend,   shown.chkWhisper,
                        shown.chkBroadcast,  shown.txtDebug,    shown.lblMessage};
    std::vector<int> tops;
    for (QWidget* c : moved)
        tops.push_back(c->y());

    Forms::destroyAllForTest();
    Reset_Globals();
    writeIni({QStringLiteral("UseToolbar=False")});
    frmClient& w = load();
    // The order must be the same as in the list above, since tops[i] is compared by index. The
    // status line's label has to stay at index 6, which is used directly below.
    QWidget* movedHere[] = {w.lblChatWindow, w.lblUserList, w.txtSend,   w.chkWhisper,
                            w.chkBroadcast,  w.txtDebug,    w.lblMessage};
    EXPECT_TRUE(w.Toolbar1->isHidden());
    EXPECT_FALSE(w.ToolbarInit);
    // The window gives up the toolbar's height as the controls move up by it, so the space below
    // them stays the same.
    EXPECT_EQ(w.height(), height - tb);
    for (size_t i = 0; i < std::size(movedHere); ++i)
        EXPECT_EQ(movedHere[i]->y(), tops[i] - tb) << i;

    // Asking for the state it is in changes nothing.
    w.Activate_Toolbar(false);
    EXPECT_EQ(w.height(), height - tb);
    EXPECT_EQ(w.lblMessage->y(), tops[6] - tb);

    w.Activate_Toolbar(true);
    EXPECT_FALSE(w.Toolbar1->isHidden());
    EXPECT_EQ(w.height(), height);
    for (size_t i = 0; i < std::size(movedHere); ++i) {
        // The input line is left to the resize, which places it from the new height.
        const int expected = movedHere[i] == w.txtSend ? tops[i] - tb : tops[i];
        EXPECT_EQ(movedHere[i]->y(), expected) << i;
    }
    // Showing it a second time must not add the height again, just as hiding it twice did not take
    // it away twice.
    w.Activate_Toolbar(true);
    EXPECT_EQ(w.height(), height);
}

TEST_F(MainWindowTest, ARestoredSizeWithTheToolbarOffKeepsFromOneRunToTheNext)
{
    writeIni({QStringLiteral("UseToolbar=False"), QStringLiteral("WindowHeight=7499"),
              QStringLiteral("WindowWidth=9001")});
    frmClient& w = load();
    EXPECT_TRUE(w.Toolbar1->isHidden());
    // The saved height already lacks the toolbar, so it is restored whole. Were the toolbar's 420
    // twips taken off again at each start, 7499 would become 7079 after one run and the window
    // would shrink from run to run.
    EXPECT_EQ(w.height(), Screen::toPixelsY(7499));
    ASSERT_TRUE(Save_Settings());
    EXPECT_EQ(iniValue(QStringLiteral("WindowHeight")), QStringLiteral(" 7499"));
}

TEST_F(MainWindowTest, ShowingTheToolbarDuringTheLoadOnlyClearsTheFlag)
{
    writeIni({});
    frmClient& w = load();
    const int height = w.height();
    // Puts back the flag that marks the load. While it is set, Activate_Toolbar(true) must only
    // clear it: adding the toolbar's height then would make the window too tall by that much.
    w.ToolbarInit = true;
    w.Toolbar1->hide(); // even a hidden toolbar is left as it is
    w.Activate_Toolbar(true);
    EXPECT_FALSE(w.ToolbarInit);
    EXPECT_TRUE(w.Toolbar1->isHidden());
    EXPECT_EQ(w.height(), height);
}

// ---- Key forwarding ----

TEST_F(MainWindowTest, KeyTypedOnTheWindowGoesToAnEnabledInputLine)
{
    writeIni({});
    frmClient& w = load();
    QTest::keyClick(&w, Qt::Key_A);
    EXPECT_EQ(w.txtSend->toPlainText(), QString()); // not connected: dropped

    // Enabled by hand instead of connecting, since forwarding depends on the input line being
    // enabled.
    w.txtSend->setEnabled(true);
    w.txtSend->setPlainText(QStringLiteral("hel"));
    QTest::keyClick(&w, Qt::Key_L);
    QTest::keyClick(&w, Qt::Key_O);
    // setPlainText leaves the text cursor at the start, so "hello" shows that a forwarded key is
    // added at the end of the text. Typed at the cursor, the two letters would have given "lohel".
    EXPECT_EQ(w.txtSend->toPlainText(), QStringLiteral("hello"));
    EXPECT_EQ(w.txtSend->textCursor().position(), 5);
}

// ---- The Close item with DisableExit ----

TEST_F(MainWindowTest, DisableExitEndsGreyedAfterTheStartupTick)
{
    writeIni({QStringLiteral("DisableExit=True"), QStringLiteral("Autosave=False")});
    frmClient& w = load();
    w.show();
    ASSERT_NE(G.SysMenuHandle, nullptr);
    // Toggled in Initialize_Globals and again by the load: enabled for the first second.
    EXPECT_TRUE(G.SysMenuHandle->closeEnabled());
    ASSERT_TRUE(w.tmrStartup.Enabled());
    // The tick is called directly, so the test does not have to wait the timer's full second.
    w.tmrStartup.tick();
    EXPECT_FALSE(G.SysMenuHandle->closeEnabled());
    EXPECT_FALSE(w.tmrStartup.Enabled());

    // The close box and Alt+F4 no longer close the window; File > Exit still does.
    w.close();
    Pump::events();
    // main turns null when the window is destroyed, so this is checked before w is used again.
    ASSERT_TRUE(main);
    EXPECT_FALSE(w.Unloading);
    EXPECT_TRUE(Forms::isLoaded<frmClient>());

    // Scripted before the action is triggered, because the question is asked and answered inside
    // trigger(). The close above had no answer scripted, as it must not get as far as asking.
    script()
        .expectMsgBox(QStringLiteral("Are you sure you want to quit?"), Mb::Yes)
        .title(QStringLiteral("Confirm Exit"));
    w.mnuExit->trigger();
    EXPECT_TRUE(w.Unloading);
    EXPECT_FALSE(Forms::isLoaded<frmClient>());
}

TEST_F(MainWindowTest, WithoutDisableExitTheTickLeavesTheCloseItemAndTheWindowCloses)
{
    writeIni({QStringLiteral("Autosave=False")});
    frmClient& w = load();
    w.show();
    w.tmrStartup.tick();
    EXPECT_TRUE(G.SysMenuHandle->closeEnabled());
    EXPECT_FALSE(w.tmrStartup.Enabled());
    w.close();
    // w can still be read here although the form counts as unloaded: the object is destroyed only
    // later, from the outermost loop.
    EXPECT_TRUE(w.Unloading);
    EXPECT_FALSE(Forms::isLoaded<frmClient>());
}

// ---- Shut-down ----

TEST_F(MainWindowTest, UnloadWritesTheFileOnlyWithAutosave)
{
    for (bool autosave : {true, false}) {
        SCOPED_TRACE(autosave ? "Autosave" : "no Autosave");
        Forms::destroyAllForTest();
        Reset_Globals();
        writeIni(
            {QStringLiteral("Autosave=") + (autosave ? "True" : "False"), QStringLiteral("NickName=Zed")});
        frmClient& w = load();
        // Removed after the load, so a file that is there after the unload can only come from the
        // save at shut-down, not from writeIni.
        QFile::remove(iniPath());
        Forms::unloadForm(&w);
        EXPECT_TRUE(w.Unloading);
        EXPECT_EQ(iniExists(), autosave);
        if (autosave) {
            EXPECT_EQ(iniValue(QStringLiteral("NickName")), QStringLiteral("Zed"));
        }
        // Nothing of the window ticks any more.
        EXPECT_FALSE(w.tmrMinute.Enabled());
        EXPECT_FALSE(w.tmrStartup.Enabled());
        EXPECT_FALSE(w.tmrPanel2.Enabled());
        // Destroyed only once control is back in the outermost loop.
        EXPECT_TRUE(main);
        // One pass of the loop carries out the delayed destruction. Code that still runs in the
        // window's own methods during an unload relies on this delay.
        Pump::once();
        EXPECT_FALSE(main);
    }
}

TEST_F(MainWindowTest, UnloadClosesThePreviewWindowAndKeepsItsSize)
{
    writeIni({QStringLiteral("ShowPreviewWindow=True"), QStringLiteral("Autosave=False")});
    frmClient& w = load();
    frmOnTop* preview = Forms::find<frmOnTop>();
    ASSERT_NE(preview, nullptr);
    // Given a new size after it was opened, so the globals can only hold it if the unload takes it
    // from the window itself. Autosave is off: the size is kept in the globals even when no file
    // is written.
    preview->resize(Screen::toPixelsX(6000), Screen::toPixelsY(1500));
    Forms::unloadForm(&w);
    EXPECT_FALSE(Forms::isLoaded<frmOnTop>());
    // Compared after the way through whole pixels and back, since a window cannot keep a remainder
    // of twips that 6000 or 1500 might have at another resolution.
    EXPECT_EQ(G.OnTopWindowWidth, Screen::toTwipsX(Screen::toPixelsX(6000)));
    EXPECT_EQ(G.OnTopWindowHeight, Screen::toTwipsY(Screen::toPixelsY(1500)));
}

TEST_F(MainWindowTest, ExitAnsweredNoChangesNothing)
{
    writeIni({});
    frmClient& w = load();
    script()
        .expectMsgBox(QStringLiteral("Are you sure you want to quit?  "), Mb::No)
        .title(QStringLiteral("Confirm Exit"));
    // The handler is called directly; answered with No, it must return with the form still loaded
    // and no unload begun.
    w.mnuExit_Click();
    ASSERT_NE(script().last(), nullptr);
    EXPECT_EQ(script().last()->buttons, Mb::YesNo);
    EXPECT_EQ(script().last()->icon, Mb::Question);
    EXPECT_FALSE(w.Unloading);
    EXPECT_TRUE(Forms::isLoaded<frmClient>());
}

TEST_F(MainWindowTest, TrayExitUnloadsWithoutAsking)
{
    writeIni({QStringLiteral("Autosave=False")});
    frmClient& w = load();
    // No message box is scripted, so a question asked here would fail the test.
    w.mPopExit->trigger();
    EXPECT_TRUE(w.Unloading);
}

TEST_F(MainWindowTest, RestoreBringsBackAMinimisedWindow)
{
    writeIni({});
    frmClient& w = load();
    // Minimised and then hidden, as a window is that has gone to the tray. Restore_Main_Window has
    // to undo both, since showing it alone could bring it back minimised.
    w.showMinimized();
    w.hide();
    w.Restore_Main_Window();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isMinimized());
}

// ---- The program's run ----

TEST_F(MainWindowTest, RunProgramEndsWhenTheWindowClosesInsideAWaitAndDestroysItAfterwards)
{
    writeIni({QStringLiteral("NickName=Zed")});
    bool aliveAfterWait = false, unloadingAfterWait = false;
    QPointer<frmClient> seen;
    // Queued before runProgram() is called, so it runs in the program's own loop, by which time
    // the window has been loaded and shown. The splash must be off for this, or its modal loop
    // would run the shot too early.
    QTimer::singleShot(0, [&] {
        frmClient* m = Forms::find<frmClient>();
        ASSERT_NE(m, nullptr);
        // A QPointer turns null when the window is destroyed, which makes it possible to ask about
        // the window afterwards without touching it.
        seen = m;
        EXPECT_TRUE(m->isVisible());
        m->tmrWait.setWaitTimer(false); // only the close ends this wait
        // The close is queued when the wait begins and so runs in the loop inside Wait(). Closing
        // before that would not test a window that goes away under a running wait.
        WaitHook::setOnWaitBegun([m] { QTimer::singleShot(0, m, [m] { m->close(); }); });
        m->Wait(10000);
        // Wait() has just returned into code that still uses the window. It must be alive here
        // although it was closed, with Unloading set so that the caller can tell.
        aliveAfterWait = !seen.isNull();
        unloadingAfterWait = seen && seen->Unloading;
    });
    QTimer failsafe;
    failsafe.setSingleShot(true);
    QObject::connect(&failsafe, &QTimer::timeout, [] {
        ADD_FAILURE() << "the program did not end";
        QCoreApplication::exit(1);
    });
    // Shorter than the 10000 given to Wait(), so a close that fails to end the wait or the program
    // is reported after five seconds instead of hanging the tests.
    failsafe.start(5000);
    const int rc = frmClient::runProgram();
    failsafe.stop();

    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(aliveAfterWait);
    EXPECT_TRUE(unloadingAfterWait);
    // By the time runProgram() has returned, the destruction put off during the wait has been
    // carried out.
    EXPECT_TRUE(seen.isNull());
    EXPECT_FALSE(Forms::isLoaded<frmClient>());
    EXPECT_EQ(iniValue(QStringLiteral("NickName")), QStringLiteral("Zed"));

    // Loops run again as usual afterwards.
    bool ran = false;
    // Ending the program must leave nothing behind that makes later loops end at once. In such a
    // loop the shot would not get its turn, and ran would stay false.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        ran = true;
        loop.quit();
    });
    Pump::nested(loop);
    EXPECT_TRUE(ran);
}
