#include "support/WindowManager.h"

#include "support/DesktopTools.h"
#include "support/Leftovers.h"
#include "support/RunAgain.h"
#include "support/VirtualDisplay.h"
#include "support/XWindows.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

bool WindowManager::start(const QString& display, const QString& folder, const QString& extraConfig)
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
  <keyboard><keybind key="A-F4"><action name="Close"/></keybind>
    <keybind key="A-Tab"><action name="NextWindow"/></keybind></keyboard>
  <mouse></mouse>
)");
    rc.write(extraConfig.toUtf8());
    rc.write("</openbox_config>\n");
    rc.close();
    // A menu of its own, so that the system's is not looked for either.
    QFile menu(dir.filePath(QStringLiteral("wm/xdg/openbox/menu.xml")));
    if (!menu.open(QIODevice::WriteOnly)) return false;
    menu.write("<openbox_menu xmlns=\"http://openbox.org/3.4/menu\"><menu id=\"root-menu\" "
               "label=\"Openbox\"/></openbox_menu>\n");
    menu.close();
    const QString ready = dir.filePath(QStringLiteral("wm/ready"));
    QFile::remove(ready);

    process_.setProcessEnvironment(environment(display, dir.filePath(QStringLiteral("wm"))));
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    endsWithThisProcess(process_);
    // Openbox runs the start-up command once it manages the screen.
    process_.start(openbox, {QStringLiteral("--config-file"), config, QStringLiteral("--sm-disable"),
                             QStringLiteral("--startup"), QStringLiteral("touch '%1'").arg(ready)});
    if (!process_.waitForStarted(5000)) return false;
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(ready)) {
        if (process_.state() == QProcess::NotRunning || waited.elapsed() > 15000) return false;
        QThread::msleep(20);
    }
    return true;
}

QProcessEnvironment WindowManager::environment(const QString& display, const QString& home) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("HOME"), home);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
        env.insert(QLatin1String(name), home + QStringLiteral("/xdg"));
    for (const char* name : {"XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        env.insert(QLatin1String(name), home);
    for (const char* name : {"SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS"})
        env.remove(QLatin1String(name));
    // No accessibility bus to start beside the window manager.
    env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    env.insert(QStringLiteral("GTK_A11Y"), QStringLiteral("none"));
    return env;
}

namespace {
// A window manager other than openbox: how it is started. Each runs on a message bus of its own
// (xfwm4 and kwin keep settings in daemons on the session bus; metacity asks it for its settings).
struct OtherManager
{
    const char* name;
    const char* program;
    QStringList arguments;
    QStringList environment; // NAME=value
    // Files put into its home first: the path there and what it holds.
    QList<std::pair<QString, QByteArray>> homeFiles = {};
    // Its error output goes to errors.log in its home, not into the test's.
    bool chatty = false;
};

const OtherManager* otherManager(const char* name)
{
    static const OtherManager managers[] = {
        {"xfwm4", "xfwm4", {QStringLiteral("--compositor=off")}, {}},
        // Without KWIN_COMPOSE=N kwin composites through OpenGL, which Xvfb does not have; its
        // decorations come from the breeze style (without it windows get no frame).
        {"kwin_x11", "kwin_x11", {QStringLiteral("--replace")},
         {QStringLiteral("KWIN_COMPOSE=N"), QStringLiteral("QT_QPA_PLATFORM=xcb")}},
        {"metacity", "metacity", {QStringLiteral("--replace")}, {QStringLiteral("GSETTINGS_BACKEND=memory")}},
        {"icewm", "icewm", {}, {}},
        // Fluxbox reads its set-up from ~/.fluxbox, made with its defaults on its first start, and
        // says so for each default it takes. Its Debian style has a wallpaper, which fbsetbg finds
        // nothing here to put up: it says so in a box of its own in the middle of the screen, and
        // the box takes the keyboard. The overlay keeps styles off the background.
        {"fluxbox",
         "fluxbox",
         {},
         {},
         {{QStringLiteral(".fluxbox/overlay"), QByteArrayLiteral("background: none\n")}},
         true},
    };
    for (const OtherManager& manager : managers)
        if (qstrcmp(manager.name, name) == 0) return &manager;
    return nullptr;
}
} // namespace

bool WindowManager::startOther(const char* name, const QString& display, const QString& folder)
{
    const OtherManager* manager = otherManager(name);
    if (!manager) return false;
    const QString program = QStandardPaths::findExecutable(QLatin1String(manager->program));
    const QString bus = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    if (program.isEmpty() || bus.isEmpty()) return false;
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("wm/xdg"))) return false;
    const QDir home(dir.filePath(QStringLiteral("wm")));
    for (const auto& [path, content] : manager->homeFiles) {
        QFile file(home.filePath(path));
        if (!home.mkpath(QFileInfo(path).path()) || !file.open(QIODevice::WriteOnly) ||
            file.write(content) != content.size())
            return false;
    }
    XWindows x;
    if (!x.connect(display)) return false;
    QProcessEnvironment env = environment(display, home.path());
    for (const QString& setting : manager->environment)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    process_.setProcessEnvironment(env);
    if (manager->chatty) {
        process_.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        process_.setStandardErrorFile(home.filePath(QStringLiteral("errors.log")));
    } else {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    // Its group ends with it: the bus starts daemons outside the manager's line of children.
    endsWithThisProcess(process_);
    for (int attempt = 1;; ++attempt) {
        process_.start(bus, QStringList{QStringLiteral("--"), program} + manager->arguments);
        if (process_.waitForStarted(5000) &&
            XWindows::waitFor(
                [&] { return process_.state() != QProcess::NotRunning && x.windowManagerRunning(); }, 20000)) {
            // Off again where the manager turned it on as it started, before it says it runs.
            x.keyRepeatOff();
            return true;
        }
        if (attempt == 2) return false;
        // A busy machine kept it from coming up once (a fault of its start, not what a test tries):
        // it starts once more, and what it said goes to the log.
        QFile said(home.filePath(QStringLiteral("errors.log")));
        std::fprintf(stderr, "%s did not come up; it starts once more. %s\n", manager->name,
                     said.open(QIODevice::ReadOnly) ? said.readAll().right(2000).constData() : "");
        stop();
    }
}

