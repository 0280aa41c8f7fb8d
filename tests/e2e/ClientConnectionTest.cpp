// The client's connection for real: the built ztchat started from a Client.INI with AutoConnect
// against a scripted server, and the client in this process against a spawned ztchat-server.

#include "connection/ConnectionTestSupport.h"
#include "platform/LocalAddresses.h"
#include "platform/RichTextBox.h"
#include "support/Leftovers.h"
#include "support/TestServer.h"

#include <QLabel>
#include <QProcess>

namespace {

// Pads a name to the fixed cell width the frames use: 16 bytes, as the 40-byte CONNECT record
// shows with its channel cell starting at 24.
QByteArray cell(const QByteArray& s)
{
    return DatagramFrame::nameCell(s);
}

// AutoConnect=True makes the client send its CONNECT while it loads, so whatever listens on
// serverPort must be bound before a client reads these lines.
QStringList iniFor(int serverPort, int localPort, const QString& nick)
{
    return {QStringLiteral("Autosave=False"),
            QStringLiteral("LastServer=127.0.0.1"),
            QStringLiteral("ServerPort=%1").arg(serverPort),
            QStringLiteral("LocalPort=%1").arg(localPort),
            QStringLiteral("AutoConnect=True"),
            QStringLiteral("NickName=") + nick,
            QStringLiteral("StartChannel=Public")};
}

// The next datagram of that type and sender name, skipping the others.
std::optional<DatagramFrame::Fields> takeUntil(UdpPeer& p, const QByteArray& type, const QByteArray& name)
{
    // A datagram that does not match is consumed, so a later call cannot find it. The name is
    // trimmed because it arrives padded to its cell, while the type is compared as it is.
    while (const auto r = p.receiveFrame())
        if (r->type == type && r->name.trimmed() == name) return r;
    return std::nullopt;
}

} // namespace

// ---- The built program ----

class ClientProgramTest : public MainWindowTest
{
protected:
    // The process runs in the scratch directory from a program copied there, so it is stopped
    // before the base class tears down. If a test failed before starting it, the state is
    // NotRunning and there is nothing to kill.
    void TearDown() override
    {
        if (client.state() != QProcess::NotRunning) {
            client.kill();
            client.waitForFinished(3000);
        }
        MainWindowTest::TearDown();
    }
    QProcess client;
};

TEST_F(ClientProgramTest, AutoConnectSendsTheConnectRecordAndAnswersTheServer)
{
    UdpPeer server;
    ASSERT_TRUE(server.bound());
    const int localPort = freeUdpPort();
    writeIni(iniFor(server.port(), localPort, QStringLiteral("Alice")));
    const QString program = copyProgramToScratch(QStringLiteral("ztchat"));
    ASSERT_FALSE(program.isEmpty());
    // setProcessEnvironment replaces the child's whole environment, so it starts from this
    // process's own and adds only the platform plug-in that needs no display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    client.setProcessEnvironment(env);
    client.setWorkingDirectory(scratch());
    endsWithThisProcess(client);
    client.start(program, {});
    ASSERT_TRUE(client.waitForStarted(5000));

    const auto request = server.receive(10000);
    ASSERT_TRUE(request) << "no CONNECT from the client";
    EXPECT_EQ(request->senderPort, quint16(localPort));
    const QByteArray bytes = request->bytes;
    // The header is 12 bytes of type, 16 of name and 4 digits of data length, 32 in all. The
    // record is 4 + 15 + 5 + 16 = 40, hence "0040". The slices below rely on these offsets.
    ASSERT_EQ(bytes.size(), 32 + 40) << printableDatagram(bytes).toStdString();
    EXPECT_EQ(bytes.left(32), QByteArray("CONNECT     Alice           0040"));
    const QByteArray record = bytes.mid(32);
    EXPECT_EQ(record.left(4), QByteArray("5.01"));
    // The address the client took from this machine at start-up: blank on one with loopback alone.
    EXPECT_EQ(record.mid(4, 15), LocalAddresses::firstIPv4().toLatin1().leftJustified(15, ' ', true));
    // Five characters hold the largest port, 65535; a shorter one such as 3999 is followed by a
    // blank.
    EXPECT_EQ(record.mid(19, 5), QByteArray::number(localPort).leftJustified(5));
    EXPECT_EQ(record.mid(24), cell("Public"));

    server.setTarget(quint16(localPort));
    server.sendFrame("SERVER", "CONNECT", "");
    server.sendFrame("SERVER", "CHANNEL", "Public");
    // Takes the very next datagram rather than skipping to a type, so the client must send nothing
    // between its CONNECT and this INFO.
    const auto info = server.receiveFrame(10000);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->type, QByteArray("INFO"));
    EXPECT_EQ(info->data.size(), 90);

    server.sendFrame("SERVER", "PING", "");
    EXPECT_TRUE(server.expect("PING        Alice           0001 ", 10000));
    // A stranger on another port changes nothing: the next answer is still to the server's ping.
    UdpPeer stranger;
    // The frame carries the name SERVER and comes from the same machine, so only the sending port
    // tells it from a real one. The first ping's answer has already been consumed, so the last
    // check needs a fresh one.
    stranger.sendTo(quint16(localPort), DatagramFrame::build("SERVER", "DOWN", ""));
    server.sendFrame("SERVER", "PING", "");
    EXPECT_TRUE(server.expect("PING        Alice           0001 ", 10000));
}

