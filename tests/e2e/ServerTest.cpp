// ztchat-server as the client sees it: scripted UDP peers on 127.0.0.1, datagrams byte for byte.

#include "connection/DatagramFrame.h"
#include "connection/LoginRecords.h"
#include "support/TestServer.h"
#include "support/UdpPeer.h"

#include <gtest/gtest.h>

namespace {

using DatagramFrame::build;

// Pads a name to the 16 bytes of the frame's name field, so "Alice" gets eleven spaces. Names
// inside the data are padded the same way, which lets two of them follow each other without a
// separator.
QByteArray cell(const QByteArray& s)
{
    return DatagramFrame::nameCell(s);
}

// Version, address, local port, start channel cell, password.
QByteArray connectRecord(const QByteArray& channel, const QByteArray& password = "")
{
    // The fields have fixed widths and no separators: 4 for the version, 15 for the address, 5 for
    // the port and 16 for the channel, 40 bytes in all. The password is whatever follows, so with
    // "hunter2" the record is 47 bytes long.
    return QByteArray("5.01") + DatagramFrame::fitted(QByteArray("127.0.0.1"), 15) +
           DatagramFrame::fitted(QByteArray("3201"), 5) + cell(channel) + password;
}

// Alice's "INFO" record, with the second phone given.
QByteArray aliceInfo(const char* phone2)
{
    return LoginRecords::infoRecord(QStringLiteral("Alice Liddell"), QStringLiteral("555-0100"),
                                    QString::fromLatin1(phone2), QStringLiteral("Wonderland"),
                                    QStringLiteral("rabbit-hole"))
        .toLatin1();
}

// What the server says on its own behalf has "SERVER" as its type and the actual command in the
// name field, where other frames carry a user or channel.
QByteArray serverFrame(const QByteArray& sub, const QByteArray& data = "")
{
    return build("SERVER", sub, data);
}

// The rights every user gets right after the acceptance (and the operator modes).
QByteArray rightsFrame(const QByteArray& nick)
{
    return build("STATUS", cell(nick), "YYYYY");
}

// Holds one server process and three peers. GoogleTest builds a new fixture for each test, so
// users, channels and passwords do not carry over. The peers have sources of their own because the
// server knows a user by the source of the datagrams.
class ServerTest : public ::testing::Test
{
protected:
    // Derived fixtures pass command line options through here. The default argument keeps the
    // class default constructible, as TEST_F needs.
    explicit ServerTest(QStringList args = {}) : server(std::move(args)) {}

    void SetUp() override
    {
        // The server must be up before its port can be handed to the peers. A fatal failure here
        // keeps the test body from running.
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        for (UdpPeer* p : {&alice, &bob, &carol}) {
            ASSERT_TRUE(p->bound());
            p->setTarget(server.port());
        }
    }

    // Logs in and takes the "CONNECT", "STATUS" and "CHANNEL" answers; the user list is the caller's.
    ::testing::AssertionResult login(UdpPeer& p, const QByteArray& nick, const QByteArray& channel = "Public")
    {
        // The answers are compared strictly in order and the first mismatch is returned. This
        // suits ordinary users only: a named operator gets a mode frame between "CONNECT" and
        // "STATUS", and a refused channel password puts "PASSWORD" before "CHANNEL", so tests of
        // those cases send the record themselves.
        p.sendFrame("CONNECT", nick, connectRecord(channel));
        if (auto r = p.expect(serverFrame("CONNECT")); !r) return r;
        if (auto r = p.expect(rightsFrame(nick)); !r) return r;
        return p.expect(serverFrame("CHANNEL", channel));
    }

    // Takes everything on its way to p, up to the answer to a "PONG".
    void catchUp(UdpPeer& p)
    {
        // The "PONG" asks the server for a "PING", which comes after the frames already sent to p,
        // so reading up to it empties the queue. The periodic ping is the same frame, so with a
        // short ping interval the answer could not be told from it.
        p.sendFrame("PONG", "x", " ");
        while (const auto r = p.receive())
            if (r->bytes == serverFrame("PING")) return;
        // Reached when receive() has nothing more to give before the answer was seen.
        ADD_FAILURE() << "no answer to PONG";
    }

    // Nothing else is on its way to p: the answer to a "PONG" comes next.
    ::testing::AssertionResult settled(UdpPeer& p)
    {
        // Earlier frames must have been taken first, by expect() or catchUp(), as any frame still
        // waiting is compared in place of the answer and fails the check.
        p.sendFrame("PONG", "x", " ");
        return p.expect(serverFrame("PING"));
    }

