// Channels against ztchat-server: its channel answers seen by scripted peers, and the
// whole flow of a new user in the client, from the connect dialog to the topic.

#include "connection/DatagramFrame.h"
#include "dialogs/frmChannels.h"
#include "dialogs/frmConnect.h"
#include "dialogs/frmCreateChannel.h"
#include "dialogs/frmTopic.h"
#include "platform/LocalAddresses.h"
#include "settings/Globals.h"
#include "settings/SettingsFile.h"
#include "support/FreePorts.h"
#include "support/TestServer.h"
#include "support/UdpPeer.h"
#include "window/MainWindowTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

using DatagramFrame::build;

// Names travel in cells of 16 characters, filled up with blanks: "Public" is followed by ten of
// them. Whatever comes after a name, such as a password, starts at a fixed place.
QByteArray cell(const QByteArray& s)
{
    return DatagramFrame::nameCell(s);
}
// Frames from the server carry SERVER in the type field and the kind of answer in the name field,
// where a client's frame has its nickname.
QByteArray serverFrame(const QByteArray& sub, const QByteArray& data = "")
{
    return build("SERVER", sub, data);
}

// The login data is 40 bytes of fixed columns: 4 for "5.01", 15 for the address, 5 for the port
// and 16 for the channel that the user enters.
QByteArray connectRecord(const QByteArray& channel = "Public")
{
    return QByteArray("5.01") + DatagramFrame::fitted(QByteArray("127.0.0.1"), 15) +
           DatagramFrame::fitted(QByteArray("3201"), 5) + cell(channel);
}

// Takes what comes to p until `wanted` arrives; fails when it never does.
::testing::AssertionResult awaitFrame(UdpPeer& p, const QByteArray& wanted)
{
    // Frames that do not match are dropped on the way, so a later check cannot find them any more.
    // The loop ends in failure as soon as receive() comes back with nothing.
    while (const auto r = p.receive())
        if (r->bytes == wanted) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "never got " << printableDatagram(wanted).toStdString();
}

// ---- The server's channel answers ----

class ChannelAnswersTest : public ::testing::Test
{
protected:
    // The server starts first because the peers need its port. Alice is already in when Bob logs
    // in, so she is caught up once more at the end and each test starts with nothing waiting for
    // her.
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        for (UdpPeer* p : {&alice, &bob}) {
            ASSERT_TRUE(p->bound());
            p->setTarget(server.port());
        }
        login(alice, "Alice");
        login(bob, "Bob");
        catchUp(alice);
    }

    void login(UdpPeer& p, const QByteArray& nick)
    {
        p.sendFrame("CONNECT", nick, connectRecord());
        ASSERT_TRUE(p.expect(serverFrame("CONNECT")));
        catchUp(p);
    }
    // Everything on its way to p is taken, up to the answer to a "PONG".
    void catchUp(UdpPeer& p)
    {
        // The PING serves as a marker: what the server sent to p before it is taken and dropped.
        // It also shows that the server has dealt with p's earlier requests, so another peer can
        // now ask about their effect.
        p.sendFrame("PONG", "x", " ");
        ASSERT_TRUE(awaitFrame(p, serverFrame("PING")));
    }
    void join(UdpPeer& p, const QByteArray& nick, const QByteArray& type, const QByteArray& channel,
              const QByteArray& password)
    {
        // The password follows the 16-character cell directly. "NONE" stands for no password: a
        // channel made with it is listed with N in the password field.
        p.sendFrame(type, nick, cell(channel) + password);
        ASSERT_TRUE(awaitFrame(p, serverFrame("CHANNEL", channel)));
        catchUp(p);
    }

    TestServer server;
    UdpPeer alice, bob;
};

TEST_F(ChannelAnswersTest, ListGivesNamePasswordLockAndTopicOfEveryChannel)
{
    join(alice, "Alice", "CREATE2", "Secret", "pw1");
    // The first bar ends the channel name, which is matched without regard to case. Bars also
    // separate the fields of the LIST answer, so the one inside the topic comes back as a blank:
    // "Plans | more" turns into "Plans   more", with three blanks.
    alice.sendFrame("SETTOPIC", "Alice", "SECRET|Plans | more");
    catchUp(alice);
    bob.sendFrame("LIST", "Bob", " ");
    EXPECT_TRUE(bob.expect(serverFrame("LIST", "Public|N|N||Secret|Y|N|Plans   more|")));
}

