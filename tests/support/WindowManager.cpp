#include "support/WindowManager.h"

#include "support/VirtualDisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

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
  <keyboard><keybind key="A-F4"><action name="Close"/></keybind></keyboard>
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

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("wm")));
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
        env.insert(QLatin1String(name), dir.filePath(QStringLiteral("wm/xdg")));
    for (const char* name : {"XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        env.insert(QLatin1String(name), dir.filePath(QStringLiteral("wm")));
    env.remove(QStringLiteral("SESSION_MANAGER"));
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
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

WindowManager::~WindowManager()
{
    endHelperProcess(process_);
}
