/*
 * Edits the automation rules held in G.PluginRule, where an empty RuleName marks a free slot.
 * Form_Load fills the rule list and the plug-in box; choosing a row copies its slot into the
 * fields and writes the slot number into the hidden lblIndexPos. That label carries the mode:
 * while it is empty a save goes to the first free slot, and with a number in it the save
 * overwrites that slot. Saving and deleting both end by clearing the fields and then rebuilding
 * the list, so the rows match the table again.
 */
#include "dialogs/frmPluginAutomation.h"
#include "dialogs/DialogKit.h"

#include "automation/AutomationRules.h"
#include "automation/PluginRequest.h"
#include "platform/Prompts.h"
#include "platform/Screen.h"
#include "settings/Globals.h"
#include "settings/SmallHelpers.h"
#include "window/frmClient.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace {

// A reference, not a copy: a box shows whatever App_Title holds at the moment it opens.
const QString& kTitle = App_Title;
const QString kAddCaption = QStringLiteral("&Add Rule");
const QString kSaveCaption = QStringLiteral("&Save Rule");
constexpr int kSlotRole = Qt::UserRole;

using DialogKit::px;
using DialogKit::py;
const auto placeTwips = &DialogKit::place;

// Takes no size, since adjustSize fits the label to its caption. The parent owns the label, as it
// does the widgets of the other helpers here.
QLabel* label(QWidget* parent, const QString& caption, int left, int top)
{
    auto* l = new QLabel(caption, parent);
    l->move(px(left), py(top));
    l->adjustSize();
    return l;
}

// A maxLength of 0 leaves the box at QLineEdit's own limit.
QLineEdit* textBox(QWidget* parent, int left, int top, int width, int height, int maxLength = 0)
{
    auto* t = new QLineEdit(parent);
    placeTwips(t, left, top, width, height);
    if (maxLength > 0) t->setMaxLength(maxLength);
    return t;
}

QCheckBox* checkBox(QWidget* parent, const QString& caption, int left, int top, int width, int height)
{
    auto* c = new QCheckBox(caption, parent);
    placeTwips(c, left, top, width, height);
    return c;
}

QPushButton* button(QWidget* parent, const QString& caption, int left, int top, int width, int height)
{
    auto* b = new QPushButton(caption, parent);
    placeTwips(b, left, top, width, height);
    return b;
}

// A row of the sorted rule list: ordered by name without regard to case, then by slot, so
// rules of the same name keep their rows apart.
class RuleItem : public QListWidgetItem
{
public:
    RuleItem(const QString& name, int slot) : QListWidgetItem(name, nullptr, QListWidgetItem::UserType)
    {
        // The slot is set before the item reaches the list, because a sorted list compares the
        // item as soon as it is added and operator< reads this role.
        setData(kSlotRole, slot);
    }
    // With "Backup" in slot 5 and "backup" in slot 2 the names compare equal, so the slots decide
    // and the row of slot 2 comes first. Two rules never tie, as each has its own slot.
    bool operator<(const QListWidgetItem& other) const override
    {
        const int byName = text().compare(other.text(), Qt::CaseInsensitive);
        if (byName != 0) return byName < 0;
        return data(kSlotRole).toInt() < other.data(kSlotRole).toInt();
    }
};

void criticalBox(const QString& text)
{
    MsgBox(text, Mb::OKOnly | Mb::Critical, kTitle);
}

} // namespace

QIcon frmPluginAutomation::formIcon()
{
    // A clock face: the rules that run by themselves.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(QColor(255, 255, 160));
    // The circle's box runs from 3 for 26 pixels, so its centre is 3 + 13 = 16, the point where
    // both hands start.
    p.drawEllipse(3, 3, 26, 26);
    p.drawLine(16, 16, 16, 7);
    p.drawLine(16, 16, 23, 19);
    return QIcon(pm);
}

