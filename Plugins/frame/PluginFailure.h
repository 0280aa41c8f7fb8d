#pragma once
// How a plug-in's run stops early: a failure that carries the description the error line
// shows, and the end of the run once its last line has gone out.

#include <QString>

struct PluginFailure
{
    QString description;
};

// Thrown to end the run at once; the program's entry point catches it and exits normally.
struct EndOfRun
{
};

namespace FailureText {
inline const QString Overflow = QStringLiteral("Overflow");
inline const QString TypeMismatch = QStringLiteral("Type mismatch");
inline const QString SubscriptOutOfRange = QStringLiteral("Subscript out of range");
inline const QString FileNotFound = QStringLiteral("File not found");
inline const QString PermissionDenied = QStringLiteral("Permission denied");
inline const QString PathFileAccessError = QStringLiteral("Path/File access error");
} // namespace FailureText
