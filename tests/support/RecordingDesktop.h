#pragma once
// Records the addresses opened and programs started instead of doing it.

#include "platform/Desktop.h"

#include <QString>
#include <QUrl>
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
    void clear()
    {
        urls.clear();
        started.clear();
    }
    std::vector<QUrl> urls;
    std::vector<Started> started;
    bool startResult = true; // what startProgram reports
};