// Builds the controls and wires them but reads no rule; the data comes in with Form_Load. Each
// control has a Qt parent that deletes it, so the member pointers own nothing.
frmPluginAutomation::frmPluginAutomation()
{
    setObjectName(QStringLiteral("frmPluginAutomation"));
    setWindowTitle(QStringLiteral("Plugin Automation"));
    setWindowIcon(formIcon());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(px(5700), py(5805));

    Frame1 = new QGroupBox(QStringLiteral("Plugin Automation Rules"), this);
    placeTwips(Frame1, 60, 120, 5535, 4995);
    QWidget* f = Frame1;

    lblRuleName = label(f, QStringLiteral("Rule Name:"), 120, 240);
    txtRuleName = textBox(f, 120, 450, 1365, 285);
    lblRules = label(f, QStringLiteral("Existing Rules"), 120, 840);
    lstRules = new QListWidget(f);
    placeTwips(lstRules, 90, 1020, 1395, 2595);
    // Sorting makes the row number differ from the slot number. Code that needs the slot has to
    // read it from the row's kSlotRole data.
    lstRules->setSortingEnabled(true);
    lblAvlPlugins = label(f, QStringLiteral("Plugins"), 1620, 270);
    cboPlugins = new QComboBox(f);
    cboPlugins->setEditable(false);
    placeTwips(cboPlugins, 1590, 450, 1785, 315);
    chkEnabled = checkBox(f, QStringLiteral("Rule is enabled"), 3390, 480, 2025, 255);
    chkAtConnect = checkBox(f, QStringLiteral("Plugin executes at Connect"), 1590, 870, 2475, 345);
    chkAtInterval = checkBox(f, QStringLiteral("Plugin executes at interval"), 1590, 1170, 2355, 345);
    lblInterval = label(f, QStringLiteral("Interval (mins):"), 3960, 1230);
    // Three characters at most, so the largest number that can be typed is 999.
    txtInterval = textBox(f, 5100, 1200, 405, 255, 3);
    lblBefore = label(f, QStringLiteral("Not before:"), 1590, 1620);
    // Five characters are just enough for a time such as 18:00.
    txtNotBefore = textBox(f, 2430, 1590, 495, 255, 5);
    lblAfter = label(f, QStringLiteral("or after:"), 3090, 1620);
    txtNotAfter = textBox(f, 3690, 1590, 495, 255, 5);
    lblMilitary = label(f, QStringLiteral("(hh:mm 24 hr)"), 4320, 1620);
    chkFlashTrayIcon =
        checkBox(f, QStringLiteral("Flash smiley face in tray when minimized"), 1590, 1980, 3555, 255);
    lblPluginData = label(f, QStringLiteral("Plugin Data"), 1590, 2310);
    txtPluginData = textBox(f, 1590, 2520, 3555, 285);
    chkPlaySound = checkBox(f, QStringLiteral("Play sound when rule is triggered"), 1590, 2880, 3000, 255);
    lblSoundFile = label(f, QStringLiteral("Sound File Name:"), 1590, 3120);
    txtSound = textBox(f, 1590, 3330, 3555, 285);
    cmdTest = button(f, QStringLiteral("Test Sound"), 2610, 3660, 1245, 345);
    cmdBrowse = button(f, QStringLiteral("Sound File"), 3930, 3660, 1245, 345);
    cmdTrigger = button(f, QStringLiteral("&Trigger"), 60, 4110, 1245, 525);
    cmdClear = button(f, QStringLiteral("&Clear Fields"), 1350, 4110, 1245, 525);
    cmdAdd = button(f, kAddCaption, 2640, 4110, 1245, 525);
    cmdDelete = button(f, QStringLiteral("&Delete Rule"), 3930, 4110, 1245, 525);

    cmdReturn = button(this, QStringLiteral("&Return"), 4380, 5190, 1245, 525);
    lblIndexPos = label(this, QString(), 120, 5220);
    lblIndexPos->setVisible(false);

    // The filter is what lets eventFilter select a box's whole text when it gains the focus.
    for (QLineEdit* box : {txtRuleName, txtPluginData, txtNotBefore, txtNotAfter, txtSound})
        box->installEventFilter(this);

    // textChanged also fires when code changes the text, so filling or clearing the boxes updates
    // the buttons without a separate call.
    connect(txtRuleName, &QLineEdit::textChanged, this, [this] { txtRuleName_Change(); });
    connect(txtSound, &QLineEdit::textChanged, this, [this] { txtSound_Change(); });
    // A row chosen from code or by the keys runs the same handling as a click; so does a click
    // on the row already chosen. The focus alone chooses nothing.
    connect(lstRules, &QListWidget::itemSelectionChanged, this, [this] {
        if (chosenRule()) lstRules_Click();
    });
    // Clicking the chosen row again reloads the rule from the table and drops edits not yet saved.
    // A Ctrl-click that takes the choice away finds no chosen rule and loads nothing.
    connect(lstRules, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (item == chosenRule()) lstRules_Click();
    });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
    connect(cmdTest, &QPushButton::clicked, this, [this] { cmdTest_Click(); });
    connect(cmdTrigger, &QPushButton::clicked, this, [this] { cmdTrigger_Click(); });
    connect(cmdReturn, &QPushButton::clicked, this, [this] { cmdReturn_Click(); });
}

