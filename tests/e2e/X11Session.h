#pragma once
// An X server of the test's own (Xvfb), a window manager on it (openbox or xfwm4) that reads
// only a configuration the test writes into its scratch folder, and a fixture that runs
// the built client there and drives it with xdotool.

#include "support/DesktopTools.h"
#include "support/Leftovers.h"
#include "support/VirtualDisplay.h"
#include "support/WindowManager.h"
#include "support/ZtTest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QThread>
#include <gtest/gtest.h>

class ClientOnDisplayTest : public ZtTest
{
protected:
    void SetUp() override
    {
        ZtTest::SetUp();
        requireDesktopTools({"Xvfb", "xdotool"});
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(display.start()) << "Xvfb did not start";
        program = copyProgramToScratch(QStringLiteral("ztchat"));
        ASSERT_FALSE(program.isEmpty());
    }
    void TearDown() override
    {
        if (client.state() != QProcess::NotRunning) {
            client.kill();
            client.waitForFinished(3000);
        }
        endHelperProcess(client);
        ZtTest::TearDown();
    }

    void startClient()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display.name());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        client.setProcessEnvironment(env);
        client.setWorkingDirectory(scratch());
        endsWithThisProcess(client);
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
    // By the clock, not by tries: on a busy machine each try takes long, and so does the client's start.
    QString waitForWindow(const QString& pattern)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000) {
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
        // The window manager's key bindings (Alt+F4) act on the window it takes for active, which on a
        // busy machine it may still not have taken in. Without one there is none to wait for.
        if (windowManager.running())
            for (int i = 0; i < 50 && xdotool({QStringLiteral("getactivewindow")}) != window; ++i)
                QThread::msleep(100);
        for (const QString& k : keys)
            xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), k});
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

    // A window manager on the display (openbox unless named), its files in the scratch folder.
    void startWindowManager(const char* name = "openbox")
    {
        requireDesktopTools(WindowManager::programsOf(name));
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(windowManager.start(name, display.name(), scratch())) << name << " did not start";
    }

    // The visible window of that caption whose inside has that size (the preview shares its
    // caption with the task-bar window).
    QString windowOfSize(const QString& caption, const QSize& size)
    {
        for (int i = 0; i < 100 && client.state() != QProcess::NotRunning; ++i) {
            const QString ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                         QStringLiteral("--name"), caption});
            for (const QString& id : ids.split('\n', Qt::SkipEmptyParts))
                if (windowGeometry(id).size() == size) return id;
            QThread::msleep(100);
        }
        return {};
    }

    // The window's inside on the screen, as xdotool reads it (x, y, width, height).
    QRect windowGeometry(const QString& window)
    {
        QRect r;
        const QString shell =
            xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
        for (const QString& line : shell.split('\n')) {
            const int v = line.section('=', 1).toInt();
            if (line.startsWith(QLatin1String("X="))) r.moveLeft(v);
            if (line.startsWith(QLatin1String("Y="))) r.moveTop(v);
            if (line.startsWith(QLatin1String("WIDTH="))) r.setWidth(v);
            if (line.startsWith(QLatin1String("HEIGHT="))) r.setHeight(v);
        }
        return r;
    }

    VirtualDisplay display;
    WindowManager windowManager;
    QProcess client;
    QString program;
};
