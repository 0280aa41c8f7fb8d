// The server link with real datagrams on 127.0.0.1: frames on the wire, the traffic log, the
// sender check, dispatch, the freeze buffer, the port moves, the keep-alive and the reply time-out.

#include "connection/ConnectionTestSupport.h"
#include "dialogs/frmConnect.h"
#include "platform/NameLookup.h"
#include "platform/Prompts.h"
#include "platform/RichTextBox.h"
#include "support/TestResolver.h"

#include <QLabel>
#include <QMenu>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <QUdpSocket>
#include <array>
#include <functional>

namespace {

using DatagramFrame::build;

// A user list's data is a run of such cells, 16 bytes for each name, so two names make a length of
// 32.
QByteArray cell(const QByteArray& s)
{
    return DatagramFrame::nameCell(s);
}

// A UDP socket holding a port on every address, as another program would.
std::unique_ptr<QUdpSocket> holdPort(int port)
{
    auto s = std::make_unique<QUdpSocket>();
    // DontShareAddress is what makes a later bind on the same port fail. A null result means that
    // somebody else already has the port, so callers assert on it or try again.
    if (!s->bind(QHostAddress::AnyIPv4, quint16(port), QAbstractSocket::DontShareAddress)) return nullptr;
    return s;
}

// The status line shows its emphasis through the label's font, so that is where bold is read back.
bool statusBold(frmClient& w)
{
    return w.lblMessage->font().bold();
}

} // namespace

// ---- Sending ----

TEST_F(ConnectionTest, FramesLeaveAsTheFrameLayoutSays)
{
    attempt();
    const QByteArray nine999(9999, 'x');
    // A frame is the type padded to 12, the name cut or padded to 16, a four-digit length and the
    // data. "CHAT" and "CREATE" get the tab's digit, except from tab 1; the match is exact, so
    // "Chat" and "CHATTER" stay bare. Four digits cannot say more than 9999, so 10000 characters
    // lose one. The accented letter is a single Latin-1 byte, which makes its length 4.
    struct Case
    {
        int tab;
        QString type, name, data;
        QByteArray wire;
    } cases[] = {
        {1, "CHAT", "me", "00000000hi", "CHAT        me              001000000000hi"},
        {4, "CHAT", "me", "00000000hi", "CHAT4       me              001000000000hi"},
        {4, "Chat", "me", "x", "Chat        me              0001x"},
        {3, "CREATE", "me", "Lobby", "CREATE3     me              0005Lobby"},
        {6, "CHATTER", "me", "", "CHATTER     me              0000"},
        {1, "BROADCHANNEL", "me", "hi", "BROADCHANNELme              0002hi"},
        {1, "PING", "SixteenCharsName", " ", "PING        SixteenCharsName0001 "},
        {1, "PING", "AnEvenLongerNickname", " ", "PING        AnEvenLongerNick0001 "},
        {1, "LOGOFF", "me", "", "LOGOFF      me              0000"},
        {1, "CHAT", "me", QString(10000, 'x'), "CHAT        me              9999" + nine999},
        {1, "CHAT", "me", QString::fromUtf8("caf\u00e9"), "CHAT        me              0004caf\xe9"},
    };
    for (const Case& c : cases) {
        // The selected tab decides the digit at the moment of the send, so it has to be chosen
        // first.
        w().selectTab(c.tab);
        w().Send_UDP_Message(c.type, c.name, c.data);
        EXPECT_TRUE(peer.expect(c.wire)) << c.type.toStdString() << " from tab " << c.tab;
    }
    EXPECT_EQ(QByteArray("LOGOFF      me              0000").size(), 32);
}

TEST_F(ConnectionTest, TrafficLogMasksChannelPasswordsButTheDatagramCarriesThem)
{
    G.UseLog = true;
    G.StartChannelLogin = QStringLiteral("Lobby           secret");
    attempt(); // "CONNECT" with the password at the end of its record
    // Drops the connect request's own entry, so the log can be compared as a whole below.
    G.DebugLog.clear();
    w().selectTab(5);
    w().Send_UDP_Message("CREATE", "me", "Lobby           secret");
    // On the wire the password is complete and the length is 16 + 6 = 22.
    EXPECT_TRUE(peer.expect("CREATE5     me              0022Lobby           secret"));
    w().selectTab(1);
    w().Send_UDP_Message("CHAT", "me", "00000000secret");
    EXPECT_TRUE(peer.expect("CHAT        me              001400000000secret"));
    // The logged copy keeps the length 0022 beside the eight-character mask. The chat line holds
    // the same word and stays readable, because its type is not one that carries a password.
    EXPECT_EQ(G.DebugLog,
              QStringLiteral("SEND    >CREATE5     me              0022Lobby           ********\r\n"
                             "SEND    >CHAT        me              001400000000secret\r\n"));

    G.DebugLog.clear();
    fromServer("CHAT", "Bob", "00000000Hello!");
    EXPECT_EQ(G.DebugLog, QStringLiteral("RECEIVE >CHAT        Bob             1400000000Hello!\r\n"));
}

TEST_F(ConnectionTest, ConnectRequestInTheLogHidesThePassword)
{
    G.UseLog = true;
    // Has to be set before the attempt, since the connect record is put together from it on the
    // way.
    G.StartChannelLogin = QStringLiteral("Lobby           secret");
    G.DebugLog.clear();
    attempt();
    // 46 is the 40-character record plus the six characters of the password.
    EXPECT_TRUE(G.DebugLog.startsWith(QStringLiteral("SEND    >CONNECT     me              0046")));
    EXPECT_TRUE(G.DebugLog.endsWith(QStringLiteral("Lobby           ********\r\n")));
    EXPECT_FALSE(G.DebugLog.contains(QStringLiteral("secret")));
    // The mask is applied to the log's text only; the link's own record keeps the real password
    // for sending.
    EXPECT_EQ(link().myIPData.right(6), QStringLiteral("secret"));
}

TEST_F(ConnectionTest, SendOnAClosedSocketReportsItWithThePasswordMasked)
{
    attempt();
    // Here the closed socket is not bound again and the send fails with 40006. The next test turns
    // ResetSocket on and sees it reopened instead.
    link().closeSocket();
    w().Send_UDP_Message("CREATE", "me", "Lobby           secret");
    // The error notice quotes the whole frame, so it has to go through the same mask as the log.
    EXPECT_EQ(
        w().lblMessage->text(),
        QStringLiteral("Error: 40006 on send CREATE      me              0022Lobby           ********"));
    EXPECT_FALSE(statusBold(w()));
    EXPECT_EQ(w().tmrClearMessage.Interval(), 10000);
    EXPECT_TRUE(peer.expectNothingYet());
}