// Starts in the adding mode: lblIndexPos is still empty and no row is chosen. Without a main
// window the plug-in box stays empty, and cmdAdd_Click then refuses to save.
void frmPluginAutomation::Form_Load()
{
    const frmClient* main = Forms::find<frmClient>();
    DialogKit::centreOnMainWindow(this);
    Load_Rule_List();
    // The plug-ins as the menu lists them now; a later rescan shows at the next opening.
    if (main) {
        for (const QAction* entry : main->mnuPlugin)
            if (entry && entry->text() != QLatin1String("(plugin)")) cboPlugins->addItem(entry->text());
    }
    if (cboPlugins->count() > 0) cboPlugins->setCurrentIndex(0);
    // The text boxes start empty and have sent no change signal yet, so the buttons that depend on
    // them are turned off by hand.
    cmdAdd->setEnabled(false);
    cmdDelete->setEnabled(false);
    cmdTest->setEnabled(false);
    cmdTrigger->setEnabled(false);
}

// Rebuilds every row from the table. The rows hold copies of the names, so this has to run again
// after a rule is saved or deleted.
void frmPluginAutomation::Load_Rule_List()
{
    lstRules->clear();
    for (int slot = 0; slot < AutomationRules::kSlots; ++slot) {
        // Free slots may lie between used ones: with names in slots 0 and 3 only, the list gets
        // two rows, carrying 0 and 3.
        const QString& name = G.PluginRule[slot].RuleName;
        if (!name.isEmpty()) lstRules->addItem(new RuleItem(name, slot));
    }
}

bool frmPluginAutomation::Is_Military_Time(const QString& text) const
{
    return AutomationRules::Is_Military_Time(text);
}

// Empty text, text that is no number and a number outside the table all give -1, so a result of 0
// or more can be used as an index directly. "4" gives 4.
int frmPluginAutomation::editedSlot() const
{
    bool ok = false;
    const int slot = Trim_Blanks(lblIndexPos->text()).toInt(&ok);
    return ok && slot >= 0 && slot < AutomationRules::kSlots ? slot : -1;
}

// A name of blanks alone counts as none. This keeps a nameless rule from being saved, which
// matters because an empty name would mark its slot as free.
void frmPluginAutomation::txtRuleName_Change()
{
    const bool named = !Trim_Blanks(txtRuleName->text()).isEmpty();
    cmdAdd->setEnabled(named);
    cmdTrigger->setEnabled(named);
}

void frmPluginAutomation::txtSound_Change()
{
    cmdTest->setEnabled(!Trim_Blanks(txtSound->text()).isEmpty());
}

// Goes by the selection and not by the current row, since the list can have a current row that
// only holds the focus.
QListWidgetItem* frmPluginAutomation::chosenRule() const
{
    const QList<QListWidgetItem*> chosen = lstRules->selectedItems();
    return chosen.isEmpty() ? nullptr : chosen.first();
}