TEST_F(ChannelAnswersTest, TopicIsReadByAnyoneAndSetOnlyByAMember)
{
    join(alice, "Alice", "CREATE3", "Lobby", "NONE");
    // Of the 90 characters the server keeps 80, both in the announcement and in the stored topic.
    // The announcement spells the channel as it was created, Lobby, and not as the request did.
    alice.sendFrame("SETTOPIC", "Alice", "LOBBY|" + QByteArray(90, 't'));
    EXPECT_TRUE(alice.expect(serverFrame("MESSAGE", "Alice set the topic of Lobby: " + QByteArray(80, 't'))));
    bob.sendFrame("GETTOPIC", "Bob", "lobby");
    EXPECT_TRUE(bob.expect(serverFrame("TOPIC", QByteArray(80, 't'))));

    bob.sendFrame("SETTOPIC", "Bob", "LOBBY|mine now");
    EXPECT_TRUE(bob.expect(serverFrame("MESSAGE", "You are not in that channel.")));
    // "(none)" is the caption of a tab without a channel. Asking for its topic brings an empty
    // TOPIC answer and no error message.
    bob.sendFrame("GETTOPIC", "Bob", "(none)");
    EXPECT_TRUE(bob.expect(serverFrame("TOPIC")));
}

TEST_F(ChannelAnswersTest, BoardHoldsEachMembersEntryAndBoardTellsTheChannel)
{
    // An entry is a time, two blanks and the text. The announcement leaves the time out, while the
    // board that GETBOARD returns keeps the whole entry.
    alice.sendFrame("BOARD", "Alice", "10:00 am  back soon");
    EXPECT_TRUE(alice.expect(serverFrame("MESSAGE", "Alice has a new message: back soon")));
    EXPECT_TRUE(bob.expect(serverFrame("MESSAGE", "Alice has a new message: back soon")));
    bob.sendFrame("SILENTBOARD", "Bob", "11:00 am  out");
    catchUp(bob);
    bob.sendFrame("GETBOARD", "Bob", "Public");
    EXPECT_TRUE(bob.expect(serverFrame("MSGBOARD", cell("Alice") + "10:00 am  back soon\r\n" + cell("Bob") +
                                                       "11:00 am  out\r\n")));
    catchUp(alice); // the silent one told nobody
}

// Members who share three channels hear of a new message once; a cleared or blank board is
// news to no one.
TEST_F(ChannelAnswersTest, ANewBoardIsAnnouncedOnceToEachUserAndAnEmptyOneNotAtAll)
{
    for (const auto& [type, channel] : {std::pair{"CREATE2", "Room"}, std::pair{"CREATE3", "Den"}}) {
        join(alice, "Alice", type, channel, "NONE");
        join(bob, "Bob", type, channel, "NONE");
    }
    // Bob's joins came after Alice's own, so news of them may still be waiting for her. It has to
    // be gone before the strict checks below.
    catchUp(alice);
    // Unlike catchUp(), which skips other frames through awaitFrame(), this puts the PING to
    // expect(), so that a second copy of an announcement does not pass unnoticed.
    const auto settled = [](UdpPeer& p) {
        p.sendFrame("PONG", "x", " ");
        return p.expect(serverFrame("PING"));
    };

    alice.sendFrame("BOARD", "Alice", "10:00 am  back soon");
    for (UdpPeer* p : {&alice, &bob}) {
        EXPECT_TRUE(p->expect(serverFrame("MESSAGE", "Alice has a new message: back soon")));
        EXPECT_TRUE(settled(*p));
    }
    // The three forms of an empty entry: nothing after the two blanks, only blanks, and a time
    // with nothing behind it. Alice is settled first, so the server has handled her entry by the
    // time Bob asks for his PING.
    for (const QByteArray& board : {QByteArray("10:05 am  "), QByteArray("10:06 am     "), QByteArray("10:07")}) {
        alice.sendFrame("BOARD", "Alice", board);
        EXPECT_TRUE(settled(alice)) << board.constData();
        EXPECT_TRUE(settled(bob)) << board.constData();
    }
}

