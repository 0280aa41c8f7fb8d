#pragma once
// The product version's minor number of a program file, as the plug-in scan compares it.

#include <QString>

namespace VersionCheck {
// "99" for a plug-in program; the minor number in decimal for any other versioned program,
// an empty text for a file without version, "00" when the file cannot be read.
QString Check_Version(const QString& fileName);
} // namespace VersionCheck
