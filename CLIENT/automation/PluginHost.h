#pragma once
// The plug-in host: finding the plug-in programs, the Plugins menu, launching a
// plug-in with its input file, and the automation rules at connect time and each minute.

#include "automation/PluginRuns.h"

#include <QObject>
#include <QString>
#include <functional>

class frmClient;
struct PluginRuleInfo;

class PluginHost : public QObject
{
    Q_OBJECT
public:
    explicit PluginHost(frmClient& client);
    ~PluginHost() override;

    // Rebuilds the Plugins menu entries mnuPlugin(0..20) from the program's folder.
    void Scan_For_Plugins();
    // pluginData: the plug-in's name, one blank, then its arguments.
    void Launch_Plugin(const QString& pluginData);
    // The rules marked for connect time, run at the end of the server's "CONNECT".
    void Run_Connect_Rules();
    // The minute pass of the interval rules (tick of tmrMinute).
    void tmrMinute_Timer();

    // Plugins menu commands.
    void mnuPlugin_Click(int index);
    void mnuPluginRescan_Click();
    void mnuAutomatePlugins_Click();

    // A minute or connect pass is running (pausing between its launches).
    bool passRunning() const { return passRunning_; }
    // The plug-ins started here that still run, and the while after.
    PluginRuns& runs() { return runs_; }

private:
    void launch(const QString& pluginData);
    void notice(const QString& text);
    void clearPluginEntries();
    // Runs a pass, then the connect passes that came meanwhile, one at a time.
    void runExclusive(const std::function<void()>& pass);
    void minutePass();
    void connectPass();
    // A tick during a running pass: the countdown only.
    void countDownOnly();
    // The firing steps of one rule; false when the rule no longer takes part after the pause.
    bool fire(int slot, bool (*takesPart)(const PluginRuleInfo&));

    frmClient& client_;
    PluginRuns runs_;
    bool passRunning_ = false;
    int connectPassesPending_ = 0;
};