TEST_F(ChannelAnswersTest, LockedChannelRefusesNewcomersAndEveryMemberHearsTheState)
{
    join(alice, "Alice", "CREATE2", "Den", "NONE");
    // Bob is not in Den and is refused; Alice, who made the channel, may lock it, and the answer
    // gives its name as created although she wrote "den".
    bob.sendFrame("LOCK", "Bob", "Den");
    EXPECT_TRUE(bob.expect(serverFrame("MESSAGE", "You cannot lock that channel.")));
    alice.sendFrame("LOCK", "Alice", "den");
    EXPECT_TRUE(alice.expect(serverFrame("LOCKED", "Den")));
    bob.sendFrame("LIST", "Bob", " ");
    EXPECT_TRUE(bob.expect(serverFrame("LIST", "Den|N|Y||Public|N|N||")));
    // A refused join brings two answers in this order: the message with the reason, then an empty
    // PASSWORD frame.
    bob.sendFrame("CREATE", "Bob", cell("Den") + "NONE");
    EXPECT_TRUE(bob.expect(serverFrame("MESSAGE", "Channel Den is locked.")));
    EXPECT_TRUE(bob.expect(serverFrame("PASSWORD")));

    alice.sendFrame("UNLOCK", "Alice", "Den");
    EXPECT_TRUE(alice.expect(serverFrame("UNLOCKED", "Den")));
    bob.sendFrame("CREATE4", "Bob", cell("Den") + "NONE");
    EXPECT_TRUE(awaitFrame(bob, serverFrame("CHANNEL", "Den")));

    // The lobby cannot be locked.
    catchUp(alice);
    alice.sendFrame("LOCK", "Alice", "Public");
    EXPECT_TRUE(alice.expect(serverFrame("MESSAGE", "You cannot lock that channel.")));
}

TEST_F(ChannelAnswersTest, RefreshRowsCarryTheInfoRecord)
{
    // The record is 90 bytes long: 20 for the real name, 15 for the phone number and 55 more,
    // blank here. The REFRESH rows give the first two without their padding, and leave them empty
    // for Bob, who sent no record.
    alice.sendFrame("INFO", "Alice",
                    DatagramFrame::fitted(QByteArray("Alice Smith"), 20) +
                        DatagramFrame::fitted(QByteArray("555-1234"), 15) + QByteArray(55, ' '));
    catchUp(alice);
    bob.sendFrame("REFRESH", "Bob", "Public          ");
    EXPECT_TRUE(bob.expect(serverFrame("REFRESH", "Alice|Alice Smith|555-1234|NNN|Bob|||NNN|")));
}

// ---- A new user's whole flow in the client ----

class ChannelFlowTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        ASSERT_TRUE(owner.bound());
        owner.setTarget(server.port());
        LocalAddresses::Info machine;
        machine.hostName = QStringLiteral("flowbox");
        machine.addresses = {QStringLiteral("127.0.0.1")};
        LocalAddresses::setForTest(machine);
    }
    // These settings are global and outlive the fixture, so they are reset for the next test,
    // after the base class has finished its own teardown.
    void TearDown() override
    {
        MainWindowTest::TearDown();
        Capture_Window_Places = nullptr;
        LocalAddresses::setForTest(std::nullopt);
    }

    // The server printed the datagram line of this request from the client.
    // (The log masks channel passwords: `length` gives the true length then.)
    ::testing::AssertionResult serverSaw(const QString& type, const QString& data, int length = -1)
    {
        // Builds the log line column by column. A LIST request with a single blank as data gives
        // "LIST", filled up to 12 characters, then "Walker" filled up to 16, then 0001 and the
        // blank, with bars between them.
        if (length < 0) length = int(data.size());
        const QString line = type.leftJustified(12) + QLatin1Char('|') +
                             QStringLiteral("Walker").leftJustified(16) + QLatin1Char('|') +
                             QStringLiteral("%1").arg(length, 4, 10, QLatin1Char('0')) + QLatin1Char('|') +
                             data;
        if (server.waitForOutput(line)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the server never saw " << line.toStdString() << "\n"
                                             << server.output().toStdString();
    }

    // Makes the dialog the active window, because Qt gives a widget the keyboard focus only inside
    // an active window.
    template <class F> static F& as(QWidget* w)
    {
        auto* f = qobject_cast<F*>(w);
        EXPECT_NE(f, nullptr);
        QApplication::setActiveWindow(f);
        return *f;
    }

    static QStringList rows(const QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }

    // Compares only the start of a row, since the name is its first column. The -1 for no match
    // also serves callers that wait for a row to appear.
    static int rowOf(const QListWidget* list, const QString& start)
    {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().startsWith(start)) return i;
        return -1;
    }

    // The List Channels command; `action` runs in the list that the answer opens.
    void listChannels(frmClient& w, std::function<void(frmChannels&)> action)
    {
        bool done = false;
        // The expectation is set before the request goes out, because the dialog opens from within
        // the event loop when the answer arrives. `done` turns true only after the whole action
        // has run, so the wait below covers the dialogs that the action opens as well.
        script().expectModal(QStringLiteral("frmChannels"), [&](QWidget* d) {
            action(as<frmChannels>(d));
            done = true;
        });
        w.Send_UDP_Message(QStringLiteral("LIST"), G.NickName, QStringLiteral(" "));
        w.Set_Mouse_Pointer(13);
        ASSERT_TRUE(Pump::waitFor([&] { return done; }, 5000)) << "no channel list";
        EXPECT_TRUE(serverSaw(QStringLiteral("LIST"), QStringLiteral(" ")));
        Pump::events();
    }

    // Picks the channel in the list and joins it with the password typed in the prompt.
    void joinFromList(frmChannels& d, const QString& channel, const QString& password)
    {
        const int row = rowOf(d.lstChannels, channel);
        ASSERT_GE(row, 0);
        // Set before the double click, which is what brings up the prompt. The password is
        // captured by value because the prompt may be served after this function's caller has
        // moved on.
        script().expectModal(QStringLiteral("frmCreateChannel"), [password](QWidget* p) {
            auto& prompt = as<frmCreateChannel>(p);
            prompt.txtPassword->setFocus();
            QTest::keyClicks(prompt.txtPassword, password);
            QTest::keyClick(prompt.txtPassword, Qt::Key_Return);
        });
        // A user's double click: a click, then the second press.
        const QPoint at = d.lstChannels->visualItemRect(d.lstChannels->item(row)).center();
        QTest::mouseClick(d.lstChannels->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(d.lstChannels->viewport(), Qt::LeftButton, {}, at);
    }

    TestServer server;
    UdpPeer owner;
};

