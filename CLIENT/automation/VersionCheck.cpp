/*
 * Turns the outcome of reading a file's version record into the short text that isPlugin compares
 * with "99".
 */
#include "automation/VersionCheck.h"

#include "platform/ProgramVersion.h"

namespace VersionCheck {

QString Check_Version(const QString& fileName)
{
    const ProgramVersion v = Read_Program_Version(fileName);
    switch (v.status) {
    case ProgramVersion::Status::Found:
        return QString::number(v.productVersion.minor);
    case ProgramVersion::Status::NoVersion:
        return QString();
    case ProgramVersion::Status::Malformed:
        break;
    }
    // Differs from a readable minor number 0, which gives "0".
    return QStringLiteral("00");
}

} // namespace VersionCheck