TEST_F(ConnectionTest, ResetSocketSendsToTheServerAndBindsOnlyAClosedSocket)
{
    G.ResetSocket = true;
    attempt();
    // Remembered so that the check further down can tell the same socket from a newly bound one.
    const int port = link().udpClient.localPort();

    // A plug-in's datagram from another loopback port does not re-aim the sends.
    link().openPluginReplies();
    UdpPeer plugin;
    plugin.setTarget(quint16(G.LocalPortInUse));
    plugin.sendFrame("SERVER", "MESSAGE", "quote of the day");
    // The plug-in's datagram must have been read before the next send; without this wait the test
    // would pass even if sends followed the last sender.
    ASSERT_TRUE(Pump::waitFor([&] { return !recorder->calls.empty(); }));
    w().Send_UDP_Message("CHAT", "me", "00000000x");
    EXPECT_TRUE(peer.expectFrame("CHAT", "me", "00000000x"));
    EXPECT_TRUE(plugin.expectNothingYet());
    EXPECT_EQ(link().udpClient.localPort(), port); // still the same socket

    // Closed, it is bound again before the send.
    link().closeSocket();
    // With ResetSocket on, the send first binds the closed socket to the port the attempt settled
    // on, then aims it at the server.
    w().Send_UDP_Message("PING", "me", " ");
    EXPECT_TRUE(peer.expectFrame("PING", "me", " "));
    EXPECT_EQ(link().udpClient.localPort(), G.LocalPortInUse);

    // Closed and its port taken meanwhile: the bind fails and nothing is sent.
    link().closeSocket();
    // The port is taken between the close and the send. A send does not look for another port as a
    // connection attempt does: it reports 10048 and gives up.
    auto holder = holdPort(G.LocalPortInUse);
    ASSERT_TRUE(holder);
    w().Send_UDP_Message("PING", "me", " ");
    EXPECT_EQ(w().lblMessage->text(),
              QStringLiteral("Error: 10048 on send PING        me              0001 "));
    EXPECT_TRUE(peer.expectNothingYet());
}

TEST_F(ConnectionTest, ServerNameIsResolvedOnceAnAttemptFromTheEventLoop)
{
    G.LastServer = QStringLiteral("localhost");
    G.ResetSocket = true;
    w().Attempt_Server_Connection();
    // The call returns before the name is known, so binding and the "CONNECT" belong to the
    // continuation that the resolver's answer starts.
    EXPECT_FALSE(link().udpClient.isBound()); // the attempt goes on when the resolver answers
    const auto request = peer.receiveFrame();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->type, QByteArray("CONNECT"));
    EXPECT_EQ(link().serverAddress(), QHostAddress(QHostAddress::LocalHost));
    w().Send_UDP_Message("CHAT", "me", "00000000x");
    EXPECT_TRUE(peer.expectFrame("CHAT", "me", "00000000x"));
    // The connect request and a chat line have both gone out by now, yet the name was looked up
    // once.
    EXPECT_EQ(NameLookup::count(), 1); // the sends re-aim at the attempt's address
}