// ---- The client in this process against ztchat-server ----

class ClientServerTest : public ConnectionTest
{
protected:
    // Starts the server but no client: each test calls loadConnecting when its other peers are
    // ready. serverArguments is virtual and is called here, not in a constructor, so a derived
    // fixture's override takes effect.
    void SetUp() override
    {
        ZtTest::SetUp();
        server = std::make_unique<TestServer>(serverArguments());
        ASSERT_TRUE(server->start()) << server->error().toStdString();
    }
    void TearDown() override
    {
        // Reverse order of set-up: the client side goes first, while its server still runs. The
        // pointer is null if set-up failed before creating the server.
        ConnectionTest::TearDown();
        if (server) server->stop();
    }
    virtual QStringList serverArguments() const { return {}; }

    // The window loads from a Client.INI that connects it at once.
    void loadConnecting(const QString& nick)
    {
        writeIni(iniFor(server->port(), freeUdpPort(), nick));
        frmClient& client = load();
        // The recorder is built around the window's own handlers, so tests can check both the
        // recorded calls and the window. It is installed after load(), so calls handled during
        // loading are not in it.
        recorder = std::make_unique<RecordingHandlers>(client.serverLink().mainWindowHandlers());
        client.serverLink().setHandlers(recorder.get());
    }

    ::testing::AssertionResult login(UdpPeer& p, const QByteArray& nick)
    {
        p.setTarget(server->port());
        // The same 40-byte record the client sends: "5.01", the address padded to 15, the port to
        // 5, then the channel cell. The replies are expected in this order, and the first mismatch
        // is returned as the failure.
        p.sendFrame("CONNECT", nick, "5.01127.0.0.1      3999 " + cell("Public"));
        if (auto r = p.expectFrame("SERVER", "CONNECT", ""); !r) return r;
        if (auto r = p.expectFrame("STATUS", cell(nick), "YYYYY"); !r) return r;
        return p.expectFrame("SERVER", "CHANNEL", "Public");
    }

    std::unique_ptr<TestServer> server;
};

