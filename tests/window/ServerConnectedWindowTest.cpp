// The shared fixture itself: a peer user beside the window at ztchat-server, and the marker
// checks that prove an absence.

#include "window/ServerConnectedWindow.h"
#include "window/frmClient.h"

TEST_F(ServerConnectedWindowTest, PeerUserChatsWithTheWindowAndTheMarkersProveAbsence)
{
    PeerUser bob("Bob");
    ASSERT_TRUE(login(bob));
    ASSERT_TRUE(bob.waitFor("REFRESH", "Public"));
    EXPECT_TRUE(bob.nothingBeforeMarker());

    w().Send_UDP_Message(QStringLiteral("CHAT"), G.NickName, QStringLiteral("00000000hello"));
    const auto line = bob.waitFor("CHAT", "me");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->data, QByteArray("00000000hello"));

    // A whisper that is on its way is found before the marker.
    w().Send_UDP_Message(QStringLiteral("WHISPER"), G.NickName,
                         QString::fromLatin1(bob.cell()) + QStringLiteral("00000000psst"));
    const auto before = bob.takeUntilMarker();
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0].type, QByteArray("WHISPER"));
}

TEST_F(MainWindowTest, NothingSentBeforeMarkerSeesWhatTheClientSent)
{
    UdpPeer server;
    ASSERT_TRUE(server.bound());
    writeIni({QStringLiteral("Autosave=False")});
    frmClient& w = load();
    G.LastServer = QStringLiteral("127.0.0.1");
    G.ServerPort = server.port();
    G.LocalPort = static_cast<int16_t>(freeUdpPort(10));
    w.Attempt_Server_Connection();
    ASSERT_TRUE(server.receiveFrame()); // "CONNECT"
    EXPECT_TRUE(nothingSentBeforeMarker(server, w));
    w.Send_UDP_Message(QStringLiteral("PING"), G.NickName, QStringLiteral(" "));
    EXPECT_FALSE(nothingSentBeforeMarker(server, w));
}