    TestServer server;
    UdpPeer alice, bob, carol;
};

// The frames for Alice are spelled out byte by byte instead of being made with build(), so they
// also pin the layout: 12 bytes of type, 16 of name, four digits of data length, then the data.
// One user in the list makes 0016.
TEST_F(ServerTest, ConnectIsAnsweredWithConnectRightsChannelAndTheUserListOfTheChannel)
{
    alice.sendFrame("CONNECT", "Alice", connectRecord("Public"));
    EXPECT_TRUE(alice.expect("SERVER      CONNECT         0000"));
    EXPECT_TRUE(alice.expect("STATUS      Alice           0005YYYYY"));
    EXPECT_TRUE(alice.expect("SERVER      CHANNEL         0006Public"));
    EXPECT_TRUE(alice.expect("REFRESH     Public          0016Alice           "));

    ASSERT_TRUE(login(bob, "Bob"));
    EXPECT_TRUE(bob.expectFrame("REFRESH", cell("Public"), cell("Alice") + cell("Bob")));
    // A newcomer in her channel brings Alice two frames, first the longer list and then the
    // "SIGNON". Bob gets the list alone.
    EXPECT_TRUE(alice.expectFrame("REFRESH", cell("Public"), cell("Alice") + cell("Bob")));
    EXPECT_TRUE(alice.expect(serverFrame("SIGNON", cell("Bob") + "Public")));
    EXPECT_TRUE(settled(alice));
    EXPECT_TRUE(settled(bob));
}

TEST_F(ServerTest, EmptyStartChannelMeansPublic)
{
    alice.sendFrame("CONNECT", "Alice", connectRecord(""));
    EXPECT_TRUE(alice.expect(serverFrame("CONNECT")));
    EXPECT_TRUE(alice.expect(rightsFrame("Alice")));
    EXPECT_TRUE(alice.expect(serverFrame("CHANNEL", "Public")));
}

TEST_F(ServerTest, NicknameInUseIsRefusedWithDupuser)
{
    ASSERT_TRUE(login(alice, "Alice"));
    catchUp(alice);
    // The same name, the same name in other case, and a blank one. Names are compared without
    // regard to case, and a blank name gets the same answer as a taken one.
    for (const QByteArray& nick : {QByteArray("Alice"), QByteArray("aLICE"), QByteArray("   ")}) {
        carol.sendFrame("CONNECT", nick, connectRecord("Public"));
        EXPECT_TRUE(carol.expect("SERVER      DUPUSER         0000")) << nick.constData();
    }
    EXPECT_TRUE(settled(alice)); // no one joined her channel

    // Refused is not connected: nothing is taken from that source until it logs in.
    carol.sendFrame("CHAT", "Carol", "00000000hello");
    EXPECT_TRUE(settled(alice));
    // login() wants "CONNECT" as the first answer, so it also shows that the chat sent before
    // brought Carol nothing.
    ASSERT_TRUE(login(carol, "Carol"));

    // The same source connecting again starts afresh, it is no duplicate.
    catchUp(alice);
    ASSERT_TRUE(login(alice, "Alice"));
}

// A bar in a name would split it in the buddy answer, where "A|B" reads as users A and B.
TEST_F(ServerTest, ANicknameWithABarIsRefusedWithDupuser)
{
    ASSERT_TRUE(login(alice, "Alice"));
    catchUp(alice);
    // The bar is tried inside the name, as the whole name and at the end.
    for (const QByteArray& nick : {QByteArray("A|B"), QByteArray("|"), QByteArray("Alice|")}) {
        carol.sendFrame("CONNECT", nick, connectRecord("Public"));
        EXPECT_TRUE(carol.expect(serverFrame("DUPUSER"))) << nick.constData();
    }
    EXPECT_TRUE(settled(alice)); // no one joined her channel
    alice.sendFrame("GETBUDDIES", "Alice", " ");
    // The buddy answer lists Alice alone, so none of the refused names was entered. Carol's source
    // can still log in under a name without a bar.
    EXPECT_TRUE(alice.expect(serverFrame("BUDDYLIST", "|Alice|")));
    ASSERT_TRUE(login(carol, "AB"));
}

TEST_F(ServerTest, ChatGoesToEveryMemberWithTheReceiversOwnTab)
{
    ASSERT_TRUE(login(alice, "Alice"));
    ASSERT_TRUE(login(bob, "Bob"));
    catchUp(alice);
    catchUp(bob);

    // The digit after a command is the sender's tab, and no digit means the tab that got the start
    // channel at login. "NONE" in the place of the password means there is none.
    alice.sendFrame("CREATE2", "Alice", cell("Room") + "NONE");
    EXPECT_TRUE(alice.expect(serverFrame("CHANNEL", "Room")));
    EXPECT_TRUE(alice.expectFrame("REFRESH2", cell("Room"), cell("Alice")));
    bob.sendFrame("CREATE4", "Bob", cell("room"));
    // Bob asked for "room" and is told "Room": channel names match without regard to case, and the
    // spelling of the one who created the channel stays.
    EXPECT_TRUE(bob.expect(serverFrame("CHANNEL", "Room")));
    EXPECT_TRUE(bob.expectFrame("REFRESH4", cell("Room"), cell("Alice") + cell("Bob")));
    EXPECT_TRUE(alice.expectFrame("REFRESH2", cell("Room"), cell("Alice") + cell("Bob")));

    bob.sendFrame("CHAT4", "Bob", "00255000hi in the room");
    // The same channel is tab 2 for Alice and tab 4 for Bob, so one "CHAT4" goes out as "CHAT2" to
    // her and comes back as "CHAT4" to him. The data is passed on unchanged, its eight leading
    // digits included.
    EXPECT_TRUE(alice.expectFrame("CHAT2", cell("Bob"), "00255000hi in the room"));
    EXPECT_TRUE(bob.expectFrame("CHAT4", cell("Bob"), "00255000hi in the room"));

    // The sender is the one the server knows by the source, whatever the name field says.
    alice.sendFrame("CHAT", "Mallory", "00000000in public");
    EXPECT_TRUE(alice.expectFrame("CHAT", cell("Alice"), "00000000in public"));
    EXPECT_TRUE(bob.expectFrame("CHAT", cell("Alice"), "00000000in public"));

    // A tab without a channel has no one to talk to.
    alice.sendFrame("CHAT5", "Alice", "00000000nobody");
    EXPECT_TRUE(settled(alice));
    EXPECT_TRUE(settled(bob));
}

TEST_F(ServerTest, FirstCreateSetsThePasswordOthersMustGiveIt)
{
    ASSERT_TRUE(login(alice, "Alice"));
    ASSERT_TRUE(login(bob, "Bob"));
    catchUp(alice);
    catchUp(bob);

    alice.sendFrame("CREATE3", "Alice", cell("Vault") + "abc");
    EXPECT_TRUE(alice.expect(serverFrame("CHANNEL", "Vault")));
    EXPECT_TRUE(alice.expectFrame("REFRESH3", cell("Vault"), cell("Alice")));

    // "NONE" and an empty password do not open a channel that has one. "ABC" fails against "abc",
    // as passwords, unlike names, are compared with regard to case.
    for (const QByteArray& wrong :
         {QByteArray("wrong"), QByteArray("NONE"), QByteArray(""), QByteArray("ABC")}) {
        bob.sendFrame("CREATE3", "Bob", cell("Vault") + wrong);
        EXPECT_TRUE(bob.expect("SERVER      PASSWORD        0000")) << wrong.constData();
    }
    EXPECT_TRUE(settled(alice)); // the refused did not join

    bob.sendFrame("CREATE3", "Bob", cell("Vault") + "abc");
    EXPECT_TRUE(bob.expect(serverFrame("CHANNEL", "Vault")));
    EXPECT_TRUE(bob.expectFrame("REFRESH3", cell("Vault"), cell("Alice") + cell("Bob")));

    // At connect time the password follows the start channel; refused, the user lands in Public.
    carol.sendFrame("CONNECT", "Carol", connectRecord("vault", "nope"));
    // The refusal stands between the rights and the channel answer, so the login still completes.
    // "vault" was recognised as the existing "Vault", otherwise it would have been created with
    // "nope" as its password.
    EXPECT_TRUE(carol.expect(serverFrame("CONNECT")));
    EXPECT_TRUE(carol.expect(rightsFrame("Carol")));
    EXPECT_TRUE(carol.expect(serverFrame("PASSWORD")));
    EXPECT_TRUE(carol.expect(serverFrame("CHANNEL", "Public")));

    // "NONE" and an empty password both create a channel without one.
    catchUp(alice);
    alice.sendFrame("CREATE5", "Alice", cell("Open") + "NONE");
    EXPECT_TRUE(alice.expect(serverFrame("CHANNEL", "Open")));
    catchUp(alice);
    alice.sendFrame("CREATE6", "Alice", cell("Open2"));
    EXPECT_TRUE(alice.expect(serverFrame("CHANNEL", "Open2")));
    catchUp(bob);
    // A channel created without a password takes whatever password a later user sends, and does
    // not adopt it as its own.
    bob.sendFrame("CREATE5", "Bob", cell("Open") + "anything");
    EXPECT_TRUE(bob.expect(serverFrame("CHANNEL", "Open")));
    catchUp(bob);
    bob.sendFrame("CREATE6", "Bob", cell("Open2") + "x");
    EXPECT_TRUE(bob.expect(serverFrame("CHANNEL", "Open2")));
}

TEST_F(ServerTest, JoiningAnotherChannelInATabLeavesTheOldOne)
{
    ASSERT_TRUE(login(alice, "Alice"));
    ASSERT_TRUE(login(bob, "Bob"));
    catchUp(alice);
    catchUp(bob);

    bob.sendFrame("CREATE", "Bob", cell("Elsewhere") + "NONE");
    EXPECT_TRUE(bob.expect(serverFrame("CHANNEL", "Elsewhere")));
    // Bob leaves the channel but stays logged on, so Alice gets a shorter list and no "SIGNOFF".
    // The settled() check below would trip over one.
    EXPECT_TRUE(alice.expectFrame("REFRESH", cell("Public"), cell("Alice")));
    EXPECT_TRUE(bob.expectFrame("REFRESH", cell("Elsewhere"), cell("Bob")));
    EXPECT_TRUE(settled(alice));
    EXPECT_TRUE(settled(bob));
}

TEST_F(ServerTest, WhisperStickyAndPageReachTheNamedUserOnly)
{
    ASSERT_TRUE(login(alice, "Alice"));
    ASSERT_TRUE(login(bob, "Bob"));
    catchUp(alice);
    catchUp(bob);

    struct Case
    {
        QByteArray type, expectedType, expectedName;
        bool senderInData;
    };
    // The first three keep their type and carry the sender in the name field. A page arrives as a
    // "SERVER" frame whose name field holds "PAGE", so the sender moves to the front of the data,
    // which grows from 12 to 28 bytes.
    for (const Case& c :
         {Case{"WHISPER", "WHISPER", cell("Alice"), false}, Case{"STICKY1", "STICKY1", cell("Alice"), false},
          Case{"STICKY2", "STICKY2", cell("Alice"), false}, Case{"PAGE", "SERVER", cell("PAGE"), true}}) {
        alice.sendFrame(c.type, "Alice", cell("bob") + "00000255psst");
        const QByteArray data = (c.senderInData ? cell("Alice") : QByteArray()) + "00000255psst";
        EXPECT_TRUE(bob.expectFrame(c.expectedType, c.expectedName, data)) << c.type.constData();
    }
    // Unlike chat, these are not echoed to the sender.
    EXPECT_TRUE(settled(alice));
    EXPECT_TRUE(settled(bob));

    alice.sendFrame("WHISPER", "Alice", cell("Nobody") + "00000000hello?");
    EXPECT_TRUE(alice.expect(serverFrame("MESSAGE", "Nobody is not logged on.")));
}

TEST_F(ServerTest, BroadGoesToEveryone)
{
    ASSERT_TRUE(login(alice, "Alice"));
    // Bob starts in another channel, so the two share none and the message can reach Alice only
    // because it disregards channels.
    ASSERT_TRUE(login(bob, "Bob", "Other"));
    catchUp(alice);
    catchUp(bob);

    bob.sendFrame("BROAD", "Bob", "Fire drill at noon");
    EXPECT_TRUE(alice.expectFrame("BROAD", cell("Bob"), "Fire drill at noon"));
    EXPECT_TRUE(bob.expectFrame("BROAD", cell("Bob"), "Fire drill at noon"));
}

TEST_F(ServerTest, LogoffRemovesTheUserAndRefreshesTheLists)
{
    ASSERT_TRUE(login(alice, "Alice"));
    ASSERT_TRUE(login(bob, "Bob"));
    // Both are now in "Side" as well as "Public", in differently numbered tabs. Alice therefore
    // has two lists to be corrected when Bob leaves, "REFRESH" and "REFRESH2".
    alice.sendFrame("CREATE2", "Alice", cell("Side"));
    bob.sendFrame("CREATE3", "Bob", cell("Side"));
    catchUp(alice);
    catchUp(bob);

    bob.sendFrame("LOGOFF", "Bob", " ");
    // Both of Alice's tabs that showed Bob get a list without him, in either order, then the log-off.
    std::vector<QByteArray> got;
    for (int i = 0; i < 2; ++i)
        if (auto r = alice.receive()) got.push_back(r->bytes);
    EXPECT_EQ(got.size(), 2u);
    EXPECT_TRUE(alice.expect(serverFrame("SIGNOFF", cell("Bob"))));
    EXPECT_NE(std::find(got.begin(), got.end(), build("REFRESH", cell("Public"), cell("Alice"))), got.end());
    EXPECT_NE(std::find(got.begin(), got.end(), build("REFRESH2", cell("Side"), cell("Alice"))), got.end());

    // Gone: the name is free and the old source is not heard.
    bob.sendFrame("CHAT", "Bob", "00000000still here?");
    EXPECT_TRUE(settled(alice));
    ASSERT_TRUE(login(carol, "Bob"));
}

TEST_F(ServerTest, RefreshRequestIsAnsweredWithUserRows)
{
    ASSERT_TRUE(login(alice, "Alice"));
    ASSERT_TRUE(login(bob, "Bob"));
    alice.sendFrame("INFO", "Alice", aliceInfo("555-0199"));
    catchUp(bob);
    bob.sendFrame("REFRESH", "Bob", cell("public"));
    // A row is nickname, real name, phone and three flags, each ended by a bar. Bob sent no
    // "INFO", so his names and phone stay empty: "Bob|||NNN|". Alice's second phone is not part of
    // the row.
    EXPECT_TRUE(bob.expect(serverFrame("REFRESH", "Alice|Alice Liddell|555-0100|NNN|Bob|||NNN|")));
    bob.sendFrame("REFRESH", "Bob", cell("No such"));
    // An unknown channel is answered with an empty list, not with silence or an error.
    EXPECT_TRUE(bob.expect(serverFrame("REFRESH")));
}

TEST_F(ServerTest, EveryOtherUserHearsOfALogOnWithItsChannelAndOfTheLogOff)
{
    ASSERT_TRUE(login(alice, "Alice"));
    catchUp(alice);
    ASSERT_TRUE(login(bob, "Bob", "Other"));
    // The data is the nickname as a 16 byte cell and then the start channel without padding. Alice
    // is not in "Other", so no list comes with it.
    EXPECT_TRUE(alice.expect(serverFrame("SIGNON", cell("Bob") + "Other")));
    EXPECT_TRUE(settled(alice));
    EXPECT_TRUE(bob.expectFrame("REFRESH", cell("Other"), cell("Bob")));
    EXPECT_TRUE(settled(bob)); // no word of the newcomer's own log-on

    // Connecting again from the same source is a log-off and a new log-on.
    ASSERT_TRUE(login(bob, "Bob"));
    EXPECT_TRUE(alice.expect(serverFrame("SIGNOFF", cell("Bob"))));
    catchUp(alice);
    bob.sendFrame("LOGOFF", "Bob", " ");
    while (const auto r = alice.receive())
        if (r->bytes.startsWith("SERVER      SIGNOFF")) {
            EXPECT_EQ(r->bytes, serverFrame("SIGNOFF", cell("Bob")));
            break;
        }
    EXPECT_TRUE(settled(alice));
}

TEST_F(ServerTest, GetBuddiesNamesEveryLoggedOnUserBetweenBars)
{
    ASSERT_TRUE(login(alice, "Alice"));
    // Bob is in a channel Alice is not in, so the answer must cover the whole server and not just
    // her channel.
    ASSERT_TRUE(login(bob, "Bob", "Other"));
    catchUp(alice);
    alice.sendFrame("GETBUDDIES", "Alice", " ");
    const auto r = alice.receive();
    ASSERT_TRUE(r);
    const DatagramFrame::Fields f = DatagramFrame::parse(r->bytes);
    EXPECT_EQ(f.name.trimmed(), QByteArray("BUDDYLIST"));
    // The order is the server's; each name stands alone between bars.
    EXPECT_TRUE(f.data == "|Alice|Bob|" || f.data == "|Bob|Alice|") << f.data.constData();
}

TEST_F(ServerTest, CommandWordsReportOnUsers)
{
    ASSERT_TRUE(login(alice, "Alice"));
    // The caret in the channel name is there for the user list further down, where "^" separates
    // the fields. The channel itself keeps it, as login() checks.
    ASSERT_TRUE(login(bob, "Bob", "Other^Side"));
    alice.sendFrame("INFO", "Alice", aliceInfo(""));
    catchUp(bob);

    // The command word takes a name padded to a cell here and a bare one with "phone Alice" below,
    // in either case. Each line of the report comes as a frame of its own, in this order.
    bob.sendFrame("COMMAND", "Bob", "WHOIS " + cell("alice"));
    for (const QByteArray& line : {QByteArray("Nickname:   Alice"), QByteArray("Real name:  Alice Liddell"),
                                  QByteArray("Channels:   Public"), QByteArray("About:      Wonderland"),
                                  QByteArray("Host:       rabbit-hole"), QByteArray("Version:    5.01")})
        EXPECT_TRUE(bob.expect(serverFrame("RESPONSE", line)));
    bob.sendFrame("COMMAND", "Bob", "phone Alice");
    EXPECT_TRUE(bob.expect(serverFrame("RESPONSE", "Nickname:   Alice")));
    EXPECT_TRUE(bob.expect(serverFrame("RESPONSE", "Phone:      555-0100")));
    bob.sendFrame("COMMAND", "Bob", "PHONE " + cell("Bob"));
    EXPECT_TRUE(bob.expect(serverFrame("RESPONSE", "Bob has given no phone number.")));
    bob.sendFrame("COMMAND", "Bob", "WHOIS " + cell("Nobody"));
    EXPECT_TRUE(bob.expect(serverFrame("RESPONSE", "Nobody is not logged on.")));

    // Nickname, address, version, channel and real name; a "^" in a field would shift the rest.
    bob.sendFrame("COMMAND", "Bob", "USERS");
    // Each user takes five fields, each ended by "^". Bob's channel "Other^Side" is sent as "Other
    // Side" to keep that count, and his missing real name leaves the two carets at the end.
    EXPECT_TRUE(bob.expect(serverFrame(
        "R_USERLIST", "  Alice^127.0.0.1^5.01^Public^Alice Liddell^Bob^127.0.0.1^5.01^Other Side^^")));
    bob.sendFrame("COMMAND", "Bob", "frobnicate now");
    // The unknown word is repeated in capitals without its argument, and as a "MESSAGE", not a
    // "RESPONSE".
    EXPECT_TRUE(bob.expect(serverFrame("MESSAGE", "Unknown command: FROBNICATE")));
    EXPECT_TRUE(settled(bob));
}

TEST_F(ServerTest, GarbageAndStrangersChangeNothing)
{
    ASSERT_TRUE(login(alice, "Alice"));
    catchUp(alice);
    // Sent from a source that is logged in, so the contents alone must make the server ignore
    // them: nothing at all, one byte, a leading blank, an overlong datagram without a length, and
    // raw bytes. The last has its size given because its first byte is zero and would end the
    // string.
    for (const QByteArray& junk :
         {QByteArray(), QByteArray("X"), QByteArray(" CHAT       Alice           0002hi"),
          QByteArray("CHAT") + QByteArray(20000, 'C'), QByteArray("\x00\xff\x80 ", 4)})
        alice.send(junk);
    carol.sendFrame("CHAT", "Alice", "00000000I am Alice"); // not logged in
    carol.sendFrame("PONG", "Carol", " ");                  // no answer for strangers either
    EXPECT_TRUE(settled(alice));
    ASSERT_TRUE(login(carol, "Carol")); // and carol's first answer is the connect
    EXPECT_TRUE(server.isRunning());
}

TEST_F(ServerTest, PrintsALinePerDatagramWithPasswordsMasked)
{
    alice.sendFrame("CONNECT", "Alice", connectRecord("Secret", "hunter2"));
    ASSERT_TRUE(alice.expect(serverFrame("CONNECT")));
    ASSERT_TRUE(alice.expect(rightsFrame("Alice")));
    ASSERT_TRUE(alice.expect(serverFrame("CHANNEL", "Secret")));
    alice.sendFrame("CREATE2", "Alice", cell("Vault") + "swordfish");
    catchUp(alice);
    // The "PONG" of catchUp() was sent after the "CREATE2", so once its line is out the earlier
    // ones are too. Without the wait, the checks that a password is absent could pass merely
    // because nothing had been printed yet.
    ASSERT_TRUE(server.waitForOutput("PONG"));
    const QString out = server.output();
    // 0047 is the real data length, 40 bytes of fixed fields and 7 of password: the masking
    // changes what is printed, not the count.
    EXPECT_TRUE(out.contains("CONNECT     |Alice           |0047|5.01")) << out.toStdString();
    EXPECT_FALSE(out.contains("hunter2")) << out.toStdString();
    EXPECT_FALSE(out.contains("swordfish")) << out.toStdString();
}

class ServerPingTest : public ServerTest
{
protected:
    ServerPingTest() : ServerTest({"--ping-interval", "40"}) {}
};

TEST_F(ServerPingTest, PingsNowAndThenAndDropsWhoNeverAnswers)
{
    ASSERT_TRUE(login(alice, "Alice"));
    ASSERT_TRUE(login(bob, "Bob"));
    // At her own login Alice was sent a list with herself alone, the very frame that later means
    // Bob is gone. It has to be taken, along with the list of both, before the loop below starts
    // looking for it.
    while (const auto r = alice.receive())
        if (r->bytes == build("REFRESH", cell("Public"), cell("Alice") + cell("Bob"))) break;
    // Alice answers every ping as the client does; Bob keeps silent and is dropped.
    bool pinged = false;
    bool bobGone = false;
    // Bounded by a number of frames, since pings keep coming and the queue need not run dry. It
    // ends early when nothing arrives.
    for (int i = 0; i < 200 && !bobGone; ++i) {
        const auto r = alice.receive();
        if (!r) break;
        if (r->bytes == serverFrame("PING")) {
            pinged = true;
            // From a client, "PING" is the answer to the server's ping, while "PONG" asks for one.
            alice.sendFrame("PING", "Alice", " ");
        }
        bobGone = r->bytes == build("REFRESH", cell("Public"), cell("Alice"));
    }
    EXPECT_TRUE(pinged);
    EXPECT_TRUE(bobGone);
    // A dropped user is logged off for the others too.
    bool signedOff = false;
    // The "SIGNOFF" follows the list, but pings may come in between, so a few frames are allowed
    // to pass.
    for (int i = 0; i < 20 && !signedOff; ++i) {
        const auto r = alice.receive();
        if (!r) break;
        signedOff = r->bytes == serverFrame("SIGNOFF", cell("Bob"));
    }
    EXPECT_TRUE(signedOff);
    EXPECT_TRUE(server.waitForOutput("answered no ping"));
}

class ServerFullTest : public ServerTest
{
protected:
    ServerFullTest() : ServerTest({"--max-users", "1"}) {}
};

TEST_F(ServerFullTest, BeyondMaxUsersTheServerIsFull)
{
    ASSERT_TRUE(login(alice, "Alice"));
    bob.sendFrame("CONNECT", "Bob", connectRecord("Public"));
    // The name "Bob" is free, so the refusal comes from the count alone. It replaces the "CONNECT"
    // answer and is a different word from that for a name in use.
    EXPECT_TRUE(bob.expect(serverFrame("FULL")));
}

class ServerOperatorTest : public ServerTest
{
protected:
    // The operator is given in small letters and logs in as "Alice", so the names on the command
    // line are matched without regard to case as well.
    ServerOperatorTest() : ServerTest({"--operator", "alice", "--admin", "Bob"}) {}
};

TEST_F(ServerOperatorTest, NamedUsersGetTheirModesRightAfterTheAcceptance)
{
    alice.sendFrame("CONNECT", "Alice", connectRecord("Public"));
    EXPECT_TRUE(alice.expect(serverFrame("CONNECT")));
    // The mode comes between the acceptance and the rights. "OPERATOR" carries "TRUE" while
    // "ADMIN" has no data, and Carol, whom no option names, gets neither.
    EXPECT_TRUE(alice.expect(serverFrame("OPERATOR", "TRUE")));
    EXPECT_TRUE(alice.expect(rightsFrame("Alice")));
    bob.sendFrame("CONNECT", "Bob", connectRecord("Public"));
    EXPECT_TRUE(bob.expect(serverFrame("CONNECT")));
    EXPECT_TRUE(bob.expect(serverFrame("ADMIN")));
    EXPECT_TRUE(bob.expect(rightsFrame("Bob")));
    carol.sendFrame("CONNECT", "Carol", connectRecord("Public"));
    EXPECT_TRUE(carol.expect(serverFrame("CONNECT")));
    EXPECT_TRUE(carol.expect(rightsFrame("Carol")));
    EXPECT_TRUE(carol.expect(serverFrame("CHANNEL", "Public")));
}

TEST_F(ServerTest, FindTellsWhereAUserIsOrThatTheyAreNotLoggedOn)
{
    ASSERT_TRUE(login(alice, "Alice"));
    ASSERT_TRUE(login(bob, "Bob", "Games"));
    bob.sendFrame("CREATE3", "Bob", cell("Chess") + "NONE");
    catchUp(alice);
    // The name is trimmed and matched without regard to case, and the answer uses Bob's own
    // spelling. His channels are listed with commas, the start channel first.
    alice.sendFrame("FIND", "Alice", " bob ");
    EXPECT_TRUE(alice.expect(serverFrame("MESSAGE", "Bob is in channel Games, Chess.")));
    alice.sendFrame("FIND", "Alice", "Zed");
    EXPECT_TRUE(alice.expect(serverFrame("MESSAGE", "Zed is not logged on.")));
    EXPECT_TRUE(settled(alice));
}

TEST_F(ServerTest, AwayAndDoNotDisturbAreTheFlagsOfTheRefreshRows)
{
    ASSERT_TRUE(login(alice, "Alice"));
    ASSERT_TRUE(login(bob, "Bob"));
    alice.sendFrame("AWAY", "Alice", "ON");
    bob.sendFrame("DISTURB", "Bob", "ON");
    catchUp(alice);
    catchUp(bob);
    bob.sendFrame("REFRESH", "Bob", cell("Public"));
    // Away sets the third flag and do not disturb the first, so Alice reads "NNY" and Bob "YNN".
    // After the changes below Alice reads "YNN" too: away is cleared, the other is set, and
    // "maybe" does not turn away back on.
    EXPECT_TRUE(bob.expect(serverFrame("REFRESH", "Alice|||NNY|Bob|||YNN|")));
    alice.sendFrame("AWAY", "Alice", "OFF");
    alice.sendFrame("DISTURB", "Alice", "ON");
    alice.sendFrame("AWAY", "Alice", "maybe"); // no such word: nothing changes
    catchUp(alice);
    bob.sendFrame("REFRESH", "Bob", cell("Public"));
    EXPECT_TRUE(bob.expect(serverFrame("REFRESH", "Alice|||YNN|Bob|||YNN|")));
}

TEST_F(ServerTest, CreateFromAnOrdinaryUserNamingAnotherMovesOnlyTheSender)
{
    ASSERT_TRUE(login(alice, "Alice"));
    ASSERT_TRUE(login(bob, "Bob"));
    catchUp(alice);
    catchUp(bob);
    // The name field of a "CREATE" can name the user to be moved, but from an ordinary user it is
    // disregarded: Bob himself goes to "Games" and Alice merely sees him leave "Public".
    bob.sendFrame("CREATE", cell("Alice"), cell("Games") + "NONE");
    EXPECT_TRUE(bob.expect(serverFrame("CHANNEL", "Games")));
    EXPECT_TRUE(bob.expectFrame("REFRESH", cell("Games"), cell("Bob")));
    EXPECT_TRUE(alice.expectFrame("REFRESH", cell("Public"), cell("Alice")));
    EXPECT_TRUE(settled(alice));

    // Nor may an ordinary user kick.
    bob.sendFrame("KICK", "Bob", cell("Alice"));
    EXPECT_TRUE(bob.expect(serverFrame("MESSAGE", "Only operators may kick users.")));
    EXPECT_TRUE(settled(alice));
}

TEST_F(ServerOperatorTest, KickSendsKickedAndDropsTheUser)
{
    ASSERT_TRUE(login(carol, "Carol"));
    // Alice is an operator here, so login() would stop at the "OPERATOR" frame. catchUp() takes
    // her login answers instead.
    alice.sendFrame("CONNECT", "Alice", connectRecord("Public"));
    catchUp(alice);
    catchUp(carol);
    alice.sendFrame("KICK", "Alice", cell("carol"));
    EXPECT_TRUE(carol.expect(serverFrame("KICKED")));
    EXPECT_TRUE(alice.expectFrame("REFRESH", cell("Public"), cell("Alice")));
    EXPECT_TRUE(alice.expect(serverFrame("SIGNOFF", cell("Carol"))));
    EXPECT_TRUE(server.waitForOutput(QStringLiteral("(Carol) kicked by Alice")));
    // The second kick shows that Carol was really logged off by the first and not just told so.
    alice.sendFrame("KICK", "Alice", cell("Carol"));
    EXPECT_TRUE(alice.expect(serverFrame("MESSAGE", "Carol is not logged on.")));
}

TEST_F(ServerOperatorTest, OperatorsMoveUsersThroughCreateNamingThem)
{
    alice.sendFrame("CONNECT", "Alice", connectRecord("Public"));
    ASSERT_TRUE(login(carol, "Carol"));
    bob.sendFrame("CONNECT", "Bob", connectRecord("Public")); // the administrator
    catchUp(bob);
    // Bob opens the channel in tab 2 and so remains in "Public" too, which is why the list Alice
    // gets below still has him.
    bob.sendFrame("CREATE2", "Bob", cell("Vault") + "secret");
    catchUp(alice);
    catchUp(bob);
    catchUp(carol);

    // A channel password refuses no one an operator moves.
    alice.sendFrame("CREATE", cell("Carol"), cell("Vault") + "NONE");
    // Carol gets the same two frames as if she had joined by herself, and the channel replaces
    // "Public" in her first tab.
    EXPECT_TRUE(carol.expect(serverFrame("CHANNEL", "Vault")));
    EXPECT_TRUE(carol.expectFrame("REFRESH", cell("Vault"), cell("Bob") + cell("Carol")));
    EXPECT_TRUE(alice.expectFrame("REFRESH", cell("Public"), cell("Alice") + cell("Bob")));
    EXPECT_TRUE(settled(carol));

    // An administrator moves too; a name nobody has is reported; the operator's own cell is a join.
    catchUp(alice);
    catchUp(bob);
    bob.sendFrame("CREATE", cell("Carol"), cell("Public") + "NONE");
    EXPECT_TRUE(carol.expect(serverFrame("CHANNEL", "Public")));
    catchUp(alice);
    alice.sendFrame("CREATE", cell("Nobody"), cell("Vault") + "NONE");
    EXPECT_TRUE(alice.expect(serverFrame("MESSAGE", "Nobody is not logged on.")));
    alice.sendFrame("CREATE", cell("ALICE"), cell("Vault") + "NONE");
    // Naming herself, in other case, makes it an ordinary join. The password then counts for an
    // operator as well, and "NONE" is refused.
    EXPECT_TRUE(alice.expect(serverFrame("PASSWORD")));

    // Voice and monitoring are taken without an answer.
    alice.sendFrame("VOICE", "Alice", cell("Carol"));
    alice.sendFrame("SPY", "Alice", "MONALLON");
    EXPECT_TRUE(settled(alice));
}

} // namespace
