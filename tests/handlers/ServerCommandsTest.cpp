// The server sub-commands of a connection's life and the notice line, from a scripted server on
// 127.0.0.1 (or called as the client's own code calls them).

#include "handlers/ServerCommands.h"

#include "connection/ConnectionTestSupport.h"
#include "platform/RichTextBox.h"
#include "platform/WaitHook.h"
#include "platform/WinColor.h"
#include "window/frmOnTop.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>

namespace {

using DatagramFrame::build;

// Checks what each server sub-command does to the window, the shared settings in G and the traffic
// back to the server. Most tests call the window's message handler directly through handle, so
// effects can be checked as soon as it returns; others let the peer send a SERVER frame and pump
// events until the result shows. Tests that need an answer on the wire first run attempt or
// connectToPeer, which give the client its socket and peer. Tables of cases often run against one
// window, so a row may build on what the row before it left in G.
QByteArray cell(const QByteArray& s)
{
    return DatagramFrame::nameCell(s);
}

// Bold and colour of one character of a pane.
struct CharLook
{
    bool bold;
    QColor colour;
};
// The look is read by selecting the character, which moves the pane's selection and caret. A test
// about the selection must therefore set it after calling this.
CharLook lookAt(RichTextBox* pane, int pos)
{
    pane->setSelStart(pos);
    pane->setSelLength(1);
    return {pane->SelBold(), pane->SelColor()};
}

class ServerCommandsTest : public ConnectionTest
{
protected:
    // The length is passed as 16 bits, as the handler takes it, so test data has to stay below
    // 32768 characters.
    void handle(const QString& name, const QString& data)
    {
        w().Handle_Server_Message(name, static_cast<int16_t>(data.size()), data);
    }
    QString paneText(int tab) { return w().txtMessages[tab]->Text(); }
};

} // namespace

// ---- Entry and the notice line ----

TEST_F(ServerCommandsTest, SubCommandIsTheTrimmedNameComparedWithCase)
{
    // The name comes padded to 16 characters, as a name cell carries it, and must be trimmed
    // before it is compared.
    handle(QStringLiteral("MESSAGE3        "), QStringLiteral("in three"));
    EXPECT_EQ(paneText(3), QStringLiteral("in three\r\n"));

    // Wrong case, an empty name, a tab number past the six tabs and an unknown word all fall
    // through to the same status message, which shows the data and not the name.
    for (const QString& name : {QStringLiteral("message3        "), QStringLiteral(""),
                                QStringLiteral("MESSAGE7"), QStringLiteral("NOSUCHWORD")}) {
        handle(name, QStringLiteral("the data"));
        EXPECT_EQ(w().lblMessage->text(), QStringLiteral("Unhandled Server Message: the data"))
            << name.toStdString();
        EXPECT_EQ(w().tmrClearMessage.Interval(), 7500);
        EXPECT_FALSE(w().lblMessage->font().bold());
    }
    // The lower-case name must not have reached pane 3, which still holds the one line from the
    // start.
    EXPECT_EQ(paneText(3), QStringLiteral("in three\r\n"));
}

TEST_F(ServerCommandsTest, NoticeLineStartsOnALineOfItsOwnInBoldBlack)
{
    RichTextBox* pane = w().txtMessages[1];
    handle("MESSAGE", "first");
    EXPECT_EQ(pane->Text(), QStringLiteral("first\r\n"));
    // The pane already ends in a line break, so none is added in front. After the chat line below,
    // which ends without one, "third" has to bring its own break or it would run on behind "a chat
    // line".
    handle("MESSAGE", "second");
    EXPECT_EQ(pane->Text(), QStringLiteral("first\r\nsecond\r\n"));
    pane->appendText(QStringLiteral("\r\nBob>a chat line")); // as a chat line leaves it: no break at its end
    handle("MESSAGE", "third");
    EXPECT_EQ(pane->Text(), QStringLiteral("first\r\nsecond\r\n\r\nBob>a chat line\r\nthird\r\n"));

    const CharLook look = lookAt(pane, pane->Text().indexOf(QStringLiteral("third")));
    EXPECT_TRUE(look.bold);
    EXPECT_EQ(look.colour, QColor(Qt::black));

    // A selection goes; the caret is left at the end, bold off, in black.
    G.EchoInOwnColour = true;
    // The number is decimal with red in the low byte, so this is pure red. The black expected at
    // the end then shows that the line's own colour is not left on the caret.
    G.ChatTextColor[1] = QStringLiteral("00000255");
    pane->setSelStart(0);
    pane->setSelLength(5);
    handle("MESSAGE", "fourth");
    EXPECT_EQ(pane->SelLength(), 0);
    EXPECT_EQ(pane->SelStart(), pane->textLength());
    EXPECT_FALSE(pane->SelBold());
    EXPECT_EQ(pane->SelColor(), QColor(Qt::black));
}