// Loads the chosen rule into the fields and switches the editor to changing it. The fields are
// emptied first, so nothing of the rule shown before stays behind if the slot turns out to be
// free.
void frmPluginAutomation::lstRules_Click()
{
    const QListWidgetItem* item = chosenRule();
    if (!item) return;
    for (QLineEdit* box : {txtPluginData, txtInterval, txtSound, txtNotBefore, txtNotAfter})
        box->clear();
    for (QCheckBox* box : {chkEnabled, chkAtInterval, chkAtConnect, chkPlaySound, chkFlashTrayIcon})
        box->setChecked(false);

    // The row's own slot: rules of the same name each stay reachable.
    const int slot = item->data(kSlotRole).toInt();
    // A row whose slot has been emptied since the list was built loads nothing. lblIndexPos then
    // keeps its earlier value.
    if (slot < 0 || slot >= AutomationRules::kSlots || G.PluginRule[slot].RuleName.isEmpty()) return;
    // A copy, so the signals set off while the fields are filled cannot alter the values still to
    // be shown.
    const PluginRuleInfo rule = G.PluginRule[slot];
    txtPluginData->setText(rule.PluginData);
    chkEnabled->setChecked(rule.Enabled);
    chkAtConnect->setChecked(rule.AtConnect);
    chkAtInterval->setChecked(rule.AtInterval);
    chkPlaySound->setChecked(rule.PlaySound);
    chkFlashTrayIcon->setChecked(rule.FlashTrayIcon);
    txtInterval->setText(QString::number(rule.Interval));
    txtNotBefore->setText(rule.NotBefore);
    txtNotAfter->setText(rule.NotAfter);
    // A plug-in that is not listed shows no choice, so that a save asks for one instead of
    // silently moving the rule to another plug-in.
    cboPlugins->setCurrentIndex(cboPlugins->findText(rule.PluginName, Qt::MatchFixedString));
    txtRuleName->setText(rule.RuleName);
    // The box was cleared above, which turned the test button off; a sound name set here turns it
    // on again through txtSound_Change.
    txtSound->setText(rule.Sound);
    cmdAdd->setText(kSaveCaption);
    // From here on cmdAdd_Click writes to this slot and cmdDelete_Click empties it.
    lblIndexPos->setText(QString::number(slot));
    cmdDelete->setEnabled(true);
}

// Makes all its checks before it touches the table, so a refused save leaves both the rule and the
// typed fields as they were.
void frmPluginAutomation::cmdAdd_Click()
{
    int slot = -1;
    // With no slot named the lowest free one is taken: if 0, 1 and 3 are in use, the loop stops at
    // 2. If none is free, slot stays -1 and the message below follows.
    if (Trim_Blanks(lblIndexPos->text()).isEmpty()) {
        for (int s = 0; s < AutomationRules::kSlots && slot < 0; ++s)
            if (G.PluginRule[s].RuleName.isEmpty()) slot = s;
    } else {
        slot = editedSlot();
    }
    if (slot < 0) {
        criticalBox(QStringLiteral("There is a limit of ") + QString::number(20) +
                    QStringLiteral(" plugin ") +
                    QStringLiteral("automation rules. You have reached this limit.  To add a rule, ") +
                    QStringLiteral("you must delete one or more existing rules."));
        return;
    }
    // Empty when nothing is selected, as after cmdClear_Click or after loading a rule whose
    // plug-in is not listed.
    if (cboPlugins->currentText().isEmpty()) {
        criticalBox(QStringLiteral("You must select a plugin for this rule.   "));
        return;
    }
    // The interval is demanded only with the interval tick; a rule that runs at connect alone may
    // leave it blank.
    if (chkAtInterval->isChecked() && Trim_Blanks(txtInterval->text()).isEmpty()) {
        criticalBox(QStringLiteral("For 'At Interval' plugins, you must specify an interval.  "));
        txtInterval->setFocus();
        return;
    }
    const QString timeFormat =
        QStringLiteral("When entering a 'Not Before' or 'Not After' time, you should ") +
        QStringLiteral("use military time format, such as 06:30 or 18:00  ");
    // Each limit may be left blank on its own. The focus goes to the first box that fails, and the
    // other is checked at the next try.
    for (QLineEdit* box : {txtNotBefore, txtNotAfter}) {
        if (!Trim_Blanks(box->text()).isEmpty() && !Is_Military_Time(box->text())) {
            criticalBox(timeFormat);
            box->setFocus();
            return;
        }
    }

    // A reference into the table: each assignment below takes effect at once, with no later
    // commit.
    PluginRuleInfo& rule = G.PluginRule[slot];
    // Storing a name is what turns a free slot into a used one.
    rule.RuleName = txtRuleName->text();
    // A number beyond 16 bits leaves the interval and the countdown as they were.
    if (const auto interval = AutomationRules::intervalValue(txtInterval->text())) {
        // The countdown restarts with every save: an interval of 15 sets MinutesLeft to 15 too,
        // even if the old countdown was nearly over.
        rule.Interval = *interval;
        rule.MinutesLeft = *interval;
    }
    rule.NotAfter = txtNotAfter->text();
    rule.NotBefore = txtNotBefore->text();
    rule.PluginName = cboPlugins->currentText();
    rule.PluginData = txtPluginData->text();
    rule.Sound = txtSound->text();
    rule.AtConnect = chkAtConnect->isChecked();
    rule.AtInterval = chkAtInterval->isChecked();
    rule.Enabled = chkEnabled->isChecked();
    rule.PlaySound = chkPlaySound->isChecked();
    rule.FlashTrayIcon = chkFlashTrayIcon->isChecked();

    // The fields go first: this drops the choice and empties lblIndexPos, so the rebuilt list
    // starts with nothing chosen and the next save adds a new rule.
    cmdClear_Click();
    Load_Rule_List();
}

