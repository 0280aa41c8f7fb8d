#pragma once
// Loading the main window in a test: a Client.INI in the scratch folder, the load
// through the window registry, and reading the file back.

#include "platform/Forms.h"
#include "platform/KeyboardGuard.h"
#include "platform/UserInput.h"
#include "support/ZtTest.h"
#include "window/frmClient.h"

#include <QFile>
#include <QPointer>
#include <QStringList>
#include <QTest>

// Shows the window and makes it the active one, so that focus moves as for the user.
// Runs `f` as the user's own input runs it (a menu item chosen, a button clicked).
template <class F> void asUser(F&& f)
{
    const UserInput::Scope byUser;
    f();
}

inline bool showActive(QWidget& window)
{
    // As the user brings a window up: whatever came up unasked before it no longer holds the keyboard
    // from the program.
    const UserInput::Scope byUser;
    KeyboardGuard::release();
    window.show();
    window.activateWindow();
    // A busy machine may take its while to map it and the window manager to hand it the keyboard.
    return QTest::qWaitForWindowActive(&window, 15000);
}

class MainWindowTest : public ZtTest
{
protected:
    // Writes Client.INI from lines (joined with CR LF); the splash is off unless a line says otherwise.
    void writeIni(QStringList lines)
    {
        bool splashGiven = false;
        for (const QString& l : lines)
            splashGiven |= l.startsWith(QLatin1String("SplashScreen="));
        if (!splashGiven) lines.prepend(QStringLiteral("SplashScreen=False"));
        writeScratchFile(QStringLiteral("Client.INI"),
                         (lines.join(QStringLiteral("\r\n")) + "\r\n").toLatin1());
    }

    frmClient& load()
    {
        frmClient& w = Forms::get<frmClient>();
        main = &w;
        return w;
    }

    QString iniPath() const { return scratchFile(QStringLiteral("Client.INI")); }
    bool iniExists() const { return QFile::exists(iniPath()); }
    QString iniText() const
    {
        QFile f(iniPath());
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromLatin1(f.readAll());
    }
    // The value of key's line in Client.INI, or a null string.
    QString iniValue(const QString& key) const
    {
        for (const QString& line : iniText().split(QStringLiteral("\r\n")))
            if (line.startsWith(key + QLatin1Char('='))) return line.mid(key.size() + 1);
        return {};
    }

    QPointer<frmClient> main;
};