TEST_F(ServerCommandsTest, EchoInOwnColourActsOnOneLineOnly)
{
    G.ChatTextColor[2] = QStringLiteral("00000255"); // red, red in the low byte
    w().selectTab(2);
    // The flag is used up by the first line: "mine" comes out red and clears it, so "theirs" falls
    // back to black although nobody reset the flag in between.
    G.EchoInOwnColour = true;
    handle("MESSAGE", "mine");
    handle("MESSAGE", "theirs");
    RichTextBox* pane = w().txtMessages[2];
    EXPECT_EQ(lookAt(pane, 0).colour, WinColor::toQColor(255));
    EXPECT_EQ(lookAt(pane, pane->Text().indexOf(QStringLiteral("theirs"))).colour, QColor(Qt::black));
    EXPECT_FALSE(G.EchoInOwnColour);
}

TEST_F(ServerCommandsTest, NoticeLineCopiesToThePreviewOnlyForWatchedTabs)
{
    // With tab 3 unwatched its line must not even create the preview window; the first line of a
    // watched tab creates it.
    G.ShowInPreview[3] = false;
    handle("MESSAGE3", "unwatched");
    EXPECT_EQ(Forms::find<frmOnTop>(), nullptr);
    handle("MESSAGE2", "watched");
    frmOnTop* preview = Forms::find<frmOnTop>();
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(preview->isVisible()); // created to hold the line, not shown
    EXPECT_EQ(preview->txtChat->Text(), QStringLiteral("watched\r\n"));
    // The preview keeps its own text, so the rule about starting on a fresh line has to hold there
    // separately from the pane.
    preview->txtChat->appendText(QStringLiteral("\r\nBob>open line"));
    handle("MESSAGE2", "next");
    EXPECT_TRUE(preview->txtChat->Text().endsWith(QStringLiteral("Bob>open line\r\nnext\r\n")));
    EXPECT_TRUE(lookAt(preview->txtChat, 0).bold);
}

TEST_F(ServerCommandsTest, NoticeOnAnotherTabLightsItAndMaySelectIt)
{
    w().selectTab(4);
    // Without a digit the notice goes to the selected tab, here 4. The user is already looking at
    // it, so its image stays 0.
    handle("MESSAGE", "here");
    EXPECT_EQ(paneText(4), QStringLiteral("here\r\n"));
    EXPECT_EQ(w().tabImage(4), 0);

    G.TabMessageLight = false;
    handle("MESSAGE2", "dark");
    EXPECT_EQ(w().tabImage(2), 0);
    G.TabMessageLight = true;
    // Image 21 marks a tab with an unseen notice. Lighting it does not select it; that takes
    // ForceTabMessage, set next.
    handle("MESSAGE2", "lit");
    EXPECT_EQ(w().tabImage(2), 21);
    EXPECT_EQ(w().selectedTab(), 4);
    G.ForceTabMessage = true;
    handle("MESSAGE5", "forced");
    EXPECT_EQ(w().selectedTab(), 5);
}

TEST_F(ServerCommandsTest, ServerSoundFollowsItsSwitchesAndTheOneShotFlag)
{
    G.PlayServerSound = true;
    G.ServerSound = QStringLiteral("server.wav");
    G.PlaySound = 0;
    handle("MESSAGE", "one");
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[0].file, QStringLiteral("server.wav"));

    // A caller disarms the sound for one notice. The handler skips that sound and arms it again,
    // so the third message is heard and the count goes from 1 to 2.
    G.ServerSoundArmed = false;
    handle("MESSAGE", "silenced by its caller");
    EXPECT_EQ(sounds.played.size(), 1u);
    EXPECT_TRUE(G.ServerSoundArmed);
    handle("MESSAGE", "plays again");
    EXPECT_EQ(sounds.played.size(), 2u);

    // Three separate reasons for silence follow: the tab is muted, the mode plays only while
    // minimised, and the mode is off. One count at the end covers them, still 2.
    G.TabPlaySound[3] = false;
    handle("MESSAGE3", "tab muted");
    G.TabPlaySound[3] = true;
    G.PlaySound = 2; // only while minimised
    handle("MESSAGE", "not minimised");
    G.PlaySound = 1;
    handle("MESSAGE", "never");
    EXPECT_EQ(sounds.played.size(), 2u);
}

