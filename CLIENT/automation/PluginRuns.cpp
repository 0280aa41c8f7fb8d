/*
 * Keeps the link open for plug-in replies while a started program runs and for GraceMs after. A
 * launch calls starting first, then either started or startFailed; whenever runs_ is found empty
 * after that, the grace timer is armed, and its tick closes the replies.
 */
#include "automation/PluginRuns.h"

#include "connection/ServerLink.h"
#include "platform/ProcessEnd.h"

#include <algorithm>

PluginRuns::PluginRuns(ServerLink& link) : tmrPluginGrace(nullptr, GraceMs, false), link_(link)
{
    connect(&tmrPluginGrace, &Timer::timeout, this, &PluginRuns::tmrPluginGrace_Timer);
}

// Defined here because deleting the unique_ptr elements of runs_ needs the complete ProcessEnd,
// which the header only declares.
PluginRuns::~PluginRuns() = default;

void PluginRuns::starting(quint16 port)
{
    // Stopped first, or the grace left from an earlier plug-in could close the replies while this
    // one starts.
    tmrPluginGrace.setEnabled(false);
    link_.openPluginReplies(port);
}

quint16 PluginRuns::replyPortOf(const QString& programFileName)
{
    static const struct
    {
        const char* name;
        quint16 port;
    } own[] = {{"verse", 3299}, {"stock", 3355}, {"weather", 3356}};
    for (const auto& plugin : own)
        if (programFileName.compare(QLatin1String(plugin.name), Qt::CaseInsensitive) == 0) return plugin.port;
    return 0;
}

void PluginRuns::started(qint64 processId)
{
    auto run = std::make_unique<ProcessEnd>(processId);
    // A program that is already over is not stored, so it cannot hold the replies open.
    if (run->hasEnded()) {
        armGraceIfNoneRuns();
        return;
    }
    ProcessEnd* watched = run.get();
    connect(watched, &ProcessEnd::ended, this, [this, watched] { ended(watched); });
    runs_.push_back(std::move(run));
}

void PluginRuns::startFailed()
{
    armGraceIfNoneRuns();
}

void PluginRuns::ended(ProcessEnd* run)
{
    const auto it = std::find_if(runs_.begin(), runs_.end(), [run](const auto& r) { return r.get() == run; });
    if (it == runs_.end()) return;
    it->release()->deleteLater(); // its own signal is still being delivered
    runs_.erase(it);
    armGraceIfNoneRuns();
}

void PluginRuns::armGraceIfNoneRuns()
{
    if (!runs_.empty()) return;
    // Enabling a running timer would not restart it: the while is counted from this end.
    tmrPluginGrace.setEnabled(false);
    tmrPluginGrace.setEnabled(true);
}

void PluginRuns::tmrPluginGrace_Timer()
{
    tmrPluginGrace.setEnabled(false);
    if (runs_.empty()) link_.closePluginReplies();
}
