#pragma once
// Records the addresses opened and programs started instead of doing it.

#include "platform/Desktop.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <vector>

class RecordingDesktop : public DesktopOpener
{
public:
    struct Started
    {
        QString program;
        QString workingFolder;
    };
    bool openUrl(const QUrl& url) override
    {
        urls.push_back(url);
        return true;
    }
    bool startProgram(const QString& program, const QString& workingFolder) override
    {
        started.push_back({program, workingFolder});
        return startResult;
    }
    // Recorded as startProgram is; the id is the one startWithId gives, 0 without it.
    bool startProgramWithId(const QString& program, const QString& workingFolder, qint64& processId) override
    {
        processId = 0;
        const bool result = startProgram(program, workingFolder);
        return startWithId && result ? startWithId(processId) : result;
    }
    void clear()
    {
        urls.clear();
        started.clear();
    }
    std::vector<QUrl> urls;
    std::vector<Started> started;
    bool startResult = true; // what startProgram reports
    // Set: a start also runs this, which gives the process's id and what the start reports.
    std::function<bool(qint64& processId)> startWithId;
};
