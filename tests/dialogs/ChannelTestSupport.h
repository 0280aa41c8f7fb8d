#pragma once
// The main window loaded in a test and aimed at a scripted server peer on 127.0.0.1:
// every request it sends arrives at `server`, byte for byte, and what `server` sends
// is taken as the chat server's.

#include "connection/DatagramFrame.h"
#include "settings/Globals.h"
#include "settings/SettingsFile.h"
#include "support/FreePorts.h"
#include "support/UdpPeer.h"
#include "window/MainWindowTestSupport.h"

#include <QApplication>

class ChannelClientTest : public MainWindowTest
{
protected:
    void TearDown() override
    {
        MainWindowTest::TearDown();
        Capture_Window_Places = nullptr;
    }

    // Loads the main window as "Tester" and sends its "CONNECT" to the peer, which takes
    // it; later sends go to the peer. The client stays in the not-connected state.
    frmClient& loadAimedAtPeer(QStringList iniLines = {})
    {
        EXPECT_TRUE(server.bound());
        iniLines << QStringLiteral("NickName=Tester") << QStringLiteral("LastServer=127.0.0.1")
                 << QStringLiteral("ServerPort=%1").arg(server.port())
                 << QStringLiteral("LocalPort=%1").arg(freeUdpPort(10));
        writeIni(iniLines);
        frmClient& w = load();
        w.Attempt_Server_Connection();
        const auto connect = server.receiveFrame();
        EXPECT_TRUE(connect && connect->type == "CONNECT") << "no CONNECT reached the peer";
        server.setTarget(quint16(G.LocalPortInUse));
        w.tmrUDP.setEnabled(false);
        w.Set_Mouse_Pointer(0);
        return w;
    }

    static QByteArray cell(const QByteArray& s) { return DatagramFrame::nameCell(s); }

    // The next request the peer gets is exactly this one.
    ::testing::AssertionResult expectRequest(const QByteArray& type, const QByteArray& data)
    {
        return server.expectFrame(type, cell("Tester"), data);
    }

    // Nothing was sent before this point: a marker sent now is the next thing the peer gets.
    ::testing::AssertionResult nothingSent()
    {
        Pump::events();
        main->Send_UDP_Message(QStringLiteral("PING"), QStringLiteral("marker"), QString());
        return server.expectFrame("PING", cell("marker"), "");
    }

    // The server's answer to the client.
    void answer(const QByteArray& subCommand, const QByteArray& data)
    {
        ASSERT_TRUE(server.sendFrame("SERVER", subCommand, data));
    }

    // Opens nothing itself: expects the modal window `cls` and runs `action` in it.
    template <class F> void whileModal(const QString& cls, std::function<void(F&)> action)
    {
        script().expectModal(cls, [action](QWidget* w) {
            auto* f = qobject_cast<F*>(w);
            ASSERT_NE(f, nullptr);
            QApplication::setActiveWindow(f);
            action(*f);
        });
    }

    UdpPeer server;
};
