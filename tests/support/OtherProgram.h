#pragma once
// Another program's window for the tests on a display (tests/helpers/OtherProgram.cpp or
// PlainEditor.cpp): it prints its window's id once shown and what is typed into it; and the keyboard
// of the user who types.

#include "support/Leftovers.h"
#include "support/Pump.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>

// Which of the two stands for the editor: a Qt program, which writes its user time (_NET_WM_USER_TIME)
// at each key, or one on the bare X protocol that writes none (tests/helpers/PlainEditor.cpp), as xterm.
enum class Editor
{
    Qt,
    Plain,
};

// Starts it in `other`; `id` gets its window's id.
inline void startOtherProgram(QProcess& other, QString& id, Editor editor = Editor::Qt)
{
    endsWithThisProcess(other);
    const QString program =
        editor == Editor::Qt ? QStringLiteral("zt_other_program") : QStringLiteral("zt_plain_editor");
    other.start(QDir(QCoreApplication::applicationDirPath()).filePath(program),
                {QStringLiteral("Other Program")});
    ASSERT_TRUE(other.waitForStarted(5000));
    ASSERT_TRUE(other.waitForReadyRead(10000)) << "the other program showed no window";
    id = QString::fromLatin1(other.readLine()).trimmed();
    ASSERT_FALSE(id.isEmpty());
}

// xdotool's output, trimmed.
inline QString xdotool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(15000)) return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// Which window that is, for a failure's message.
inline std::string described(const QString& id)
{
    return (id + QStringLiteral(" \"") + xdotool({QStringLiteral("getwindowname"), id}) +
            QStringLiteral("\""))
        .toStdString();
}

// What the user types reaches whatever has the keyboard; `expected` is what the other program should
// hold by then, `seen` what it says it holds. True when the two agree.
struct TypedIntoOther
{
    QProcess& other;
    QString expected{};
    QString seen{};

    bool type(const QString& typed)
    {
        expected += QString(typed).replace(QLatin1Char('\n'), QLatin1String("\\n"));
        // A line break as the Enter key: xdotool types it as a key that editors pass over.
        const QStringList lines = typed.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) xdotool({QStringLiteral("key"), QStringLiteral("Return")});
            if (!lines[i].isEmpty())
                xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("1"), lines[i]});
        }
        return Pump::waitFor(
            [&] {
                while (other.canReadLine())
                    if (const QString line = QString::fromUtf8(other.readLine()).chopped(1);
                        line.startsWith(QLatin1String("text:")))
                        seen = line.mid(5);
                return seen == expected;
            },
            5000);
    }
};
