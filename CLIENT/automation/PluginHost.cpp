/*
 * Fills the Plugins menu from the program's folder and starts plug-ins on request: find the
 * program, write its input file, open the link for its replies, start it, then hand its process id
 * to runs_. Rules reach the same launch through a minute pass and a connect pass, which share
 * passRunning_ so that one pass runs at a time. While a pass pauses, a minute tick only counts
 * down, and a connect is counted in connectPassesPending_ and served afterwards.
 */
#include "automation/PluginHost.h"
#include "platform/Step.h"

#include "automation/AutomationRules.h"
#include "automation/PluginFolder.h"
#include "automation/PluginRequest.h"
#include "connection/ServerLink.h"
#include "dialogs/frmPlugin.h"
#include "dialogs/frmPluginAutomation.h"
#include "platform/AppPath.h"
#include "platform/Desktop.h"
#include "platform/Forms.h"
#include "platform/Prompts.h"
#include "platform/RichTextBox.h"
#include "platform/WindowHelpers.h"
#include "settings/Globals.h"
#include "settings/SmallHelpers.h"
#include "window/frmClient.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSaveFile>
#include <algorithm>

namespace {

const QString& kTitle = App_Title;
constexpr int kMaxPlugins = 21; // menu entries 0 to 20

// "WEATHER" becomes "Weather". The file's own case is lost here and mnuPlugin_Click passes the
// caption on, so a lookup by it has to ignore case, as findPlugin does.
QString captionOf(const QString& fileName)
{
    if (fileName.isEmpty()) return fileName;
    return Upper_Keeping_Length(fileName.left(1)) + Lower_Keeping_Length(fileName.mid(1));
}

// The whole file or nothing: a failed write keeps the older file. Unbuffered, so that a write
// that fails shows here instead of being lost in the commit.
bool writeInputFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

} // namespace

PluginHost::PluginHost(frmClient& client) : client_(client), runs_(client.serverLink()) {}

PluginHost::~PluginHost() = default;

// ---- Discovery and the Plugins menu ----

void PluginHost::clearPluginEntries()
{
    // Entry 0 stays in the menu as a disabled placeholder and is reused for the first plug-in
    // found; entries 1 to 20, which a scan adds, are taken out.
    if (QAction* first = client_.mnuPlugin[0]) {
        first->setText(QStringLiteral("(plugin)"));
        first->setEnabled(false);
    }
    for (int i = 1; i < kMaxPlugins; ++i) {
        QAction*& entry = client_.mnuPlugin[i];
        if (!entry) continue;
        if (client_.mnuPlugins) client_.mnuPlugins->removeAction(entry);
        // Deletion is left to the event loop, as the action may still be delivering a signal. The
        // reference clears the slot itself, so mnuPlugin_Click refuses that index from now on.
        entry->deleteLater();
        entry = nullptr;
    }
}

void PluginHost::Scan_For_Plugins()
{
    try {
        clearPluginEntries();
        int found = 0;
        for (const QFileInfo& fi : PluginFolder::programFiles(App_Path())) {
            if (!PluginFolder::isPlugin(fi.filePath())) continue;
            if (client_.mnuPluginDashes) client_.mnuPluginDashes->setVisible(true);
            // found is the next free index, so the 22nd plug-in arrives with found at 21, one past
            // the last entry. The 21 listed before it stay in the menu.
            if (found == kMaxPlugins) {
                // The list holds 21 names; the search stops at the first failure and says so.
                MsgBox(QStringLiteral("9  ztchat  Subscript out of range"), Mb::OKOnly, kTitle);
                return;
            }
            const QString caption = captionOf(fi.fileName());
            if (found == 0) {
                client_.mnuPlugin[0]->setText(caption);
                client_.mnuPlugin[0]->setEnabled(true);
            } else {
                QAction* entry = client_.mnuPlugins->addAction(caption);
                entry->setObjectName(QStringLiteral("mnuPlugin%1").arg(found));
                entry->setVisible(true);
                // The lambda keeps this copy; found itself goes on counting.
                const int index = found;
                connect(entry, &QAction::triggered, this, [this, index] { mnuPlugin_Click(index); });
                client_.mnuPlugin[found] = entry;
            }
            ++found;
        }
    } catch (...) {
    }
}

void PluginHost::mnuPlugin_Click(int index)
{
    if (index < 0 || index >= kMaxPlugins || !client_.mnuPlugin[index]) return;
    G.SelectedPlugin = client_.mnuPlugin[index]->text();
    step([] {
        frmPlugin& dialog = Forms::get<frmPlugin>();
        dialog.show();
        WindowHelpers::bringToFront(&dialog);
    });
}

void PluginHost::mnuPluginRescan_Click()
{
    Scan_For_Plugins();
}

void PluginHost::mnuAutomatePlugins_Click()
{
    step([] {
        frmPluginAutomation& editor = Forms::get<frmPluginAutomation>();
        editor.show();
        WindowHelpers::bringToFront(&editor);
    });
}

// ---- Launching ----

void PluginHost::notice(const QString& text)
{
    // The length travels in 16 bits, where 32768 would turn negative, so a longer text is
    // announced as 32767.
    client_.Handle_Server_Message(QStringLiteral("MESSAGE"), int16_t(std::min<qsizetype>(text.size(), 32767)),
                                  text);
}

void PluginHost::Launch_Plugin(const QString& pluginData)
{
    try {
        launch(pluginData);
    } catch (...) {
    }
}