// Asks first, then empties the slot in place. The other rules keep their slots, and the gap is
// filled by a later add.
void frmPluginAutomation::cmdDelete_Click()
{
    const QListWidgetItem* item = chosenRule();
    // The name is copied before the question is shown, so the item pointer is not needed once the
    // box has closed.
    const QString chosen = item ? item->text() : QString();
    const int answer = MsgBox(QStringLiteral("Delete rule '") + chosen + QStringLiteral("', Are you sure?  "),
                              Mb::YesNo | Mb::Question, QStringLiteral("Delete Automation Rule?"));
    // The window may be closed while the question is open; its controls are then left alone, even
    // after a Yes.
    if (answer != Mb::Yes || isUnloading()) return;
    const int slot = editedSlot();
    if (slot >= 0) {
        PluginRuleInfo& rule = G.PluginRule[slot];
        // The empty name is what frees the slot for Load_Rule_List and cmdAdd_Click.
        rule.RuleName.clear();
        rule.PluginName.clear();
        rule.PluginData.clear();
        rule.Sound.clear();
        rule.NotAfter.clear();
        rule.NotBefore.clear();
        rule.Interval = 0;
        rule.AtConnect = false;
        rule.AtInterval = false;
        rule.PlaySound = false;
        rule.Enabled = false;
    }
    cmdClear_Click();
    Load_Rule_List();
}

// Leaves the editing of a rule and goes back to adding. Nothing in the table changes, so edits not
// yet saved are lost.
void frmPluginAutomation::cmdClear_Click()
{
    for (QLineEdit* box : {txtPluginData, txtInterval, txtNotBefore, txtNotAfter, txtSound})
        box->clear();
    for (QCheckBox* box : {chkEnabled, chkAtInterval, chkAtConnect, chkPlaySound})
        box->setChecked(false);
    // No plug-in is preselected after a clear, so the next save has to be given one.
    cboPlugins->setCurrentIndex(-1);
    // Dropping the choice fires the selection signal, but its handler finds no chosen rule and
    // does not load the fields again.
    lstRules->setCurrentRow(-1);
    lstRules->clearSelection();
    // Emptying the label is what makes the next save look for a free slot.
    lblIndexPos->clear();
    cmdAdd->setText(kAddCaption);
    cmdAdd->setEnabled(false);
    cmdDelete->setEnabled(false);
}

void frmPluginAutomation::cmdBrowse_Click()
{
    FileDialogRequest request;
    request.filter = QStringLiteral("Sound Files (*.wav)|*.wav");
    const QString chosen = prompts().openFile(request);
    // A cancelled dialog gives the file chosen last.
    if (!chosen.isEmpty()) lastSoundFile_ = chosen;
    // The window can be closed while the file dialog is open, so the text box is touched only if
    // it is not unloading. Setting the text also updates the test button.
    if (!isUnloading()) txtSound->setText(lastSoundFile_);
}

// Plays the file named in the box, so a sound can be tried before the rule is saved.
void frmPluginAutomation::cmdTest_Click()
{
    Play_Sound_File(txtSound->text(), 1);
}

// Launches from the fields and not from the table, so a rule can be tried unsaved. Plug-in "Dice"
// with data "2 6" is launched as "Dice 2 6".
void frmPluginAutomation::cmdTrigger_Click()
{
    if (frmClient* main = Forms::find<frmClient>())
        main->Launch_Plugin(cboPlugins->currentText() + u' ' + txtPluginData->text());
}

void frmPluginAutomation::cmdReturn_Click()
{
    Forms::unloadForm(this);
}

// Only adds the selecting: the event goes on to the base class, so the box still handles its focus
// as usual.
bool frmPluginAutomation::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn)
        if (auto* box = qobject_cast<QLineEdit*>(watched)) Select_All_Text(box);
    return Form::eventFilter(watched, e);
}
