#pragma once
// Another program's window for the tests on a display (tests/helpers/OtherProgram.cpp): it prints
// its window's id once shown and what is typed into it.

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

// Starts it in `other`; `id` gets its window's id.
inline void startOtherProgram(QProcess& other, QString& id)
{
    other.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("zt_other_program")),
                {QStringLiteral("Other Program")});
    ASSERT_TRUE(other.waitForStarted(5000));
    ASSERT_TRUE(other.waitForReadyRead(10000)) << "the other program showed no window";
    id = QString::fromLatin1(other.readLine()).trimmed();
    ASSERT_FALSE(id.isEmpty());
}
