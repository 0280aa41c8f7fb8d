// The built client in a real X server: start-up with and without Client.INI, the
// caption, and a close through the window's own keys writing the file back.

#include "settings/Globals.h"
#include "settings/SettingsFile.h"
#include "support/VirtualDisplay.h"
#include "support/ZtTest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class StartupTest : public ZtTest
{
protected:
    void SetUp() override
    {
        ZtTest::SetUp();
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() || !display.start()) {
            // CI installs both: there a missing one is a broken set-up, not a reason to skip.
            if (qEnvironmentVariable("CI") == QLatin1String("true")) FAIL() << "needs Xvfb and xdotool";
            GTEST_SKIP() << "needs Xvfb and xdotool";
        }
        program = copyProgramToScratch(QStringLiteral("ztchat"));
        ASSERT_FALSE(program.isEmpty());
    }
    void TearDown() override
    {
        if (client.state() != QProcess::NotRunning) {
            client.kill();
            client.waitForFinished(3000);
        }
        ZtTest::TearDown();
    }

    void startClient()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display.name());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        client.setProcessEnvironment(env);
        client.setWorkingDirectory(scratch());
        client.start(program, {});
        ASSERT_TRUE(client.waitForStarted(5000));
    }

    // Runs xdotool on the test's display; returns its output, trimmed.
    QString xdotool(const QStringList& args, bool* ok = nullptr)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display.name());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xdotool"), args);
        const bool done = p.waitForFinished(15000);
        if (ok) *ok = done && p.exitCode() == 0;
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }

    // The first window whose name matches the pattern, waiting for it to appear.
    QString waitForWindow(const QString& pattern)
    {
        for (int i = 0; i < 100; ++i) {
            bool ok = false;
            const QString ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                         QStringLiteral("--name"), pattern},
                                        &ok);
            if (ok && !ids.isEmpty()) return ids.section('\n', 0, 0);
            if (client.state() == QProcess::NotRunning) return {};
            QThread::msleep(100);
        }
        return {};
    }

    void pressKeys(const QString& window, const QStringList& keys)
    {
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        for (const QString& k : keys) xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), k});
    }

    // File > Exit (Ctrl+F4) and Yes in the "Confirm Exit" box.
    void exitThroughMenu(const QString& mainWindow)
    {
        pressKeys(mainWindow, {QStringLiteral("ctrl+F4")});
        const QString box = waitForWindow(QStringLiteral("^Confirm Exit$"));
        ASSERT_FALSE(box.isEmpty()) << "no Confirm Exit box";
        pressKeys(box, {QStringLiteral("y")});
        ASSERT_TRUE(client.waitForFinished(15000)) << "the client did not end";
        EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
    }

    QByteArray readIni() const
    {
        QFile f(QDir(scratch()).filePath(QStringLiteral("Client.INI")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static QStringList keysOf(const QByteArray& ini)
    {
        QStringList keys;
        for (const QByteArray& line : ini.split('\n'))
            if (const int eq = line.indexOf('='); eq > 0) keys << QString::fromLatin1(line.left(eq));
        return keys;
    }

    VirtualDisplay display;
    QProcess client;
    QString program;
};

TEST_F(StartupTest, StartsNotConnectedAndWritesTheFileBackAsRead)
{
    // A file with values of every kind away from their defaults.
    G.SplashScreen = false;
    G.NickName = QStringLiteral("Tester");
    G.RealName = QStringLiteral("Test, \"Quoted\" = Person");
    G.LastServer = QStringLiteral("chat.example.org");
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
    ASSERT_EQ(back.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) EXPECT_EQ(back[i].toStdString(), lines[i].toStdString());
}

TEST_F(StartupTest, WithoutAFileShowsTheSplashThenWritesACompleteFile)
{
    startClient();
    const QString splash = waitForWindow(QStringLiteral("^Zolvane Trevik Chat Client$"));
    ASSERT_FALSE(splash.isEmpty()) << "no splash screen";
    pressKeys(splash, {QStringLiteral("Return")});

    const QString window = waitForWindow(QStringLiteral("^Zolvane Trevik Chat Client - NOT CONNECTED$"));
    ASSERT_FALSE(window.isEmpty()) << "no main window after the splash";
    exitThroughMenu(window);

    Reset_Globals();
    EXPECT_EQ(keysOf(readIni()), keysOf(Settings_File_Text().toLatin1()));
}

}  // namespace
