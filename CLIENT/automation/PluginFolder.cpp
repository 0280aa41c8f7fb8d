/*
 * Finds a plug-in by comparing the requested name with a listing of the folder, so the path
 * returned comes from the listing and not from the request.
 */
#include "automation/PluginFolder.h"

#include "automation/VersionCheck.h"

#include <QDir>

namespace PluginFolder {

QFileInfoList programFiles(const QString& folder)
{
    // Links stay out: the program found must really live in the program's folder.
    return QDir(folder).entryInfoList(QDir::Files | QDir::Executable | QDir::NoSymLinks,
                                      QDir::Name | QDir::IgnoreCase);
}

bool isPlugin(const QString& path)
{
    return VersionCheck::Check_Version(path) == QLatin1String("99");
}

bool isBareName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

QString findPlugin(const QString& folder, const QString& name)
{
    if (!isBareName(name)) return QString();
    QString found;
    for (const QFileInfo& fi : programFiles(folder)) {
        const QString file = fi.fileName();
        // The name is compared first, so only files that match it have their version record read.
        if (file.compare(name, Qt::CaseInsensitive) != 0 || !isPlugin(fi.filePath())) continue;
        if (file == name) return fi.filePath();
        // Kept, not returned: the exact spelling may still follow in the listing.
        if (found.isEmpty()) found = fi.filePath();
    }
    return found;
}

} // namespace PluginFolder