TEST_F(ChannelFlowTest, NewUserConnectsListsJoinsWithPasswordAndSetsTheTopic)
{
    // Another user holds "Secret" with a password and a topic.
    owner.sendFrame("CONNECT", "Owner", connectRecord());
    ASSERT_TRUE(owner.expect(serverFrame("CONNECT")));
    owner.sendFrame("CREATE2", "Owner", cell("Secret") + "pw1");
    ASSERT_TRUE(awaitFrame(owner, serverFrame("CHANNEL", "Secret")));
    owner.sendFrame("SETTOPIC", "Owner", "SECRET|Secret plans");
    ASSERT_TRUE(awaitFrame(owner, serverFrame("MESSAGE", "Owner set the topic of Secret: Secret plans")));

    // The ini file has to be complete before load() reads it. The server's port is known only now,
    // and the client gets a free port of its own.
    writeIni({QStringLiteral("LastServer=127.0.0.1"), QStringLiteral("ServerPort=%1").arg(server.port()),
              QStringLiteral("LocalPort=%1").arg(freeUdpPort(10))});
    frmClient& w = load();

    // 1. Connect from the dialog as a new user.
    script().expectModal(QStringLiteral("frmConnect"), [](QWidget* d) {
        auto& dlg = as<frmConnect>(d);
        dlg.txtNickName->setFocus();
        QTest::keyClicks(dlg.txtNickName, QStringLiteral("walker"));
        dlg.txtRealName->setFocus();
        QTest::keyClicks(dlg.txtRealName, QStringLiteral("Walker Smith"));
        QTest::mouseClick(dlg.cmdConnect, Qt::LeftButton);
    });
    w.Show_Connect_Dialog();
    // Being connected is not enough: the steps that follow need the client to be in its channel,
    // which the caption of tab 1 shows.
    ASSERT_TRUE(
        Pump::waitFor([&] { return G.IsConnected && w.tabCaption(1) == QLatin1String("Public"); }, 5000));
    // Typed as "walker" and turned into "Walker"; serverSaw() and the user lists below rely on
    // this spelling.
    EXPECT_EQ(G.NickName, QStringLiteral("Walker"));
    EXPECT_TRUE(server.waitForOutput(QStringLiteral("is Walker")));
    EXPECT_TRUE(server.waitForOutput(QStringLiteral("INFO        |Walker          |0090|Walker Smith")));

    // 2. The channel list, its users filled by the answers that come while it is open.
    w.selectTab(2);
    listChannels(w, [&](frmChannels& d) {
        EXPECT_EQ(rows(d.lstChannels),
                  QStringList({"Public            No   No   ", "Secret            Yes  No   Secret plans"}));
        // The list asks for the users of its first channel by itself, without a click.
        EXPECT_TRUE(serverSaw(QStringLiteral("REFRESH"), QStringLiteral("Public          ")));
        ASSERT_TRUE(Pump::waitFor([&] { return rowOf(d.lstUsers, QStringLiteral("Walker")) >= 0; }, 5000));
        EXPECT_TRUE(d.lstUsers->item(rowOf(d.lstUsers, QStringLiteral("Walker")))
                        ->text()
                        .startsWith(QStringLiteral("Walker            Walker Smith          ")));

        QTest::mouseClick(d.lstChannels->viewport(), Qt::LeftButton, {},
                          d.lstChannels->visualItemRect(d.lstChannels->item(1)).center());
        EXPECT_TRUE(serverSaw(QStringLiteral("REFRESH"), QStringLiteral("Secret          ")));
        // Public has two users, Owner and Walker, while Secret has only Owner. A count of one
        // therefore shows that the answer for Secret replaced the earlier rows and was not added
        // to them.
        ASSERT_TRUE(Pump::waitFor([&] { return d.lstUsers->count() == 1; }, 5000));
        EXPECT_TRUE(d.lstUsers->item(0)->text().startsWith(QStringLiteral("Owner ")));

        // 3. A wrong password is refused.
        joinFromList(d, QStringLiteral("Secret"), QStringLiteral("bad"));
        // The box is announced here, while the list's action is still running, so that it is
        // expected before the server's refusal is handled. The list itself is already hidden, as
        // the next check shows.
        script().expectMsgBox(QStringLiteral("Incorrect password for channel  ")).title("Wrong Password");
        EXPECT_FALSE(d.isVisible());
    });
    // The length is 19, 16 for the cell and 3 for "bad", although the log shows eight asterisks
    // whatever the password's length.
    EXPECT_TRUE(serverSaw(QStringLiteral("CREATE2"), QStringLiteral("Secret          ********"), 19));
    ASSERT_TRUE(Pump::waitFor([&] { return !script().pendingExpectations(); }, 5000))
        << "no Wrong Password box";
    Pump::events();
    EXPECT_EQ(w.tabCaption(2), QStringLiteral("(none)"));
    EXPECT_EQ(G.SecondaryChannel, QStringLiteral("Secret")); // remembered when asked for

    // 4. The right one joins tab 2.
    listChannels(w,
                 [&](frmChannels& d) { joinFromList(d, QStringLiteral("Secret"), QStringLiteral("pw1")); });
    ASSERT_TRUE(Pump::waitFor([&] { return w.tabCaption(2) == QLatin1String("Secret"); }, 5000));
    EXPECT_EQ(G.SecondaryChannelPw, QStringLiteral("pw1"));
    // The owner is told of the newcomer by a REFRESH2 frame, with the channel in the name field
    // and one 16-character cell for each member as data.
    EXPECT_TRUE(awaitFrame(owner, build("REFRESH2", cell("Secret"), cell("Owner") + cell("Walker"))));

    // 5. Read the topic and set a new one; reading it again shows the new one.
    bool topicShown = false;
    script().expectModal(QStringLiteral("frmTopic"), [&](QWidget* t) {
        auto& topic = as<frmTopic>(t);
        EXPECT_EQ(topic.txtTopic->text(), QStringLiteral("Secret plans"));
        // Typed without clearing the field first. The request checked below holds only "New
        // plans", so the typing must replace the old topic and not add to it.
        QTest::keyClicks(topic.txtTopic, QStringLiteral("New plans"));
        QTest::mouseClick(topic.cmdSet, Qt::LeftButton);
        topicShown = true;
    });
    w.Send_UDP_Message(QStringLiteral("GETTOPIC"), G.NickName, w.tabCaption(2));
    ASSERT_TRUE(Pump::waitFor([&] { return topicShown; }, 5000));
    EXPECT_TRUE(serverSaw(QStringLiteral("GETTOPIC"), QStringLiteral("Secret")));
    // The client sends the channel name in capitals, and the server still finds Secret and
    // announces it in its own spelling.
    EXPECT_TRUE(serverSaw(QStringLiteral("SETTOPIC"), QStringLiteral("SECRET|New plans")));
    EXPECT_TRUE(awaitFrame(owner, serverFrame("MESSAGE", "Walker set the topic of Secret: New plans")));

    // Reset, or the second wait would end at once on the value left by the first dialog.
    topicShown = false;
    script().expectModal(QStringLiteral("frmTopic"), [&](QWidget* t) {
        EXPECT_EQ(as<frmTopic>(t).txtTopic->text(), QStringLiteral("New plans"));
        QTest::mouseClick(as<frmTopic>(t).cmdCancel, Qt::LeftButton);
        topicShown = true;
    });
    w.Send_UDP_Message(QStringLiteral("GETTOPIC"), G.NickName, w.tabCaption(2));
    ASSERT_TRUE(Pump::waitFor([&] { return topicShown; }, 5000));
    Pump::events();
}

} // namespace
