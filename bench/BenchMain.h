#pragma once
// What a benchmark's main sets up before its QApplication: the offscreen platform unless another
// is asked for, and none of that platform's notices (it cannot raise a window, for every line).

#include "platform/AppPath.h"
#include "platform/Prompts.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <QString>
#include <QtGlobal>
#include <cstdio>

namespace bench {
inline void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support"))) return;
    if (type != QtDebugMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}

// No box may stop the run: every prompt takes its default answer at once.
class SilentPrompts : public Prompts
{
public:
    int msgBox(const QString& text, int, const QString& title) override
    {
        std::fprintf(stderr, "box: %s: %s\n", qPrintable(title), qPrintable(text));
        return Mb::OK;
    }
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    QString openFile(const FileDialogRequest&) override { return {}; }
    QString saveFile(const FileDialogRequest&) override { return {}; }
    bool chooseColor(QColor&) override { return false; }
    void showModal(QWidget* window) override { window->hide(); }
};

// A program folder of its own, with a Client.INI that shows no splash and saves nothing; false
// when it cannot be written.
inline bool useQuietProgramFolder(const QTemporaryDir& folder)
{
    Set_App_Path_For_Test(folder.path());
    QFile ini(folder.filePath(QStringLiteral("Client.INI")));
    return ini.open(QIODevice::WriteOnly) && ini.write("SplashScreen=False\r\nAutosave=False\r\n") >= 0;
}

inline void beforeApplication()
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    qInstallMessageHandler(quietMessages);
}
} // namespace bench