// The system's own resolver, which every other test replaces: "localhost" is in the hosts file,
// so no name server is asked.
TEST_F(ConnectionTest, TheSystemsResolverFindsLocalhostAndTheAttemptReachesTheServer)
{
    // An empty resolver removes the test's replacement and brings the system's lookup back.
    NameLookup::setForTest({});
    G.LastServer = QStringLiteral("localhost");
    w().Attempt_Server_Connection();
    // It answers from a thread of its own, which a busy machine may start late.
    const auto request = peer.receiveFrame(30000);
    ASSERT_TRUE(request) << "no request reached the server at localhost";
    EXPECT_EQ(request->type, QByteArray("CONNECT"));
    EXPECT_EQ(link().serverAddress(), QHostAddress(QHostAddress::LocalHost));
    // Knowing the address is not enough: the socket itself must be aimed at it as well.
    EXPECT_EQ(link().udpClient.remoteAddress(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(NameLookup::count(), 1);
}

TEST_F(ConnectionTest, ServerNameThatDoesNotResolveFailsTheAttemptAndNoSendWaitsForTheResolver)
{
    // Keeps each query pending until the test answers or fails it, so the state in between can be
    // looked at for as long as needed.
    HeldResolver resolver;
    G.LastServer = QStringLiteral("no-such-host.test");
    G.ResetSocket = true;
    w().Attempt_Server_Connection();
    // While the resolver thinks, the attempt waits and the window goes on.
    Pump::events(10);
    EXPECT_EQ(resolver.pending(), QStringList{"no-such-host.test"});
    EXPECT_FALSE(link().udpClient.isBound());
    // The reply time-out must not run during the lookup, or a slow resolver would be reported as a
    // silent server.
    EXPECT_FALSE(w().tmrUDP.Enabled());
    // A failed lookup does not end the attempt on the spot. It goes on with a null address, binds
    // the socket and arms the reply time-out, so the user gets the ordinary "timed out" box.
    ASSERT_TRUE(resolver.fail("no-such-host.test"));
    ASSERT_TRUE(Pump::until([&] { return w().tmrUDP.Enabled(); })); // as for a server that never answers
    EXPECT_TRUE(link().serverAddress().isNull());
    EXPECT_TRUE(link().udpClient.isBound());

    // Keep-alive ticks and chat lines re-aim at the attempt's (missing) address, never at the resolver;
    // a timer of the test fires at the next turn of the event loop.
    G.PingServer = true;
    // Serves as a probe: the timer can fire only when control returns to the event loop, which the
    // loop of sends below does not do.
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    for (int i = 0; i < 20; ++i) {
        w().tmrPing_Timer();
        w().Send_UDP_Message("CHAT", "me", "00000000x");
    }
    // The report is that of the last chat line, whose length is 9: eight digits and the "x". Each
    // send with no address ends in 11001 at once instead of starting a lookup.
    EXPECT_EQ(w().lblMessage->text(), QStringLiteral("Error: 11001 on send CHAT        me              0009"
                                                     "00000000x"));
    Pump::once();
    // One turn was enough, so the sends left the event loop free to go on.
    EXPECT_TRUE(fired);
    EXPECT_TRUE(resolver.pending().isEmpty());
    EXPECT_EQ(NameLookup::count(), 1);
    EXPECT_TRUE(peer.expectNothingYet());
    script().expectMsgBox("Connection to server timed out.").title("Connection Failed");
    // The time-out is fired by hand, so the test does not sit through the real interval.
    w().tmrUDP.tick();
    EXPECT_FALSE(G.IsConnected);
}

TEST_F(ConnectionTest, AnAnswerThatComesAfterANewerAttemptOrTheCloseStartsNothing)
{
    HeldResolver resolver;
    G.LastServer = QStringLiteral("slow.test");
    // This lookup is left pending on purpose; the attempt below overtakes it.
    w().Attempt_Server_Connection();
    // The user connects again, to an address in numbers, before the name's answer comes.
    G.LastServer = QStringLiteral("127.0.0.1");
    attempt();
    const int port = link().udpClient.localPort();
    ASSERT_TRUE(resolver.answer("slow.test", {QHostAddress(QStringLiteral("127.0.0.2"))}));
    Pump::events(10);
    EXPECT_EQ(link().serverAddress(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(link().udpClient.localPort(), port);
    EXPECT_TRUE(peer.expectNothingYet());

    // Closed while the name is looked up: its answer opens nothing.
    G.LastServer = QStringLiteral("slow.test");
    w().Attempt_Server_Connection();
    // The socket was not even bound yet, so closing it must also cancel the pending lookup.
    // Otherwise the answer would open a connection the user had given up.
    link().closeSocket();
    ASSERT_TRUE(resolver.answer("slow.test", {QHostAddress(QHostAddress::LocalHost)}));
    Pump::events(10);
    EXPECT_FALSE(link().udpClient.isBound());
    EXPECT_TRUE(peer.expectNothingYet());
}

// ---- Receiving: the sender check ----

TEST_F(ConnectionTest, OnlyTheServerAndThePluginsRepliesAreTaken)
{
    attempt();
    ASSERT_TRUE(w().tmrUDP.Enabled());
    const QHostAddress loopback(QHostAddress::LocalHost);
    const QHostAddress loopback2(QStringLiteral("127.0.0.2"));
    // Any port will do as long as it is not the server's: 30000, or 30001 when the peer happens to
    // have 30000.
    const quint16 other = quint16(peer.port() == 30000 ? 30001 : 30000);
    // Two rules meet here. From the server's own address and port, whatever these rows send is
    // taken. From another loopback port, a datagram is taken only while plug-in replies are open
    // and only as type "SERVER" with the name "RESET" or one starting with "MESSAGE", in capitals.
    // The server's port at another address does not help: both parts must match.
    struct Case
    {
        bool repliesOpen;
        QHostAddress from;
        quint16 port;
        QByteArray datagram;
        bool taken;
    } cases[] = {
        {true, loopback, other, build("CHAT", "Mallory", "00000000hi"), false},
        {true, loopback, other, build("SERVER", "CONNECT", ""), false},
        {true, loopback, other, build("SERVER", "NAME", "Mallory"), false},
        {true, loopback, other, build("SERVER", "message", "x"), false},
        {true, loopback, other, build("SERVERX", "MESSAGE", "x"), false},
        {true, QHostAddress("10.9.8.7"), peer.port(), build("CHAT", "Mallory", "00000000hi"), false},
        {true, QHostAddress("10.9.8.7"), other, build("SERVER", "MESSAGE", "x"), false},
        {true, loopback, other, build("SERVER", "MESSAGE", "from a plug-in"), true},
        {true, loopback, other, build("SERVER", "MESSAGE6", "from a plug-in"), true},
        {true, loopback2, other, build("SERVER", "MESSAGE1", "from a plug-in"), true},
        // A plug-in started for tab 0 or a tab that is no digit: its lines reach the dispatch.
        {true, loopback, other, build("SERVER", "MESSAGE0", "x"), true},
        {true, loopback, other, build("SERVER", "MESSAGEx", "x"), true},
        {true, loopback, other, build("SERVER", "MESSAGE7", "x"), true},
        {true, loopback, other, build("SERVER", "RESET", ""), true},
        {true, loopback, peer.port(), build("CHAT", "Bob", "00000000hi"), true},
        {true, loopback, peer.port(), build("SERVER", "NAME", "Bob"), true},
        // With no plug-in of ours running, nothing from the loopback network but the server.
        {false, loopback, other, build("SERVER", "MESSAGE", "forged"), false},
        {false, loopback, other, build("SERVER", "MESSAGE1", "forged"), false},
        {false, loopback2, other, build("SERVER", "MESSAGE1", "forged"), false},
        {false, loopback, other, build("SERVER", "RESET", ""), false},
        {false, loopback, peer.port(), build("SERVER", "NAME", "Bob"), true},
    };
    for (const Case& c : cases) {
        // Opened or closed anew for each row, so a row does not depend on the one before it.
        if (c.repliesOpen)
            link().openPluginReplies();
        else
            link().closePluginReplies();
        recorder->calls.clear();
        recorder->forward = false;
        // Everything a taken datagram changes is set to a telling value first: both timers
        // running, three missed pongs and a marker as the type. A refused datagram must leave all
        // four untouched, so it can neither stop a time-out nor count as a sign of life.
        w().tmrUDP.setEnabled(true);
        link().missedPongs = 3;
        w().tmrPongTimeout.setEnabled(true);
        link().DatagramType = QStringLiteral("before");
        // Handed to the arrival method directly, because a test on this machine could not send
        // from an address such as 10.9.8.7.
        link().udpClient_DataArrival(c.datagram, c.from, c.port);
        const std::string what =
            printableDatagram(c.datagram).toStdString() + " from port " + std::to_string(c.port);
        EXPECT_EQ(recorder->calls.size(), c.taken ? 1u : 0u) << what;
        EXPECT_EQ(w().tmrUDP.Enabled(), !c.taken) << what;
        EXPECT_EQ(w().tmrPongTimeout.Enabled(), !c.taken) << what;
        EXPECT_EQ(link().missedPongs, c.taken ? 0 : 3) << what;
        EXPECT_EQ(link().DatagramType == QLatin1String("before"), !c.taken) << what;
    }
}

TEST_F(ConnectionTest, PluginLineForTabZeroGetsTheUnhandledNotice)
{
    attempt();
    link().openPluginReplies();
    UdpPeer plugin;
    plugin.setTarget(quint16(G.LocalPortInUse));
    plugin.sendFrame("SERVER", "MESSAGE0", "John 3:16 For God so loved");
    ASSERT_TRUE(Pump::waitFor([&] { return !recorder->calls.empty(); }));
    // Tab 0 has no message box to write to, so the line ends up on the status line instead of
    // being lost. The recorder passes calls on here, so this is the real handler's doing.
    EXPECT_EQ(w().lblMessage->text(), QStringLiteral("Unhandled Server Message: John 3:16 For God so loved"));
}

TEST_F(ConnectionTest, RealDatagramFromAnotherPortIsDroppedAndTheServersIsTaken)
{
    attempt();
    recorder->forward = false;
    UdpPeer stranger;
    stranger.setTarget(quint16(G.LocalPortInUse));
    stranger.sendFrame("SERVER", "CONNECT", "");
    stranger.sendFrame("CHAT", "Mallory", "00000000hi");
    // The server's line is sent last. Once it has been handled, the stranger's earlier datagrams
    // have been read as well, so their absence from the calls means they were refused and not
    // merely late.
    peer.sendFrame("CHAT", "Bob", "00000000marker");
    ASSERT_TRUE(Pump::waitFor([&] { return !recorder->calls.empty(); }));
    // A few more turns, in case something refused were to surface after the marker.
    Pump::events(5);
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0].data, QStringLiteral("00000000marker"));
    EXPECT_FALSE(G.IsConnected);
}

// Three other local programs flood the client's port with forged acceptances, names and garbage
// while the server talks and a plug-in answers: the flood is dropped as it is read, the server's
// and the plug-in's datagrams are all handled in order, and a line typed while the flood is being
// read (a posted call, as a key press is) goes out then.
TEST_F(ConnectionTest, FloodFromOtherLocalProgramsIsDroppedAsReadAndTheServerIsHeardWhole)
{
    attempt();
    link().openPluginReplies();
    recorder->forward = false;
    const quint16 port = quint16(G.LocalPortInUse);
    // The flood comes to 100 rounds of three senders with four datagrams each, 1200 in all,
    // against 101 that have to be handled.
    constexpr int Lines = 100;
    // All of the plug-in reply's type, so that it gets past the kernel's filter to the link's rule.
    const QByteArray junk[] = {build("SERVER", "CONNECT", ""), build("SERVER", "NAME", "Mallory"),
                               build("SERVER", "PING", ""), "SERVER" + QByteArray(40, '\xff')};
    std::array<UdpPeer, 3> others;
    UdpPeer plugin;
    std::size_t junkSent = 0;
    for (int i = 0; i < Lines; ++i) {
        ASSERT_TRUE(peer.sendFrame("CHAT", "Bob", "00000000line " + QByteArray::number(i)));
        if (i == Lines / 2) {
            ASSERT_TRUE(plugin.sendTo(port, build("SERVER", "MESSAGE", "from a plug-in")));
        }
        for (UdpPeer& other : others)
            for (const QByteArray& j : junk) {
                ASSERT_TRUE(other.sendTo(port, j));
                ++junkSent;
            }
    }
    // The flood has to be larger than several reading passes. If one pass could take it all, the
    // typed line below would have no gap to slip into.
    ASSERT_GT(junkSent, 3 * UdpSocket::ReadLimit);

    UdpSocket& socket = link().udpClient;
    std::size_t refusedWhenTyped = 0;
    QObject context;
    // Posts itself again until the first datagram has been refused, then sends. The line is thus
    // typed while the flood is being read, neither before nor after it. The function object and
    // its context are locals that live until the test ends, so a queued call finds them.
    std::function<void()> keys = [&] {
        if (socket.refusedCount() == 0) {
            QMetaObject::invokeMethod(&context, keys, Qt::QueuedConnection);
            return;
        }
        refusedWhenTyped = socket.refusedCount();
        w().Send_UDP_Message("CHAT", "me", "00000000typed");
    };
    QMetaObject::invokeMethod(&context, keys, Qt::QueuedConnection);
    // One more than the server's lines, for the plug-in's message.
    ASSERT_TRUE(Pump::waitFor([&] { return recorder->calls.size() >= Lines + 1; }))
        << recorder->calls.size() << " handled, " << socket.refusedCount() << " refused";
    Pump::events(5);

    ASSERT_EQ(recorder->calls.size(), std::size_t(Lines + 1));
    for (int i = 0, line = 0; i <= Lines; ++i) {
        const RecordingHandlers::Call& c = recorder->calls[std::size_t(i)];
        if (i == Lines / 2 + 1) {
            EXPECT_EQ(c.handler, "serverMessage");
            EXPECT_EQ(c.data, "from a plug-in");
        } else {
            EXPECT_EQ(c.data, "00000000line " + QString::number(line++)) << "call " << i;
        }
    }
    // Exact bookkeeping: each foreign datagram was read and refused, and none is missing from the
    // count.
    EXPECT_EQ(socket.refusedCount(), junkSent);
    EXPECT_EQ(socket.droppedCount(), 0u);
    EXPECT_FALSE(G.IsConnected); // no forged acceptance got through
    EXPECT_TRUE(socket.prefilterInForce());

    // The count noted when the line was sent must lie strictly between none and all, which is what
    // sending in the middle of the flood means.
    EXPECT_GT(refusedWhenTyped, 0u);
    EXPECT_LT(refusedWhenTyped, junkSent) << "the typed line waited for the whole flood";
    EXPECT_TRUE(peer.expect("CHAT        me              001300000000typed"));
}

// ---- Dispatch ----

TEST_F(ConnectionTest, EachTypeGoesToItsHandler)
{
    attempt();
    recorder->forward = false;
    w().selectTab(2); // where a whisper goes
    // What the recorder should hold for each datagram; -1 stands for a handler that is given no
    // length. A type without a digit means tab 1, while a whisper takes the selected tab. A bare
    // "SERVER" gives an empty name and length 0. The length field rules over the bytes that
    // follow: 0012 cuts "00000000hi there and more" to "00000000hi t".
    struct Case
    {
        QByteArray datagram;
        QString handler;
        QString name;
        int length;
        QString data;
        QString kind;
        int tab;
        bool onTop;
    } cases[] = {
        {build("SERVER", "MESSAGE3", "hi"), "serverMessage", "MESSAGE3        ", 2, "hi", {}, 0, false},
        {"SERVER", "serverMessage", "", 0, "", {}, 0, false},
        {build("REFRESH", "", cell("Bob")), "userList", {}, 16, cell("Bob"), {}, 1, false},
        {build("REFRESH3", "", cell("A") + cell("B")),
         "userList",
         {},
         32,
         cell("A") + cell("B"),
         {},
         3,
         false},
        {build("CHAT", "Bob", "00000000hi"), "chatLine", {}, -1, "00000000hi", "NORMAL", 1, false},
        {"CHAT        Bob             001200000000hi there and more",
         "chatLine",
         {},
         -1,
         "00000000hi t",
         "NORMAL",
         1,
         false},
        {build("CHAT6", "Bob", "x"), "chatLine", {}, -1, "x", "NORMAL", 6, false},
        {build("WHISPER", "Bob", "00000000psst"), "chatLine", {}, -1, "00000000psst", "WHISPER", 2, false},
        {build("STICKY1", "Bob", "00000000note"),
         "stickyMessage",
         "Bob             ",
         -1,
         "00000000note",
         {},
         0,
         false},
        {build("STICKY2", "Bob", "00000000note"),
         "stickyMessage",
         "Bob             ",
         -1,
         "00000000note",
         {},
         0,
         true},
        {build("BROAD", "Bob", "hear ye"), "broadcast", {}, -1, "hear ye", {}, 0, false},
        {build("STATUS", "", "YYYYN"), "userRights", {}, -1, "YYYYN", {}, 0, false},
        {build("BUILD", "325", "http://x/"),
         "buildVersion",
         "325             ",
         -1,
         "http://x/",
         {},
         0,
         false},
        {build("FILESEND", "Bob", "12 a.txt"), "fileOffer", "Bob             ", -1, "12 a.txt", {}, 0, false},
    };
    for (const Case& c : cases) {
        recorder->calls.clear();
        fromServer(c.datagram);
        const std::string what = printableDatagram(c.datagram).toStdString();
        // An ASSERT, because the next line reads the first call and would run past an empty list.
        ASSERT_EQ(recorder->calls.size(), 1u) << what;
        const RecordingHandlers::Call& call = recorder->calls[0];
        EXPECT_EQ(call.handler, c.handler) << what;
        EXPECT_EQ(call.name, c.name) << what;
        EXPECT_EQ(call.length, c.length) << what;
        EXPECT_EQ(call.data, c.data) << what;
        EXPECT_EQ(call.kind, c.kind) << what;
        EXPECT_EQ(call.tab, c.tab) << what;
        EXPECT_EQ(call.onTop, c.onTop) << what;
        // The link keeps the data of the last datagram as well, cut to the same length as what the
        // handler got.
        EXPECT_EQ(link().DatagramData, c.data) << what;
    }
}

TEST_F(ConnectionTest, UnknownTypesGiveTheNoticeWithTheDatagramAsReceived)
{
    attempt();
    recorder->forward = false;
    // Near misses of known types: lower case, a leading blank, a digit 1 where tab 1 is written
    // without one, tab 7, and a whisper with a tab. The empty datagram belongs here too and leaves
    // the notice with nothing after its colon.
    const QByteArray unknown[] = {build("chat", "Bob", "x"), " CHAT       Bob             0001x",
                                  build("CHAT1", "", ""),    build("REFRESH7", "", ""),
                                  build("WHISPER2", "", ""), ""};
    for (const QByteArray& d : unknown) {
        recorder->calls.clear();
        // Coming from the server's side, these pass the sender check; it is the dispatch that does
        // not know them.
        fromServer(d);
        EXPECT_TRUE(recorder->calls.empty()) << printableDatagram(d).toStdString();
        EXPECT_EQ(w().lblMessage->text(), QStringLiteral("UNKNOWN SERVER MESSAGE:") + QString::fromLatin1(d));
        EXPECT_FALSE(statusBold(w()));
        EXPECT_EQ(w().tmrClearMessage.Interval(), 7500);
    }
}

TEST_F(ConnectionTest, StickyMessagesAreStoredAndTheNewestSlotIsReusedWhenFull)
{
    attempt();
    G.PlayStickySound = true;
    G.StickySound = QStringLiteral("sticky.wav");
    // The "2" in the type makes the note stay on top, the "1" further down does not. The recorder
    // forwards here, so the real handler fills the slots.
    fromServer("STICKY2", "Bob", "00000255first");
    EXPECT_EQ(G.StickyCount, 1);
    // Slots are used from 1, and the text and sender are stored as received, the name still padded
    // to 16.
    EXPECT_EQ(G.StickyMessage[1].Text, QStringLiteral("00000255first"));
    EXPECT_EQ(G.StickyMessage[1].Sender, QStringLiteral("Bob             "));
    EXPECT_TRUE(G.StickyMessage[1].OnTop);
    EXPECT_EQ(G.StickyMessage[1].Received.size(), 11); // "hh:mm:ss am"
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[0].file, QStringLiteral("sticky.wav"));

    // Puts the store at its limit without sending 99 messages. The next note overwrites slot 99
    // and the count stays, so it never points past the last slot.
    G.StickyCount = 99;
    fromServer("STICKY1", "Carol", "00000000hundredth");
    EXPECT_EQ(G.StickyCount, 99);
    EXPECT_EQ(G.StickyMessage[99].Text, QStringLiteral("00000000hundredth"));
    EXPECT_FALSE(G.StickyMessage[99].OnTop);
}

// ---- Freezing ----

TEST_F(ConnectionTest, WhileFrozenAForeignDatagramTakesNoSlotAndIsNeverReplayed)
{
    attempt();
    recorder->forward = false;
    // Set on the link directly, with the count at its start, so the next datagram accepted goes to
    // slot 1.
    link().Frozen = true;
    link().FreezeCount = 0;
    UdpPeer stranger;
    stranger.setTarget(quint16(G.LocalPortInUse));
    stranger.sendFrame("CHAT", "Mallory", "00000000forged");
    // Sent after the stranger's, so when the count reaches 1 the question of who took the slot is
    // settled; the buffer's text then gives the answer.
    peer.sendFrame("CHAT", "Bob", "00000000real");
    ASSERT_TRUE(Pump::waitFor([&] { return link().FreezeCount == 1; }));
    Pump::events(5);
    EXPECT_EQ(link().FreezeCount, 1);
    EXPECT_TRUE(link().FreezeBuffer[1].contains(QLatin1String("real")));
    link().Frozen = false;
    // Called after Frozen is off, as in the other replay test. The sender was checked on arrival,
    // so a refused datagram is not in the buffer and cannot come back here.
    link().Replay_Freeze_Buffer();
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0].data, QStringLiteral("00000000real"));
}

