#pragma once
// The main window connected to a scripted server peer on 127.0.0.1: the real connect
// request and acceptance, so that the peer's datagrams are dispatched and what the
// window sends arrives at the peer.

#include "settings/Globals.h"
#include "support/FreePorts.h"
#include "support/UdpPeer.h"
#include "window/MainWindowTestSupport.h"

#include <QTest>

class PeerConnectedWindowTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        writeIni({QStringLiteral("Autosave=False")});
        ASSERT_TRUE(peer.bound());
        frmClient& w = load();
        G.NickName = QStringLiteral("me");
        G.LastServer = QStringLiteral("127.0.0.1");
        G.ServerPort = peer.port();
        G.LocalPort = static_cast<int16_t>(freeUdpPort(10));
        w.Attempt_Server_Connection();
        const auto request = peer.receiveFrame();
        ASSERT_TRUE(request);
        ASSERT_EQ(request->type, QByteArray("CONNECT"));
        peer.setTarget(quint16(G.LocalPortInUse));
        peer.sendFrame("SERVER", "CONNECT", "");
        const auto info = peer.receiveFrame(); // sent once the acceptance has been handled
        ASSERT_TRUE(info);
        ASSERT_EQ(info->type, QByteArray("INFO"));
        ASSERT_TRUE(G.IsConnected);
        Pump::events();
        peer.clear();
    }

    frmClient& w() { return *main; }

    void showActive() { ASSERT_TRUE(::showActive(w())); }

    // The next frame the peer gets is of this type, name and data.
    ::testing::AssertionResult sent(const QByteArray& type, const QString& data)
    {
        return peer.expectFrame(type, DatagramFrame::nameCell(G.NickName.toLatin1()), data.toLatin1());
    }

    UdpPeer peer;
};
