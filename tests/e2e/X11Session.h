#pragma once
// An X server of the test's own (Xvfb), a window manager on it (openbox) that reads
// only a configuration the test writes into its scratch folder, and a fixture that runs
// the built client there and drives it with xdotool.

#include "support/ZtTest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

// One Xvfb display for the test. Xvfb picks a free display number itself and writes it
// to the pipe it is given (-displayfd), so parallel tests never take the same one.
class VirtualDisplay
{
public:
    bool start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) return false;
        int fds[2];
        if (::pipe(fds) != 0) return false;
        process_.setChildProcessModifier([r = fds[0]] { ::close(r); });
        process_.start(xvfb, {QStringLiteral("-displayfd"), QString::number(fds[1]),
                              QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                              QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        ::close(fds[1]);
        const bool started = process_.waitForStarted(5000);
        QByteArray number;
        if (started) {
            // Xvfb writes the number and a line break once it accepts connections.
            pollfd p{fds[0], POLLIN, 0};
            char c = 0;
            while (!number.endsWith('\n') && ::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1)
                number.append(c);
        }
        ::close(fds[0]);
        bool ok = false;
        const int n = number.trimmed().toInt(&ok);
        if (!started || !ok) return false;
        display_ = QStringLiteral(":%1").arg(n);
        return true;
    }
    ~VirtualDisplay()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(3000)) process_.kill();
            process_.waitForFinished(2000);
        }
    }
    QString name() const { return display_; }

private:
    QProcess process_;
    QString display_;
};

// Openbox on a display, with its configuration, its home and its XDG folders all inside
// `folder`: nothing of the user's own set-up is read. Alt+F4 sends the focused window
// the window manager's close message. Ended with the object.
class WindowManager
{
public:
    bool start(const QString& display, const QString& folder)
    {
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty()) return false;
        QDir dir(folder);
        if (!dir.mkpath(QStringLiteral("wm/xdg/openbox"))) return false;
        const QString config = dir.filePath(QStringLiteral("wm/rc.xml"));
        QFile rc(config);
        if (!rc.open(QIODevice::WriteOnly)) return false;
        rc.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
  <keyboard><keybind key="A-F4"><action name="Close"/></keybind></keyboard>
  <mouse></mouse>
</openbox_config>
)");
        rc.close();
        // A menu of its own, so that the system's is not looked for either.
        QFile menu(dir.filePath(QStringLiteral("wm/xdg/openbox/menu.xml")));
        if (!menu.open(QIODevice::WriteOnly)) return false;
        menu.write("<openbox_menu xmlns=\"http://openbox.org/3.4/menu\"><menu id=\"root-menu\" "
                   "label=\"Openbox\"/></openbox_menu>\n");
        menu.close();
        const QString ready = dir.filePath(QStringLiteral("wm/ready"));
        QFile::remove(ready);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("wm")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("wm/xdg")));
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), dir.filePath(QStringLiteral("wm/xdg")));
        env.remove(QStringLiteral("SESSION_MANAGER"));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Openbox runs the start-up command once it manages the screen.
        process_.start(openbox, {QStringLiteral("--config-file"), config, QStringLiteral("--sm-disable"),
                                 QStringLiteral("--startup"), QStringLiteral("touch ") + ready});
        if (!process_.waitForStarted(5000)) return false;
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(ready)) {
            if (process_.state() == QProcess::NotRunning || waited.elapsed() > 15000) return false;
            QThread::msleep(20);
        }
        return true;
    }
    ~WindowManager()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(3000)) process_.kill();
            process_.waitForFinished(2000);
        }
    }

private:
    QProcess process_;
};

class ClientOnDisplayTest : public ZtTest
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

    // Openbox on the display, its files in the scratch folder.
    void startWindowManager()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) {
            if (qEnvironmentVariable("CI") == QLatin1String("true")) FAIL() << "needs openbox";
            GTEST_SKIP() << "needs openbox";
        }
        ASSERT_TRUE(windowManager.start(display.name(), scratch())) << "openbox did not start";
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
