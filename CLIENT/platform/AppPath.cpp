#include "platform/AppPath.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString& overridePath()
{
    static QString path;
    return path;
}
} // namespace

QString App_Path()
{
    if (!overridePath().isEmpty()) return overridePath();
    // applicationDirPath resolves the executable's real folder (never a symlink's).
    return QCoreApplication::applicationDirPath();
}

void Set_App_Path_For_Test(const QString& folder)
{
    QString f = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
    overridePath() = f;
}
