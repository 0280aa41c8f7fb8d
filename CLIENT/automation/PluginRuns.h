#pragma once
// The plug-ins this client started, followed while they run, and the while after the last one has
// ended in which its last lines may still be on their way: as long as either lasts, the link takes
// plug-in replies from the loopback network; at other times it shuts them out.

#include "platform/Timer.h"

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class ProcessEnd;
class ServerLink;

class PluginRuns : public QObject
{
    Q_OBJECT
public:
    static constexpr int GraceMs = 5000;

    explicit PluginRuns(ServerLink& link); // not owned; outlives this
    ~PluginRuns() override;

    // Before a program starts: its first line may come the moment it runs. `port`: the local port
    // it sends from, where the program is one of the client's own plug-ins (0: not known).
    void starting(quint16 port = 0);
    // The port each of the client's own plug-ins binds to send its replies; 0 for another program.
    static quint16 replyPortOf(const QString& programFileName);
    // The start went: the process's id, 0 when it is not known (only the grace counts then).
    void started(qint64 processId);
    // The start failed: nothing new runs.
    void startFailed();

    int running() const { return int(runs_.size()); }

    // The while after the last run ended; its tick shuts the replies out unless another runs.
    Timer tmrPluginGrace;
    void tmrPluginGrace_Timer();

private:
    void ended(ProcessEnd* run);
    void armGraceIfNoneRuns();

    ServerLink& link_;
    std::vector<std::unique_ptr<ProcessEnd>> runs_;
};