TEST_F(ConnectionTest, AServerOffTheFirstLoopbackAddressIsTheOnlyOneHeard)
{
    // The server on 127.0.0.2; the same port on 127.0.0.1 is someone else.
    QUdpSocket server, impostor;
    ASSERT_TRUE(server.bind(QHostAddress(QStringLiteral("127.0.0.2")), quint16(freeUdpPort()),
                            QAbstractSocket::DontShareAddress)); // below 32768: the setting is 16 bits
    // Both sockets have the same port number, so the address alone tells the two senders apart.
    ASSERT_TRUE(impostor.bind(QHostAddress::LocalHost, server.localPort(), QAbstractSocket::DontShareAddress));
    G.LastServer = QStringLiteral("127.0.0.2");
    G.ServerPort = static_cast<int16_t>(server.localPort());
    w().Attempt_Server_Connection();
    // The connect request has arrived, so the client's socket is bound and can receive what is
    // sent next.
    ASSERT_TRUE(Pump::waitFor([&] { return server.hasPendingDatagrams(); }));
    recorder->forward = false;
    const QHostAddress to(QHostAddress::LocalHost);
    // Sent before the real one: if the check looked only at the port, this would be the first call
    // recorded.
    impostor.writeDatagram(build("CHAT", "Mallory", "00000000forged"), to, quint16(G.LocalPortInUse));
    server.writeDatagram(build("CHAT", "Bob", "00000000real"), to, quint16(G.LocalPortInUse));
    ASSERT_TRUE(Pump::waitFor([&] { return !recorder->calls.empty(); }));
    Pump::events(5);
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0].data, QStringLiteral("00000000real"));
}