TEST_F(ServerCommandsTest, MinimisedWithoutPopupFlashesTheTrayWithTheLineAsTip)
{
    G.ServerPopup = false;
    G.ServerNothing = true;
    w().show();
    w().showMinimized();
    // The rest depends on the platform really minimising the window, so the test stops here if it
    // did not.
    ASSERT_TRUE(w().isMinimized());
    handle("MESSAGE", "while away");
    EXPECT_TRUE(w().tmrIconFlash.Enabled());
    // The tip is a fixed field of 64 characters: 10 for the text, one null that ends it, and 53
    // blanks as filler.
    EXPECT_EQ(G.TrayIconData.szTip.size(), 64);
    EXPECT_EQ(G.TrayIconData.szTip.left(11), QStringLiteral("while away") + QChar(0));
    EXPECT_EQ(G.TrayIconData.szTip.mid(11).trimmed(), QString());

    G.ServerPopup = true;
    handle("MESSAGE", "pops up");
    EXPECT_FALSE(w().isMinimized());
}

// ---- Login accepted ----

TEST_F(ServerCommandsTest, ConnectMakesTheClientConnectedAndSendsInfo)
{
    G.RealName = QStringLiteral("Jane");
    G.LocalHost = QStringLiteral("box");
    G.StartChannel = QStringLiteral("Public");
    G.StartChannelLogin = QStringLiteral("Public          ");
    G.ServerIPCount = 1;
    G.ServerIP[0] = QStringLiteral("10.0.0.1");
    G.ConnectDialogCount = 3;
    attempt();
    // A bold text is put up first, so that the checks below prove that acceptance clears the text
    // and also takes the bold off.
    w().Show_Status_Message(QStringLiteral("something bold"), true, 0);
    peer.sendFrame("SERVER", "CONNECT", "");
    // The data is a row of fixed-width fields: the real name filled to 20, 50 blanks for the
    // details left unset here, and the host name filled to 20, 90 bytes in all.
    EXPECT_TRUE(peer.expectFrame(
        "INFO", "me", "Jane" + QByteArray(16, ' ') + QByteArray(50, ' ') + "box" + QByteArray(17, ' ')));
    // The reply can reach the peer before the handler has finished, so pending events run before
    // the window is inspected.
    Pump::events();
    EXPECT_TRUE(G.IsConnected);
    EXPECT_EQ(G.CurrentChannel, QStringLiteral("Public"));
    EXPECT_EQ(G.ConnectDialogCount, 0);
    EXPECT_EQ(w().panelText(1), QStringLiteral("Connected"));
    EXPECT_EQ(w().windowTitle(), QStringLiteral("Zolvane Trevik Chat Client"));
    EXPECT_TRUE(w().lblMessage->text().isEmpty());
    EXPECT_FALSE(w().lblMessage->font().bold());
    EXPECT_TRUE(w().tmrPing.Enabled());
    EXPECT_EQ(w().mnuConnect->text(), QStringLiteral("Update User Info"));
    EXPECT_EQ(w().Toolbar1ButtonToolTip(1), QStringLiteral("Update User Info"));
    EXPECT_EQ(w().Toolbar1ButtonToolTip(10), QStringLiteral("Home Channel (Public)"));
    for (QAction* a :
         {w().mnuDisconnect, w().mnuJoin, w().mnuFreeze, w().mnuShowAlerts, w().Toolbar1Button(2)})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(w().mnuBuddyList->menuAction()->isEnabled());
    EXPECT_NE(w().cursor().shape(), Qt::BusyCursor);
    // The server just used was not in the list, so the count rises from 1 to 2 and the address is
    // stored at the new count.
    EXPECT_EQ(G.ServerIPCount, 2);
    EXPECT_EQ(G.ServerIP[2], QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(peer.expectNothingYet()); // no rejoins without RememberChannels
}

TEST_F(ServerCommandsTest, ServerListTakesANewAddressOnlyWhileThereIsRoom)
{
    attempt();
    struct Case
    {
        int count;
        bool listed;
        int countAfter;
        bool stored;
    } cases[] = {{0, true, 0, false}, {5, false, 6, true}, {99, false, 100, false}, {100, false, 100, false}};
    for (const Case& c : cases) {
        G.ServerIP = {};
        G.ServerIPCount = int16_t(c.count);
        if (c.listed) G.ServerIP[0] = G.LastServer;
        handle("CONNECT", "");
        EXPECT_EQ(G.ServerIPCount, c.countAfter) << c.count;
        if (c.stored) {
            EXPECT_EQ(G.ServerIP[c.countAfter], G.LastServer) << c.count;
        }
        EXPECT_EQ(G.ServerIP[99].isEmpty(), true) << c.count;
    }
}

TEST_F(ServerCommandsTest, RememberedChannelsAreRejoinedEachFromItsTab)
{
    G.RememberChannels = true;
    G.FourthChannel = QStringLiteral("Lobby");
    G.FourthChannelPw = QStringLiteral("pw");
    attempt();
    // Zero is no tab, so it also tells that the second wait has not begun. The outer hook replaces
    // itself with the inner one, which records the tab selected during the rejoin.
    int tabDuringRejoinWait = 0;
    // The first wait follows the acceptance; the second one the rejoin request.
    WaitHook::setOnWaitBegun(
        [&] { WaitHook::setOnWaitBegun([&] { tabDuringRejoinWait = w().selectedTab(); }); });
    peer.sendFrame("SERVER", "CONNECT", "");
    const auto info = peer.receiveFrame();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->type, QByteArray("INFO"));
    EXPECT_TRUE(peer.expectFrame("CREATE4", "me", cell("Lobby") + "pw"));
    // The client selects tab 4 to rejoin and goes back to tab 1 afterwards, so the return has to
    // be awaited as well as the wait itself.
    ASSERT_TRUE(Pump::waitFor([&] { return tabDuringRejoinWait != 0 && w().selectedTab() == 1; }));
    EXPECT_EQ(tabDuringRejoinWait, 4);
    EXPECT_TRUE(peer.expectNothingYet());
}