void PluginHost::launch(const QString& pluginData)
{
    const PluginRequest request = PluginRequest::parse(pluginData, G.TabCount);
    const QString folder = App_Path();
    // Only a plug-in of the program's folder starts: the name selects one, it never makes a path.
    const QString program = PluginFolder::findPlugin(folder, request.name);
    if (program.isEmpty()) {
        notice(QStringLiteral("Plugin '") + Upper_Keeping_Length(request.name) +
               QStringLiteral("' was not found in ") + QDir::toNativeSeparators(folder));
        return;
    }
    const QString inputFile = folder + u'/' + Plugin_Input_File_Name(QFileInfo(program).fileName());
    // Written before the program starts, because this file is where the plug-in finds the port and
    // its arguments.
    step([&] { writeInputFile(inputFile, request.inputFile(G.LocalPortInUse)); });
    if (request.clear) {
        step([&] {
            const int pane = request.paneToClear();
            // paneToClear can give any value from 0 to 9, so the index is checked against the
            // panes that exist.
            if (pane >= 0 && pane < int(client_.txtMessages.size()) && client_.txtMessages[pane])
                client_.txtMessages[pane]->setText(QString());
        });
    }
    // Whichever way it was asked for (the input line, the Plugins menu, a rule), a plug-in started
    // here is the one whose replies the link takes.
    runs_.starting(PluginRuns::replyPortOf(QFileInfo(program).fileName()));
    qint64 processId = 0;
    if (!Desktop::startProgram(program, &processId)) {
        // starting() has stopped the grace timer and opened the link for replies. With no other
        // plug-in running, this call arms the timer again so that the link gets closed.
        runs_.startFailed();
        notice(QStringLiteral("Error occurred launching plugin: the program could not be started"));
        return;
    }
    runs_.started(processId);
}

// ---- Automation rules ----

void PluginHost::tmrMinute_Timer()
{
    // Passes never nest: a tick during one only counts down, and what falls due fires later.
    if (passRunning_) {
        step([&] { countDownOnly(); });
        return;
    }
    runExclusive([this] { minutePass(); });
}

void PluginHost::Run_Connect_Rules()
{
    // Counted, not dropped: the connect rules still run once for this connect when the current
    // pass is over, unless the client is closing by then.
    if (passRunning_) {
        ++connectPassesPending_;
        return;
    }
    runExclusive([this] { connectPass(); });
}

void PluginHost::runExclusive(const std::function<void()>& pass)
{
    // Stays set until the last pending pass is done. fire pauses in the middle of a pass, and a
    // tick or connect arriving then must find the flag set, or a second pass would start inside
    // the first.
    passRunning_ = true;
    step(pass);
    // The count is read anew each round, as a further connect may arrive during one of these
    // passes. When the client unloads, the remaining ones are dropped.
    while (connectPassesPending_ > 0 && !client_.Unloading) {
        --connectPassesPending_;
        step([this] { connectPass(); });
    }
    connectPassesPending_ = 0;
    passRunning_ = false;
}

// The result of countDown is not needed here: a rule that falls due is left at 0, and the next
// minute pass takes it to -1, finds it due and fires it.
void PluginHost::countDownOnly()
{
    for (PluginRuleInfo& rule : G.PluginRule)
        if (AutomationRules::takesInterval(rule)) AutomationRules::countDown(rule);
}

void PluginHost::minutePass()
{
    for (int slot = 0; slot < AutomationRules::kSlots; ++slot) {
        if (client_.Unloading) return;
        PluginRuleInfo& rule = G.PluginRule[slot];
        // The order matters: a rule that takes no part is passed over before countDown, so its
        // count stays as it was.
        if (!AutomationRules::takesInterval(rule) || !AutomationRules::countDown(rule)) continue;
        // Restarted before the pause, so that the ticks during the pause count towards the next run.
        AutomationRules::restartCountdown(rule);
        // The count has been restarted by now, so a rule due outside its window waits a whole
        // interval for its next chance. With an interval of 60 it is asked again after 60 ticks,
        // not at the next one.
        if (!AutomationRules::timeWindowAllows(rule, Get_Military_Time())) continue;
        // False means that nothing was launched, so neither the launched flag nor the icon flash
        // may follow.
        if (!fire(slot, &AutomationRules::takesInterval)) continue;
        client_.pluginLaunched = true;
        step([&] {
            if (client_.windowState() & Qt::WindowMinimized) client_.tmrIconFlash.setEnabled(true);
        });
    }
}

void PluginHost::connectPass()
{
    for (int slot = 0; slot < AutomationRules::kSlots; ++slot) {
        if (client_.Unloading) return;
        const PluginRuleInfo& rule = G.PluginRule[slot];
        // The countdown is not touched here; a rule marked for both passes keeps its minute
        // schedule through a connect.
        if (!AutomationRules::takesConnect(rule)) continue;
        if (!AutomationRules::timeWindowAllows(rule, Get_Military_Time())) continue;
        fire(slot, &AutomationRules::takesConnect);
    }
}

// takesPart is the test of the pass that chose the rule, asked again after the pause. A rule
// switched from AtInterval to AtConnect meanwhile is therefore not launched by the minute pass.
bool PluginHost::fire(int slot, bool (*takesPart)(const PluginRuleInfo&))
{
    client_.Wait(10000);
    if (client_.Unloading) return false;
    // The rule as it is after the pause: the editor may have changed or deleted it meanwhile.
    const PluginRuleInfo rule = G.PluginRule[slot];
    // rule is a copy, so the message, the sound and the request below all come from one state of
    // the rule even if the slot changes between them.
    if (!takesPart(rule)) return false;
    step([&] {
        client_.Show_Status_Message(QStringLiteral("Launching plugin rule: ") + rule.RuleName, false, 5000);
    });
    if (rule.PlaySound) step([&] { Play_Sound_File(rule.Sound, 1); });
    client_.Launch_Plugin(AutomationRules::request(rule));
    // True says that the launch was asked for, not that the program started.
    return true;
}