TEST_F(ConnectionTest, FreezeBufferHolds999ThenTheBoxThenDropsAndReplaysInOrder)
{
    attempt();
    recorder->forward = false;
    G.PlayFreezeSound = true;
    G.FreezeSound = QStringLiteral("freeze.wav");
    link().Frozen = true;
    link().FreezeCount = 0;
    ASSERT_TRUE(w().tmrUDP.Enabled());
    auto line = [](int i) { return build("CHAT", "Bob", "00000000line " + QByteArray::number(i)); };

    for (int i = 1; i <= 999; ++i)
        fromServer(line(i));
    EXPECT_EQ(link().FreezeCount, 999);
    // 1000 - 999 leaves 1: the panel counts the datagram that will only bring the box, although it
    // is not going to be kept.
    EXPECT_EQ(w().panelText(3), QStringLiteral("FROZEN (1 messages left)"));
    // Datagram i sits in slot i, so the last one kept is in slot 999 and slot 0 stays unused.
    EXPECT_EQ(link().FreezeBuffer[999], QString::fromLatin1(line(999)));
    EXPECT_EQ(sounds.played.size(), 999u);
    EXPECT_TRUE(recorder->calls.empty());
    EXPECT_TRUE(w().tmrUDP.Enabled()); // held datagrams say nothing about the server

    script()
        .expectMsgBox(
            "The freeze buffer is now full. From this point on you will lose any incoming messages.  "
            "It is recommended that you unfreeze your session at this point.   ")
        .title("Buffer Full!");
    // Raises the count to 1000, which opens the box, but is not stored itself. From then on the
    // count already stands at the end, so the next one is dropped in silence.
    fromServer(line(1000));
    fromServer(line(1001)); // lost without a box
    EXPECT_EQ(link().FreezeCount, 1000);
    ASSERT_EQ(script().records().size(), 1u);
    EXPECT_EQ(script().records()[0].icon, Mb::Critical);
    EXPECT_TRUE(link().FreezeBuffer[1000].isEmpty());
    EXPECT_TRUE(link().FreezeBuffer[0].isEmpty());

    link().Frozen = false;
    link().Replay_Freeze_Buffer();
    // The 999 kept come back in the order of their arrival; the two lost ones do not.
    ASSERT_EQ(recorder->calls.size(), 999u);
    for (int i = 1; i <= 999; ++i)
        ASSERT_EQ(recorder->calls[size_t(i - 1)].data, QStringLiteral("00000000line %1").arg(i));
    // The replay empties the slots, so a second freeze cannot bring old lines back.
    for (const QString& held : link().FreezeBuffer)
        EXPECT_TRUE(held.isEmpty());
    EXPECT_TRUE(w().tmrUDP.Enabled()); // nor do replayed ones
}

TEST_F(ConnectionTest, FreezeCountStopsAtTheBufferEndWhateverArrives)
{
    attempt();
    link().Frozen = true;
    link().FreezeCount = 1000;
    // More arrivals than a signed 16-bit number can count. The counter has to stand still at 1000,
    // as going on would take it past the end of the buffer and in time past its own range.
    for (int i = 0; i < 40000; ++i)
        fromServer("CHAT", "Bob", "x");
    EXPECT_EQ(link().FreezeCount, 1000);
}

// ---- Connecting: the port moves ----

TEST_F(ConnectionTest, ATakenLocalPortMovesTheAttemptUpAndTheSettingFollows)
{
    const int first = G.LocalPort;
    // Held before the attempt starts, so the first bind is certain to fail.
    auto holder = holdPort(first);
    ASSERT_TRUE(holder);
    attempt(); // its "CONNECT" came from the next port
    EXPECT_EQ(G.LocalPortInUse, first + 1);
    EXPECT_EQ(G.LocalPort, first + 1);
    // Stands one above the number of moves: 2 after this single move, 1 with none and 10 after
    // nine.
    EXPECT_EQ(link().BindRetries, 2);
    // The port field starts at 4 + 15 = 19. It must name the port finally bound, so the record has
    // to be put together after the move.
    EXPECT_EQ(link().myIPData.mid(19, 5), QString::number(first + 1).leftJustified(5));
    EXPECT_EQ(w().lblMessage->text(), QStringLiteral("Connecting using port %1").arg(first + 1));
    EXPECT_TRUE(w().tmrUDP.Enabled());
    EXPECT_EQ(w().cursor().shape(), Qt::BusyCursor);
}

