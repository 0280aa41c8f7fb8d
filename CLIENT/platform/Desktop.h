#pragma once
// Opening a web address in the user's browser and starting a program, never
// through a shell. Only http and https addresses are opened; a program starts with
// no arguments and its own folder as working folder. Tests install a recorder.

#include <QString>
#include <QUrl>

class DesktopOpener
{
public:
    virtual ~DesktopOpener() = default;
    virtual bool openUrl(const QUrl& url) = 0;
    virtual bool startProgram(const QString& program, const QString& workingFolder) = 0;
    // The same, giving the started process's id where it is known; 0 where not.
    virtual bool startProgramWithId(const QString& program, const QString& workingFolder, qint64& processId)
    {
        processId = 0;
        return startProgram(program, workingFolder);
    }
};

namespace Desktop {
// The address as an http/https URL with a host, or an invalid URL. Surrounding
// blanks are dropped; "www." without a scheme is taken as http.
QUrl webAddress(const QString& text);
// Opens text when it is an http/https address; false otherwise or when it fails.
bool openUrl(const QString& text);
// Starts the program file (an absolute path) detached; false when it cannot start. processId,
// when given, gets the process's id, 0 when it is not known.
bool startProgram(const QString& programPath, qint64* processId = nullptr);

void setOpener(DesktopOpener* opener); // not owned; nullptr restores the real one
DesktopOpener& realOpener();
} // namespace Desktop
