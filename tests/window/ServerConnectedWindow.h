#pragma once
// The main window logged in at a real ztchat-server on 127.0.0.1, with peer users beside it:
// the server's arguments come from serverArguments() (say {"--operator", "me"}), the window's
// nickname is "me", and login(peer) brings another user into a channel.

#include "platform/Forms.h"
#include "settings/Globals.h"
#include "support/FreePorts.h"
#include "support/PeerUser.h"
#include "support/Pump.h"
#include "support/TestServer.h"
#include "window/MainWindowTestSupport.h"

#include <QStringList>
#include <QWidget>
#include <QWindow>
#include <memory>

// Waits until the program's window of that form is shown and on the screen (exposed).
template <class Form> bool waitForShownForm(int timeoutMs = 5000)
{
    return Pump::waitFor(
        [] {
            const Form* form = Forms::find<Form>();
            return form && form->isVisible() && form->windowHandle() && form->windowHandle()->isExposed();
        },
        timeoutMs);
}

class ServerConnectedWindowTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasFatalFailure() || !connects()) return;
        server = std::make_unique<TestServer>(serverArguments());
        ASSERT_TRUE(server->start()) << server->error().toStdString();
        writeIni({QStringLiteral("Autosave=False"), QStringLiteral("LastServer=127.0.0.1"),
                  QStringLiteral("ServerPort=%1").arg(server->port()),
                  QStringLiteral("LocalPort=%1").arg(freeUdpPort(10)), QStringLiteral("AutoConnect=True"),
                  QStringLiteral("NickName=") + nick(), QStringLiteral("RealName=Me Myself"),
                  QStringLiteral("StartChannel=Public")});
        load();
        ASSERT_TRUE(Pump::waitFor([] { return G.IsConnected; }, 5000));
        ASSERT_TRUE(Pump::waitFor([&] { return w().tabCaption(1) == QLatin1String("Public"); }, 5000));
        ASSERT_TRUE(server->waitForOutput(QStringLiteral("INFO")));
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        if (server) server->stop();
    }

    virtual QStringList serverArguments() const { return {}; }
    // False where the test only runs itself again elsewhere (on a display): no server, no window.
    virtual bool connects() const { return true; }
    virtual QString nick() const { return QStringLiteral("me"); }

    ::testing::AssertionResult login(PeerUser& peer, const QByteArray& channel = "Public")
    {
        return peer.login(server->port(), channel);
    }

    frmClient& w() { return *main; }

    std::unique_ptr<TestServer> server;
};
