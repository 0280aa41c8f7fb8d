#pragma once
// The plug-in programs of the program's folder: executable files carrying the plug-in version
// record (product minor number 99). A requested name only ever selects one of them; no path
// is built from it.

#include <QFileInfoList>
#include <QString>

namespace PluginFolder {
// The plain executable files of the folder (no hidden files, no links), by name without regard to case.
QFileInfoList programFiles(const QString& folder);
bool isPlugin(const QString& path);
// A bare name: not empty, no "/", not "." or "..".
bool isBareName(const QString& name);
// The plug-in program of that name in the folder, compared without regard to case (an exact
// match first); empty when there is none.
QString findPlugin(const QString& folder, const QString& name);
} // namespace PluginFolder