// ---- Refusals and ends ----

TEST_F(ServerCommandsTest, RefusalsAndEndsShowTheirBoxAndLeaveTheConnectedState)
{
    struct Case
    {
        QString sub, data, title, text;
        int icon;
        bool listsEmptied, socketClosed, replyTimerStopped;
    } cases[] = {
        {"VERSION", "Please get version 5.02", "Incorrect client version", "Please get version 5.02",
         Mb::Critical, false, false, true},
        {"FULL", "", "Server Full", "Sorry, the Chat Server is currently full.  Please try again shortly.   ",
         Mb::Exclamation, true, false, false},
        {"KICKED", "", "Booted!", "You were kicked off of the server   ", Mb::Exclamation, true, false,
         false},
        {"DOWN", "", "Lost Connection", "The Trevik Chat Server has been taken down", Mb::Exclamation, true,
         true, false},
    };
    for (const Case& c : cases) {
        // Each case ends the connected state, so the next one needs a new connection. One user per
        // tab and a running reply timer then give the case something to clear or to leave.
        connectToPeer();
        for (int t = 1; t <= 6; ++t)
            w().lstUsers[t]->addItem(QStringLiteral("Bob"));
        w().tmrUDP.setEnabled(true);
        bool stillConnectedDuringBox = false;
        // The callback runs while the box is open and samples the state at that moment, which a
        // check after handle returns could not tell apart.
        script().expectMsgBox(c.text).title(c.title).during([&] { stillConnectedDuringBox = G.IsConnected; });
        handle(c.sub, c.data);
        const std::string what = c.sub.toStdString();
        ASSERT_FALSE(script().records().empty());
        EXPECT_EQ(script().last()->icon, c.icon) << what;
        EXPECT_FALSE(G.IsConnected) << what;
        EXPECT_EQ(stillConnectedDuringBox, c.sub != "DOWN") << what; // "DOWN" leaves the state first
        EXPECT_EQ(w().windowTitle(), QStringLiteral("Zolvane Trevik Chat Client - NOT CONNECTED")) << what;
        for (int t = 1; t <= 6; ++t)
            EXPECT_EQ(w().lstUsers[t]->count(), c.listsEmptied ? 0 : 1) << what << " tab " << t;
        EXPECT_EQ(link().udpClient.isBound(), !c.socketClosed) << what;
        EXPECT_EQ(w().tmrUDP.Enabled(), !c.replyTimerStopped) << what;
        if (c.sub == "DOWN") {
            EXPECT_EQ(w().lblMessage->text(), QStringLiteral("Server went down"));
            EXPECT_EQ(w().tmrClearMessage.Interval(), 10000);
        }
        // Dropping the records keeps the next case's look at the last box from finding this one.
        script().reset();
    }
}

TEST_F(ServerCommandsTest, DuplicateUserOpensTheConnectDialogAgain)
{
    attempt();
    script().expectMsgBox("That nickname is in use, please choose another one.  ").title("Duplicate User");
    // The dialog comes after the box is answered. No script drives it, so it closes as cancelled,
    // and no new login may reach the server.
    script().expectModal("frmConnect");
    handle("DUPUSER", "");
    EXPECT_EQ(script().records()[0].icon, Mb::Exclamation);
    EXPECT_FALSE(w().tmrUDP.Enabled());
    EXPECT_NE(w().cursor().shape(), Qt::BusyCursor);
    // The socket stays bound although the login was refused, and the reply timer is stopped
    // because the answer has come.
    EXPECT_TRUE(link().udpClient.isBound());
    EXPECT_TRUE(peer.expectNothingYet()); // the dialog was cancelled
}

