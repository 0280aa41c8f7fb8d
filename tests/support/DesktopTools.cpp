#include "support/DesktopTools.h"

#include <QStandardPaths>
#include <QStringList>
#include <gtest/gtest.h>

void requireDesktopTools(std::initializer_list<const char*> programs)
{
    QStringList missing;
    for (const char* p : programs)
        if (QStandardPaths::findExecutable(QLatin1String(p)).isEmpty()) missing << QLatin1String(p);
    if (missing.isEmpty()) return;
    const std::string what = "not installed: " + missing.join(QStringLiteral(", ")).toStdString();
    if (qEnvironmentVariable("CI") == QLatin1String("true")) FAIL() << what << " (the set-up installs it)";
    GTEST_SKIP() << what;
}
