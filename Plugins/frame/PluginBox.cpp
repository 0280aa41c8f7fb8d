/*
 * Chooses between a message box and standard error. A QApplication can be made just while no
 * application exists, so Show_Plugin_Box creates one on demand, hands it to PluginApplication, and
 * then looks at which platform really came up before it opens the box.
 */
#include "PluginBox.h"

#include "PluginApplication.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

namespace {

bool displayThere()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // These platforms draw nothing on a screen, whatever DISPLAY says.
    if (platform.startsWith("offscreen") || platform.startsWith("minimal")) return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void toStandardError(const QString& title, const QString& text)
{
    std::fprintf(stderr, "%s: %s\n", title.toLocal8Bit().constData(), text.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

void Show_Plugin_Box(const QString& title, const QString& text)
{
    if (!QCoreApplication::instance() && displayThere()) {
        // A display that cannot be reached must not abort the run: fall back to offscreen,
        // and then write the text instead of showing a box nobody can close.
        QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        if (platform.isEmpty())
            platform = qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? "xcb" : "wayland;xcb";
        // With DISPLAY alone set this gives "xcb;offscreen"; Qt tries the names from left to
        // right.
        qputenv("QT_QPA_PLATFORM", platform + ";offscreen");
        PluginApplication::adopt(
            std::make_unique<QApplication>(PluginApplication::argc(), PluginApplication::argv()));
    }
    // Null when ensureEventLoop made a plain QCoreApplication earlier, since that cannot carry
    // widgets.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    const QString platformName = app ? QGuiApplication::platformName() : QString();
    if (!app || platformName == u"offscreen" || platformName == u"minimal") {
        toStandardError(title, text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