void WindowManager::stop()
{
    // The daemons first, which may outlive the bus that started them.
    if (const qint64 group = process_.processId(); group > 0) ::kill(static_cast<pid_t>(-group), SIGTERM);
    endHelperProcess(process_);
}

bool WindowManager::startXfwm4(const QString& display, const QString& folder)
{
    return startOther("xfwm4", display, folder);
}

bool WindowManager::start(const char* name, const QString& display, const QString& folder)
{
    return qstrcmp(name, "openbox") == 0 ? start(display, folder) : startOther(name, display, folder);
}

std::initializer_list<const char*> WindowManager::programsOf(const char* name)
{
    static const std::initializer_list<const char*> openbox = {"openbox"};
    static const std::initializer_list<const char*> xfwm4 = {"xfwm4", "dbus-run-session"};
    static const std::initializer_list<const char*> kwin = {"kwin_x11", "dbus-run-session"};
    static const std::initializer_list<const char*> metacity = {"metacity", "dbus-run-session"};
    static const std::initializer_list<const char*> icewm = {"icewm", "dbus-run-session"};
    static const std::initializer_list<const char*> fluxbox = {"fluxbox", "dbus-run-session"};
    if (qstrcmp(name, "xfwm4") == 0) return xfwm4;
    if (qstrcmp(name, "kwin_x11") == 0) return kwin;
    if (qstrcmp(name, "metacity") == 0) return metacity;
    if (qstrcmp(name, "icewm") == 0) return icewm;
    if (qstrcmp(name, "fluxbox") == 0) return fluxbox;
    return openbox;
}

WindowManager::~WindowManager()
{
    stop();
}

QString openboxClicksFocus()
{
    QString contexts;
    for (const char* context : {"Client", "Titlebar"})
        contexts += QStringLiteral("<context name=\"%1\"><mousebind button=\"Left\" action=\"Press\"><action "
                                   "name=\"Focus\"/><action name=\"Raise\"/></mousebind></context>")
                        .arg(QLatin1String(context));
    return QStringLiteral("  <mouse>%1</mouse>\n").arg(contexts);
}

void runThisTestUnder(const char* name, const QString& folder, const char* marker, const QString& openboxConfig,
                      int timeoutMs)
{
    requireDesktopTools({"Xvfb", "xdotool"});
    requireDesktopTools(WindowManager::programsOf(name));
    if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) return;
    VirtualDisplay display;
    ASSERT_TRUE(display.start()) << "Xvfb did not start";
    WindowManager windowManager;
    const bool started = qstrcmp(name, "openbox") == 0 ? windowManager.start(display.name(), folder, openboxConfig)
                                                      : windowManager.start(name, display.name(), folder);
    ASSERT_TRUE(started) << name << " did not start";
    runThisTestOnDisplay(display.name(), marker, timeoutMs);
}

void runThisTestOnABareDisplay(const char* marker)
{
    requireDesktopTools({"Xvfb"});
    if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) return;
    VirtualDisplay display;
    ASSERT_TRUE(display.start()) << "Xvfb did not start";
    runThisTestOnDisplay(display.name(), marker);
}