TEST_F(ConnectionTest, AfterNineMovesATakenPortBringsThePortInUseBoxAndTheConnectDialog)
{
    const int first = G.LocalPort;
    std::vector<std::unique_ptr<QUdpSocket>> holders;
    // Ten ports in a row: the first one and the nine the attempt may move on to. One gap would let
    // it connect.
    for (int p = first; p <= first + 9; ++p) {
        holders.push_back(holdPort(p));
        ASSERT_TRUE(holders.back()) << p;
    }
    script()
        .expectMsgBox(
            QStringLiteral("Please choose a different local port.  Port %1 is in use by another process.   ")
                .arg(first + 9))
        .title("Port in use");
    // The dialog is offered so the user can choose another port. Nothing confirms it here, so no
    // new attempt follows.
    script().expectModal("frmConnect"); // closed without Connect
    w().Attempt_Server_Connection();
    EXPECT_EQ(G.LocalPort, first + 9);
    EXPECT_EQ(link().BindRetries, 10);
    EXPECT_EQ(script().records()[0].icon, Mb::Critical);
    EXPECT_TRUE(peer.expectNothingYet());
    EXPECT_FALSE(w().tmrUDP.Enabled());

    // The moves of this run are spent: the box comes at once.
    holders.erase(holders.begin());
    script().expectMsgBox(QStringLiteral("Port %1 is in use").arg(first + 9));
    script().expectModal("frmConnect");
    w().Attempt_Server_Connection();
    EXPECT_EQ(G.LocalPort, first + 9);
}

TEST_F(ConnectionTest, AtPort32000ATakenPortBringsTheBoxWithoutAMove)
{
    // Another run of the suite may hold the port for a moment; a program that keeps it holds it
    // for this test as well.
    std::unique_ptr<QUdpSocket> holder;
    Pump::waitFor([&] { return (holder = holdPort(32000)) != nullptr; }, 2000);
    G.LocalPort = 32000;
    script().expectMsgBox("Port 32000 is in use by another process.").title("Port in use");
    script().expectModal("frmConnect");
    w().Attempt_Server_Connection();
    EXPECT_EQ(G.LocalPort, 32000);
    // 32000 is the highest port a move may reach, so the failure goes straight to the box with no
    // move counted.
    EXPECT_EQ(link().BindRetries, 1);
}

TEST_F(ConnectionTest, AnotherBindFailureIsAConnectionErrorAndArmsNothing)
{
    // No valid port number, so the bind fails with 10022 rather than 10048. Only a port in use is
    // worth a move or the "Port in use" box; any other failure gets the general error box.
    G.LocalPort = -1;
    script()
        .expectMsgBox(" An error has occurred during the connection attempt:    \r\n   ")
        .title("Connection Error");
    w().Attempt_Server_Connection();
    EXPECT_TRUE(script().records()[0].text.startsWith(QStringLiteral("10022 ")));
    // Nothing was sent, so there is no reply to wait for: neither the time-out nor the busy
    // pointer may be left on.
    EXPECT_FALSE(w().tmrUDP.Enabled());
    EXPECT_NE(w().cursor().shape(), Qt::BusyCursor);
    EXPECT_TRUE(peer.expectNothingYet());
}

// ---- The connect dialog and disconnecting ----

TEST_F(ConnectionTest, ConnectDialogCancelledSendsNothingAndConfirmedWhileConnectedSendsInfo)
{
    // No action is given, so the dialog closes unconfirmed and nothing may be sent.
    script().expectModal("frmConnect");
    w().Show_Connect_Dialog();
    EXPECT_TRUE(peer.expectNothingYet());
    EXPECT_FALSE(w().tmrUDP.Enabled());

    connectToPeer();
    G.RealName = QStringLiteral("Jane");
    // The action runs while the dialog is open and leaves the flag as its Connect button would.
    script().expectModal("frmConnect", [](QWidget*) { G.ConnectConfirmed = true; });
    w().Show_Connect_Dialog();
    // This is what separates the two outcomes: already connected and with no reconnect needed, a
    // confirmed dialog sends the user's details instead of a new connect request.
    EXPECT_FALSE(G.ReconnectNeeded);
    const auto info = peer.receiveFrame();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->type, QByteArray("INFO"));
    EXPECT_EQ(info->data.size(), 90);
    EXPECT_EQ(info->data.left(20), QByteArray("Jane                "));
    EXPECT_TRUE(peer.expectNothingYet()); // and no "CONNECT"
}

TEST_F(ConnectionTest, DisconnectSendsLogoffClosesTheSocketAndEmptiesTheTabs)
{
    connectToPeer();
    // Tab 3 gets a user, a caption and a lock, and the operator menu and the three marks are
    // shown, so each check after the disconnect sees a real change.
    w().lstUsers[3]->addItem(QStringLiteral("Bob"));
    w().setTabCaption(3, QStringLiteral("Lobby"));
    G.TabLocked[3] = true;
    G.IsOperator = true;
    w().mnuOper->menuAction()->setVisible(true);
    for (QLabel* mark : {w().lblAway, w().lblDND, w().lblAlert})
        mark->setVisible(true);
    w().selectTab(3);
    w().Disconnect_From_Server();
    // The goodbye has to leave before the socket is closed. Its data is a single blank, hence the
    // length 0001.
    EXPECT_TRUE(peer.expect("LOGOFF      me              0001 "));
    EXPECT_FALSE(link().udpClient.isBound());
    EXPECT_EQ(w().lstUsers[3]->count(), 0);
    EXPECT_EQ(w().tabCaption(3), QStringLiteral("(none)"));
    EXPECT_FALSE(G.TabLocked[3]);
    EXPECT_FALSE(G.IsOperator);
    EXPECT_FALSE(G.IsConnected);
    EXPECT_EQ(w().selectedTab(), 1);
    EXPECT_FALSE(w().tmrPongTimeout.Enabled());
    EXPECT_FALSE(w().tmrUDP.Enabled());
    EXPECT_FALSE(w().mnuOper->menuAction()->isVisible());
    // isVisible() would be false for any child of a window that is not on screen. isVisibleTo()
    // asks whether the mark itself was hidden.
    for (QLabel* mark : {w().lblAway, w().lblDND, w().lblAlert})
        EXPECT_FALSE(mark->isVisibleTo(main)) << mark->objectName().toStdString();
}

// ---- Keep-alive ----