TEST_F(ClientServerTest, ClientConnectsJoinsTheStartChannelAndChats)
{
    loadConnecting(QStringLiteral("Alice"));
    ASSERT_TRUE(Pump::waitFor([] { return G.IsConnected; }, 5000));
    EXPECT_TRUE(Pump::waitFor([&] { return w().tabCaption(1) == QLatin1String("Public"); }, 5000));
    EXPECT_EQ(w().panelText(1), QStringLiteral("Connected"));
    EXPECT_EQ(w().windowTitle(), QStringLiteral("Zolvane Trevik Chat Client"));
    EXPECT_TRUE(server->waitForOutput(QStringLiteral("INFO")));

    UdpPeer bob;
    ASSERT_TRUE(login(bob, "Bob"));
    EXPECT_TRUE(bob.expectFrame("REFRESH", "Public", cell("Alice") + cell("Bob")));
    // The client hears of Bob too.
    ASSERT_TRUE(Pump::waitFor([&] {
        // The whole list is compared, two 16-byte cells in order of login, so an earlier list with
        // Alice alone does not match.
        for (const auto& c : recorder->calls)
            if (c.handler == "userList" && c.data == QString::fromLatin1(cell("Alice") + cell("Bob")))
                return true;
        return false;
    }));

    // Drops the calls made during login, so the wait below can only be satisfied by Bob's line.
    recorder->calls.clear();
    bob.sendFrame("CHAT", "Bob", "00000000hello Alice");
    ASSERT_TRUE(Pump::waitFor([&] {
        for (const auto& c : recorder->calls)
            if (c.handler == "chatLine") return true;
        return false;
    }));
    // This refers into the recorder's list, so it is checked before anything below could let
    // another call be recorded. The chat line is expected to be the last call.
    const auto& chat = recorder->calls.back();
    EXPECT_EQ(chat.data, QStringLiteral("00000000hello Alice"));
    EXPECT_EQ(chat.kind, QStringLiteral("NORMAL"));
    EXPECT_EQ(chat.tab, 1);
    EXPECT_EQ(link().DatagramName, QStringLiteral("Bob             "));

    w().Send_UDP_Message(QStringLiteral("CHAT"), G.NickName, QStringLiteral("00000255hi Bob"));
    // Frames of other types or senders may be queued for Bob already; they are passed over until
    // Alice's line comes.
    const auto line = takeUntil(bob, "CHAT", "Alice");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->data, QByteArray("00000255hi Bob"));
}

TEST_F(ClientServerTest, NicknameInUseIsRefusedAndTheConnectDialogOpens)
{
    UdpPeer first;
    ASSERT_TRUE(login(first, "Alice"));
    // Both answers are scripted before loading, because the client connects as it loads and the
    // refusal can open the message box at once.
    script().expectMsgBox("That nickname is in use, please choose another one.  ").title("Duplicate User");
    script().expectModal("frmConnect");
    loadConnecting(QStringLiteral("Alice"));
    // Two records are the message box and the connect dialog. Waiting for them first gives the
    // negative checks below their meaning: before the refusal they would hold anyway.
    ASSERT_TRUE(Pump::waitFor([&] { return script().records().size() == 2; }, 5000));
    Pump::events(3);
    EXPECT_FALSE(G.IsConnected);
    EXPECT_FALSE(w().tmrUDP.Enabled());
}

class ClientServerPingTest : public ClientServerTest
{
protected:
    // Passed to the server by the base SetUp, so it pings soon enough for the test's 5-second
    // waits.
    QStringList serverArguments() const override { return {"--ping-interval", "100"}; }
};

TEST_F(ClientServerPingTest, ServersPingIsAnsweredWithPing)
{
    loadConnecting(QStringLiteral("Alice"));
    ASSERT_TRUE(Pump::waitFor([] { return G.IsConnected; }, 5000));
    // The client's own keep-alive does not tick in tests: a "PING" from it answers the server's.
    ASSERT_TRUE(Pump::waitFor([&] { return w().panelText(2) == QLatin1String("PING"); }, 5000));
    // The panel shows only the client's side; this shows the answer reached the server. Its output
    // separates the fields with bars: type padded to 12, name to 16, length 0001 and a single
    // blank as data.
    EXPECT_TRUE(Pump::waitFor(
        [&] { return server->output().contains(QStringLiteral(" PING        |Alice           |0001| ")); },
        5000));
}