// ---- The user's details ----

TEST_F(ServerCommandsTest, NameSetsTheNicknameAndItsBase)
{
    struct Case
    {
        QString data, nick, base;
    } cases[] = {
        {"Bob", "Bob", "Bob"},
        {"abc@home", "abc@home", "abc"},
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
        {"@lead", "@lead", "before"}, // a leading "@" leaves the base alone
    };
    for (const Case& c : cases) {
        // A marker value is set before each row, so the last one can show that the base was left
        // untouched and not emptied.
        G.NickNameBase = QStringLiteral("before");
        handle("NAME", c.data);
        EXPECT_EQ(G.NickName, c.nick) << c.data.toStdString();
        EXPECT_EQ(G.NickNameBase, c.base) << c.data.toStdString();
    }
}

TEST_F(ServerCommandsTest, ZapSetsOneDetailAndAlwaysSendsInfo)
{
    attempt();
    struct Case
    {
        QString data;
        std::function<bool()> holds;
    } cases[] = {
        {"realname Jane Smith", [] { return G.RealName == "Jane Smith"; }},
        {"StartChannel   Lobby  ", [] { return G.StartChannel == "Lobby"; }},
        {" PHONE1 lead", [] { return G.Phone1.isEmpty(); }}, // a leading blank leaves no key
        {"PHONE1 555 1234", [] { return G.Phone1 == "555 1234"; }},
        {"PHONE2 x", [] { return G.Phone2 == "x"; }},
        {"PINGSERVER false", [] { return !G.PingServer; }},
        {"PINGSERVER 2", [] { return G.PingServer; }},
        {"PINGSERVER 0", [] { return !G.PingServer; }},
        {"PINGSERVER maybe", [] { return !G.PingServer; }}, // not a Boolean: unchanged
        {"PINGINTERVAL 5000", [] { return G.PingInterval == 5000; }},
        {"PINGINTERVAL 12.5", [] { return G.PingInterval == 12; }},
        {"PINGINTERVAL 13.5", [] { return G.PingInterval == 14; }},
        {"PINGINTERVAL 700ms", [] { return G.PingInterval == 700; }},
        {"PINGINTERVAL none", [] { return G.PingInterval == 0; }},
        {"PINGINTERVAL 99999999999", [] { return G.PingInterval == 0; }}, // past 32 bits: unchanged
        {"REALNAME", [] { return G.RealName == "Jane Smith"; }},          // no blank: nothing
        {"COLOUR red", [] { return G.RealName == "Jane Smith"; }},
    };
    for (const Case& c : cases) {
        handle("ZAP", c.data);
        EXPECT_TRUE(c.holds()) << c.data.toStdString();
        // INFO is awaited for every row, also for unknown keys and refused values. Its first 20
        // bytes are the real name, filled or cut to fit.
        const auto info = peer.receiveFrame();
        ASSERT_TRUE(info) << c.data.toStdString();
        EXPECT_EQ(info->type, QByteArray("INFO"));
        EXPECT_EQ(info->data.left(20), DatagramFrame::fitted(G.RealName.toLatin1(), 20));
    }
    EXPECT_EQ(w().tmrPing.Interval(), 17000); // taken only when the options are applied
}

TEST_F(ServerCommandsTest, ResetKeepsTheSocketAndWhatIsQueuedOnIt)
{
    connectToPeer();
    // The port is remembered because closing and binding again could give another one, and would
    // lose the datagram still waiting in the queue.
    const int port = link().udpClient.localPort();
    link().openPluginReplies();
    UdpPeer plugin;
    // Both arrive before either is handled: the second waits in the socket's queue.
    plugin.sendTo(quint16(G.LocalPortInUse), build("SERVER", "RESET", ""));
    peer.sendFrame("SERVER", "MESSAGE", "after the reset");
    ASSERT_TRUE(Pump::waitFor([&] { return paneText(1).contains(QStringLiteral("after the reset")); }));
    EXPECT_EQ(link().udpClient.localPort(), port);
    // The client must still send to the server after the reset, although the reset itself came
    // from the plugin's socket; the plugin must receive nothing.
    w().Send_UDP_Message("PING", "me", " ");
    EXPECT_TRUE(peer.expectFrame("PING", "me", " "));
    EXPECT_TRUE(plugin.expectNothingYet());
}
