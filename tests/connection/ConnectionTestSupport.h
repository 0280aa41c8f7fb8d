/*
 * Puts a recorder between the link and the main window, so that a test can check which handler a
 * datagram led to and with what arguments. SetUp loads the window first, then points the globals
 * at the peer, then installs the recorder over the window's own handlers; TearDown takes it out
 * before the window goes. A test usually reaches a connected state through connectToPeer, which
 * builds on attempt, and then feeds datagrams straight to the link with fromServer.
 */
#pragma once
// The main window with a scripted server on 127.0.0.1: a UdpPeer at LastServer:ServerPort, a free
// run of local ports, the connect request taken at the peer, and a recorder in front of the
// dispatch that can pass each call on to the main window.

#include "connection/DatagramFrame.h"
#include "connection/DatagramHandlers.h"
#include "connection/ServerLink.h"
#include "settings/Globals.h"
#include "support/FreePorts.h"
#include "support/UdpPeer.h"
#include "window/MainWindowTestSupport.h"

#include <QHostAddress>
#include <vector>

class RecordingHandlers : public DatagramHandlers
{
public:
    struct Call
    {
        QString handler;
        QString name;
        // -1 marks a handler that is given no length, so a recorded 0 is a length that really was
        // passed.
        int length = -1;
        QString data;
        QString kind;
        int tab = 0;
        bool onTop = false;
    };

    explicit RecordingHandlers(DatagramHandlers& next) : next_(next) {}

    void serverMessage(const QString& name, int16_t length, const QString& data) override
    {
        calls.push_back({"serverMessage", name, length, data, {}, 0, false});
        // Recording comes before passing on, so calls that the window sets off in turn are listed
        // after this one.
        if (forward) next_.serverMessage(name, length, data);
    }
    void userList(int16_t length, const QString& data, int tab) override
    {
        calls.push_back({"userList", {}, length, data, {}, tab, false});
        if (forward) next_.userList(length, data, tab);
    }
    void chatLine(const QString& data, const QString& kind, int tab) override
    {
        calls.push_back({"chatLine", {}, -1, data, kind, tab, false});
        if (forward) next_.chatLine(data, kind, tab);
    }
    void stickyMessage(const QString& name, const QString& data, bool onTop) override
    {
        calls.push_back({"stickyMessage", name, -1, data, {}, 0, onTop});
        if (forward) next_.stickyMessage(name, data, onTop);
    }
    void broadcast(const QString& data) override
    {
        calls.push_back({"broadcast", {}, -1, data, {}, 0, false});
        if (forward) next_.broadcast(data);
    }
    void userRights(const QString& data) override
    {
        calls.push_back({"userRights", {}, -1, data, {}, 0, false});
        if (forward) next_.userRights(data);
    }
    void buildVersion(const QString& name, const QString& data) override
    {
        calls.push_back({"buildVersion", name, -1, data, {}, 0, false});
        if (forward) next_.buildVersion(name, data);
    }
    void fileOffer(const QString& name, const QString& data) override
    {
        calls.push_back({"fileOffer", name, -1, data, {}, 0, false});
        if (forward) next_.fileOffer(name, data);
    }

    std::vector<Call> calls;
    // Set to false, the call is still recorded but the window does not react to it.
    bool forward = true;

private:
    // Held by reference: the window's handlers must live as long as calls are passed on.
    DatagramHandlers& next_;
};

class ConnectionTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(peer.bound());
        writeIni({QStringLiteral("Autosave=False")});
        frmClient& w = load();
        G.NickName = QStringLiteral("me");
        G.LastServer = QStringLiteral("127.0.0.1");
        // A port above 32767 turns negative here, 50000 into -15536; the cast to quint16 in
        // attempt() brings such a value back.
        G.ServerPort = static_cast<int16_t>(peer.port());
        G.LocalPort = static_cast<int16_t>(freeUdpPort(10));
        ASSERT_NE(G.LocalPort, 0);
        // The window's own handlers exist once load() has run. The link gets a plain pointer, and
        // the fixture keeps ownership of the recorder.
        recorder = std::make_unique<RecordingHandlers>(w.serverLink().mainWindowHandlers());
        w.serverLink().setHandlers(recorder.get());
    }

    void TearDown() override
    {
        // The link must let go of the recorder while both still exist. There is no window if SetUp
        // stopped at the peer check.
        if (main) main->serverLink().setHandlers(nullptr);
        MainWindowTest::TearDown();
    }

    frmClient& w() { return *main; }
    ServerLink& link() { return w().serverLink(); }

    // An attempt, its "CONNECT" taken at the peer, which then answers the port it came from.
    void attempt()
    {
        w().Attempt_Server_Connection();
        const auto request = peer.receive();
        ASSERT_TRUE(request);
        ASSERT_EQ(DatagramFrame::parse(request->bytes).type, QByteArray("CONNECT"));
        ASSERT_EQ(request->senderPort, quint16(G.LocalPortInUse));
        peer.setTarget(quint16(G.LocalPortInUse));
    }

    // An attempt accepted: the "INFO" that follows the acceptance is taken too.
    void connectToPeer()
    {
        attempt();
        peer.sendFrame("SERVER", "CONNECT", "");
        const auto info = peer.receiveFrame();
        ASSERT_TRUE(info);
        ASSERT_EQ(info->type, QByteArray("INFO"));
        ASSERT_TRUE(G.IsConnected);
        // Lets events still pending from the acceptance run first, so that the clearing below
        // catches their datagrams and calls too and the test starts from nothing.
        Pump::events();
        peer.clear();
        recorder->calls.clear();
    }

    // A datagram as the socket's arrival event gives it, from the server's end.
    void fromServer(const QByteArray& datagram)
    {
        // Calls the arrival handler directly, so its work is done on return with no wait for the
        // network. Address and port match LastServer and ServerPort.
        link().udpClient_DataArrival(datagram, QHostAddress(QHostAddress::LocalHost), peer.port());
    }
    void fromServer(const QByteArray& type, const QByteArray& name, const QByteArray& data)
    {
        fromServer(DatagramFrame::build(type, name, data));
    }

    UdpPeer peer;
    std::unique_ptr<RecordingHandlers> recorder;
};
