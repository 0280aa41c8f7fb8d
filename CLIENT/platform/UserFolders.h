#pragma once
// Folders of the user's own: where received files are proposed to go. Never the program's
// folder, which holds Client.INI and the plug-ins.

#include <QString>

namespace UserFolders {

// The user's download folder when it exists, else the home folder.
QString downloads();

} // namespace UserFolders