TEST_F(ConnectionTest, PingAndPongAlternateAndEachPongStartsItsWait)
{
    connectToPeer();
    EXPECT_TRUE(w().tmrPing.Enabled());
    EXPECT_EQ(w().tmrPing.Interval(), 17000);
    const QByteArray expected[] = {"PING", "PONG", "PING", "PONG"};
    for (const QByteArray& word : expected) {
        // Switched off before each tick, so a wait still running from the previous "PONG" cannot
        // be taken for one started by this tick.
        w().tmrPongTimeout.setEnabled(false);
        w().tmrPing.tick();
        EXPECT_TRUE(peer.expectFrame(word, "me", " "));
        // Only a "PONG" expects an answer within the time-out; a "PING" starts no wait.
        EXPECT_EQ(w().tmrPongTimeout.Enabled(), word == "PONG") << word.constData();
        EXPECT_EQ(w().tmrPongTimeout.Interval(), 5000);
        EXPECT_EQ(w().panelText(2), "Sent " + QString::fromLatin1(word));
        EXPECT_TRUE(w().tmrPanel2.Enabled());
    }

    // This tick puts the panel's standing text back and stops its own timer. It also looks at
    // PingServer, so switching the setting off stops the keep-alive at the next such tick.
    w().tmrPanel2.tick();
    EXPECT_EQ(w().panelText(2), w().lockString);
    EXPECT_FALSE(w().tmrPanel2.Enabled());
    EXPECT_TRUE(w().tmrPing.Enabled());
    G.PingServer = false;
    w().tmrPanel2.tick();
    EXPECT_FALSE(w().tmrPing.Enabled());
}

TEST_F(ConnectionTest, OnlyPingGoesOutWithoutPongsOrWhileFrozen)
{
    connectToPeer();
    // A "PONG" is due, so the "PING" that goes out shows the turn being held back, first by the
    // setting and then by the freeze.
    G.SendPongNext = true;
    G.SendPongs = false;
    w().tmrPing.tick();
    EXPECT_TRUE(peer.expectFrame("PING", "me", " "));
    G.SendPongs = true;
    link().Frozen = true;
    w().tmrPing.tick();
    EXPECT_TRUE(peer.expectFrame("PING", "me", " "));
    EXPECT_FALSE(w().tmrPongTimeout.Enabled());
    EXPECT_TRUE(G.SendPongNext); // the turn is kept

    G.PingServer = false;
    // Emptied first, so a "Sent ..." text written by a tick that sends nothing would show.
    w().setPanelText(2, QString());
    w().tmrPing.tick();
    EXPECT_TRUE(peer.expectNothingYet());
    EXPECT_TRUE(w().panelText(2).isEmpty());
}

TEST_F(ConnectionTest, ServerPingIsAnsweredWithPing)
{
    connectToPeer();
    peer.sendFrame("SERVER", "PING", "");
    // The answer to the server's "PING" is the word "PING" again; it does not take part in the
    // alternation of the timer.
    EXPECT_TRUE(peer.expect("PING        me              0001 "));
    EXPECT_EQ(w().panelText(2), QStringLiteral("PING"));
    EXPECT_TRUE(w().tmrPanel2.Enabled());
}

TEST_F(ConnectionTest, UnansweredPongsCountUpToTheLimitThenTheClientReconnects)
{
    connectToPeer();
    // Pings and pongs take turns at 17 seconds, so one round is 34 seconds. The fifth miss
    // reconnects: after the third, two rounds or 68 seconds are left, after the fourth 34. The
    // countdown and the bold type begin with the third; the first two get a plain warning.
    struct Step
    {
        QString text;
        bool bold;
    } steps[] = {
        {"Unanswered PONG #1, connection may have been lost", false},
        {"Unanswered PONG #2, connection may have been lost", false},
        {"Unanswered PONG #3, renegotiation in 68 seconds", true},
        {"Unanswered PONG #4, renegotiation in 34 seconds", true},
    };
    for (const Step& s : steps) {
        // Armed by hand in place of a sent "PONG"; the tick then plays the wait running out.
        w().tmrPongTimeout.setEnabled(true);
        w().tmrPongTimeout.tick();
        EXPECT_FALSE(w().tmrPongTimeout.Enabled());
        EXPECT_EQ(w().lblMessage->text(), s.text);
        EXPECT_EQ(statusBold(w()), s.bold) << s.text.toStdString();
        EXPECT_TRUE(G.IsConnected);
    }
    // The fifth: its notice gives way at once to the new attempt's.
    w().tmrPongTimeout.setEnabled(true);
    w().tmrPongTimeout.tick();
    EXPECT_EQ(w().lblMessage->text(), QStringLiteral("Connecting using port %1").arg(G.LocalPortInUse));
    EXPECT_TRUE(peer.expect("LOGOFF      me              0001 "));
    // Read as a raw datagram because the sender's port matters: the new attempt comes from the
    // same local port as the old session.
    const auto again = peer.receive();
    ASSERT_TRUE(again);
    EXPECT_EQ(DatagramFrame::parse(again->bytes).type, QByteArray("CONNECT"));
    EXPECT_EQ(again->senderPort, quint16(G.LocalPortInUse));
    EXPECT_TRUE(w().tmrUDP.Enabled());
    EXPECT_EQ(link().missedPongs, 5); // until the next datagram

    peer.sendFrame("SERVER", "CONNECT", "");
    ASSERT_TRUE(Pump::waitFor([] { return G.IsConnected; }));
    EXPECT_EQ(link().missedPongs, 0);
}

TEST_F(ConnectionTest, PongLimitEdges)
{
    connectToPeer();
    G.PongLimit = 2;
    // With a limit of 2, one round is left after the first miss: 2 x 10.25 = 20.5 seconds. The
    // fraction is shown, and the countdown starts with the very first notice.
    w().tmrPing.setInterval(10250);
    w().tmrPongTimeout.tick();
    EXPECT_EQ(w().lblMessage->text(), QStringLiteral("Unanswered PONG #1, renegotiation in 20.5 seconds"));
    EXPECT_TRUE(statusBold(w()));

    // Any datagram during a pong wait is the answer.
    w().tmrPongTimeout.setEnabled(true);
    link().openPluginReplies();
    UdpPeer plugin;
    // The plug-in's line ends the wait as one from the server would, because the reset follows
    // acceptance and does not ask who sent it.
    plugin.sendTo(quint16(G.LocalPortInUse), build("SERVER", "MESSAGE", "a plug-in's line"));
    ASSERT_TRUE(Pump::waitFor([&] { return !w().tmrPongTimeout.Enabled(); }));
    EXPECT_EQ(link().missedPongs, 0);

    G.PongLimit = 1;
    // Throws away what has arrived so far, so the "LOGOFF" below can only come from this tick.
    peer.clear();
    // The count is back at 0, so this is the first miss, and with a limit of 1 it reconnects at
    // once.
    w().tmrPongTimeout.tick();
    EXPECT_TRUE(peer.expect("LOGOFF      me              0001 "));
}

// ---- Reply time-out ----

TEST_F(ConnectionTest, NoAnswerBringsConnectionFailedAndTheNotConnectedState)
{
    attempt();
    EXPECT_TRUE(w().tmrUDP.Enabled());
    EXPECT_EQ(w().tmrUDP.Interval(), 5000);
    // The message boxes' viewports have a pointer of their own, so the busy shape must be set
    // there too, and taken back after the failure.
    EXPECT_EQ(w().txtMessages[1]->viewport()->cursor().shape(), Qt::BusyCursor);
    w().lstUsers[2]->addItem(QStringLiteral("Bob"));
    bool stateDuringBox = true;
    script()
        .expectMsgBox(
            "Connection to server timed out.  Please make sure that you have the correct IP address for "
            "the server entered on the \"Connect to Server\" screen.  ")
        .title("Connection Failed")
        .during([&] {
            // Looks at the window while the box is open: the user list is still filled and the
            // status line still says "Connecting". The clean-up belongs after the box, when it is
            // known whether an answer came meanwhile.
            stateDuringBox = w().lstUsers[2]->count() == 1 && w().lblMessage->text().startsWith("Connecting");
        });
    w().tmrUDP.tick();
    EXPECT_TRUE(stateDuringBox);
    EXPECT_EQ(script().records()[0].icon, Mb::Exclamation);
    EXPECT_FALSE(w().tmrUDP.Enabled());
    EXPECT_EQ(w().lblMessage->text(), QStringLiteral("Connection to server timed out"));
    EXPECT_TRUE(statusBold(w()));
    EXPECT_EQ(w().lstUsers[2]->count(), 0);
    EXPECT_EQ(w().windowTitle(), QStringLiteral("Zolvane Trevik Chat Client - NOT CONNECTED"));
    EXPECT_NE(w().cursor().shape(), Qt::BusyCursor);
    EXPECT_NE(w().txtMessages[1]->viewport()->cursor().shape(), Qt::BusyCursor);

    // The socket stays bound: a late acceptance still connects.
    peer.sendFrame("SERVER", "CONNECT", "");
    EXPECT_TRUE(Pump::waitFor([] { return G.IsConnected; }));
}

