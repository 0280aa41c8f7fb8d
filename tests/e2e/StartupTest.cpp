// The built client in a real X server: start-up with and without Client.INI, the
// caption, and a close through the window's own keys writing the file back.

#include "settings/Globals.h"
#include "settings/SettingsFile.h"
#include "X11Session.h"

#include <gtest/gtest.h>

namespace {

class StartupTest : public ClientOnDisplayTest
{
};

TEST_F(StartupTest, StartsNotConnectedAndWritesTheFileBackAsRead)
{
    // A file with values of every kind away from their defaults.
    G.SplashScreen = false;
    G.NickName = QStringLiteral("Tester");
    // A comma, quotes and an equals sign inside one value, so a reader that cut the line at one of
    // them would give back a different line.
    G.RealName = QStringLiteral("Test, \"Quoted\" = Person");
    G.LastServer = QStringLiteral("chat.example.org");
    // ServerIP is filled from index 0 but Buddy from index 1; one entry still means a count of 1
    // in both.
    G.ServerIP[0] = QStringLiteral("chat.example.org");
    G.ServerIPCount = 1;
    G.WindowLeft = 1500;
    G.WindowTop = 1200;
    G.WindowWidth = 9000;
    G.WindowHeight = 7000;
    G.PingInterval = 20000;
    G.Macro[3] = QStringLiteral("hello, world");
    G.Buddy[1] = QStringLiteral("Friend");
    G.BuddyCount = 1;
    G.ChatBackColor[2] = QStringLiteral("00255255");
    const QByteArray written = Settings_File_Text().toLatin1();
    writeScratchFile(QStringLiteral("Client.INI"), written);

    startClient();
    const QString window = waitForWindow(QStringLiteral("^Zolvane Trevik Chat Client - NOT CONNECTED$"));
    ASSERT_FALSE(window.isEmpty()) << "no main window captioned as not connected";
    exitThroughMenu(window);

    const QList<QByteArray> back = readIni().split('\n');
    const QList<QByteArray> lines = written.split('\n');
    // Must stop the test on a mismatch, because the loop below indexes both lists by the size of
    // one.
    ASSERT_EQ(back.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) EXPECT_EQ(back[i].toStdString(), lines[i].toStdString());
}

TEST_F(StartupTest, WithoutAFileShowsTheSplashThenWritesACompleteFile)
{
    startClient();
    // The closing $ matters: the main window's caption starts with the same words and would match
    // without it.
    const QString splash = waitForWindow(QStringLiteral("^Zolvane Trevik Chat Client$"));
    ASSERT_FALSE(splash.isEmpty()) << "no splash screen";
    pressKeys(splash, {QStringLiteral("Return")});

    const QString window = waitForWindow(QStringLiteral("^Zolvane Trevik Chat Client - NOT CONNECTED$"));
    ASSERT_FALSE(window.isEmpty()) << "no main window after the splash";
    exitThroughMenu(window);

    Reset_Globals();
    // Only keys are compared, since values such as window places may differ after a run. Order and
    // repeats count, as keysOf lists the keys in file order.
    EXPECT_EQ(keysOf(readIni()), keysOf(Settings_File_Text().toLatin1()));
}

}  // namespace