TEST_F(ConnectionTest, AcceptanceWhileTheFailureBoxIsOpenIsNotUndone)
{
    attempt();
    // The box runs its own event loop, so datagrams are still handled while it is open, and the
    // acceptance is complete before the box closes.
    script().expectMsgBox("Connection to server timed out.").during([&] {
        peer.sendFrame("SERVER", "CONNECT", "");
        ASSERT_TRUE(Pump::waitFor([] { return G.IsConnected; }));
    });
    w().tmrUDP.tick();
    // The code behind the box has to look at the connection again. Going straight on would clear
    // the lists and disable the send line of a session that had just begun.
    EXPECT_TRUE(G.IsConnected);
    EXPECT_EQ(w().windowTitle(), QStringLiteral("Zolvane Trevik Chat Client"));
    EXPECT_NE(w().lblMessage->text(), QStringLiteral("Connection to server timed out"));
    EXPECT_TRUE(w().txtSend->isEnabled());
}

TEST_F(ConnectionTest, NewAttemptFromARefusalKeepsItsTimeOutArmed)
{
    attempt();
    script().expectMsgBox("That nickname is in use, please choose another one.  ").title("Duplicate User");
    // Confirming the dialog starts a new attempt from within the handler of the refusal, so that
    // attempt arms its time-out before the handler has returned.
    script().expectModal("frmConnect", [](QWidget*) { G.ConnectConfirmed = true; });
    peer.sendFrame("SERVER", "DUPUSER", "");
    const auto again = peer.receive(); // the new attempt's request
    ASSERT_TRUE(again);
    EXPECT_EQ(DatagramFrame::parse(again->bytes).type, QByteArray("CONNECT"));
    Pump::events(5); // the refusal's handler has returned
    // Taking a datagram stops the reply time-out. Were that done after the dispatch, it would stop
    // the new attempt's timer and a silent server would never be reported.
    EXPECT_TRUE(w().tmrUDP.Enabled());
    EXPECT_EQ(w().cursor().shape(), Qt::BusyCursor);
}

TEST_F(ConnectionTest, RefusalWhileTheConnectDialogIsOpenLeavesOneAttemptToItsConfirm)
{
    connectToPeer();
    // "Update User Info" open; meanwhile the pong limit reconnects and the server still holds the old session.
    script().expectModal("frmConnect", [&](QWidget* dlg) {
        // Scripted from inside the dialog, because the refusal's box opens while the dialog is
        // still up.
        script().expectMsgBox("That nickname is in use").title("Duplicate User");
        w().Disconnect_From_Server();
        w().Attempt_Server_Connection();
        const auto logoff = peer.receiveFrame();
        ASSERT_TRUE(logoff);
        EXPECT_EQ(logoff->type, QByteArray("LOGOFF"));
        const auto first = peer.receiveFrame();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->type, QByteArray("CONNECT"));
        peer.sendFrame("SERVER", "DUPUSER", "");
        // The box is counted as a record; once it is there, the refusal has reached its handler.
        ASSERT_TRUE(Pump::waitFor([&] { return script().records(PromptKind::MsgBox).size() == 1; }));
        Pump::events(5); // the refusal's handler has returned; the dialog is still open
        ASSERT_TRUE(dlg->isVisible());
        // Still one dialog: the refusal found it open and did not stack a second one on top.
        EXPECT_EQ(script().records(PromptKind::Modal).size(), 1u);
        // The user now confirms the dialog that was open all along. That alone must start the next
        // attempt; if the refusal started one too, a second "CONNECT" would reach the server.
        qobject_cast<frmConnect*>(dlg)->cmdConnect_Click();
    });
    w().Show_Connect_Dialog();
    const auto again = peer.receiveFrame();
    ASSERT_TRUE(again);
    // A connect request and not "INFO", although the dialog was opened while connected: the
    // session it was opened for has ended since.
    EXPECT_EQ(again->type, QByteArray("CONNECT"));
    Pump::events(5);
    EXPECT_TRUE(peer.expectNothingYet());
    EXPECT_EQ(script().records(PromptKind::Modal).size(), 1u);
}

TEST_F(ConnectionTest, SocketErrorShowsTheBoxThenClosesTheSocket)
{
    attempt();
    script().expectMsgBox("Network is down").title("UDP Error Occurred");
    // Called directly with an error number and text; the box shows the text alone, with no icon.
    // The socket is closed after the box.
    link().udpClient_Error(10050, QStringLiteral("Network is down"));
    EXPECT_EQ(script().records()[0].icon, 0);
    EXPECT_FALSE(link().udpClient.isBound());
    EXPECT_TRUE(w().tmrUDP.Enabled()); // nothing else changes
}

TEST_F(ConnectionTest, ClosingTheWindowWhileABoxOrADialogIsOpenSendsNothingMore)
{
    // The refusal opens first a box and then the connect dialog, and the window may be closed
    // during either, so both are tried.
    for (const bool dialog : {false, true}) {
        SCOPED_TRACE(dialog ? "dialog" : "box");
        // The first round ends with the main window gone, so the second needs a new one before its
        // settings are filled in.
        if (!main) load();
        G.NickName = QStringLiteral("me");
        G.LastServer = QStringLiteral("127.0.0.1");
        G.ServerPort = static_cast<int16_t>(peer.port());
        G.LocalPort = static_cast<int16_t>(freeUdpPort(10));
        // The link is detached before the recorder is destroyed; the other way round it would keep
        // a pointer to an object that is gone. The datagrams then reach the window's own handling,
        // which shows the real boxes.
        main->serverLink().setHandlers(nullptr);
        recorder.reset();
        attempt();
        auto closeMain = [&] { main->close(); };
        // The box comes in both rounds, but closes the window only in the first; in the second the
        // dialog's action does it.
        script().expectMsgBox("That nickname is in use").during([&] {
            if (!dialog) closeMain();
        });
        if (dialog) script().expectModal("frmConnect", [&](QWidget*) { closeMain(); });
        peer.sendFrame("SERVER", "DUPUSER", "");
        // Either state will do, since the window may already be destroyed by the time the wait
        // looks. The null test has to come first.
        ASSERT_TRUE(Pump::waitFor([&] { return !main || main->Unloading; }));
        Pump::events(10);
        // The unload says goodbye; nothing follows it, no new attempt.
        while (const auto f = peer.receive(300))
            EXPECT_EQ(DatagramFrame::parse(f->bytes).type, QByteArray("LOGOFF"));
        // The closed form is cleared away and pending events are run before the pointer is
        // dropped, so the next round starts without leftovers.
        Forms::reapPending();
        Pump::events();
        main = nullptr;
    }
}
