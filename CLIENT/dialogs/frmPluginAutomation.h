#pragma once
// The automation rule editor: lists the rules of the PluginRule table and adds, changes,
// deletes and tries them. What it saves is in the table at once.

#include "platform/Forms.h"

#include <QIcon>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class frmPluginAutomation : public Form
{
    Q_OBJECT
public:
    frmPluginAutomation();

    void Form_Load() override;

    // Fills lstRules with the names of the rules in use; each row carries its slot.
    void Load_Rule_List();
    bool Is_Military_Time(const QString& text) const;

    // Event handlers.
    void lstRules_Click();
    void txtRuleName_Change();
    void txtSound_Change();
    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdClear_Click();
    void cmdBrowse_Click();
    void cmdTest_Click();
    void cmdTrigger_Click();
    void cmdReturn_Click();

    // The window's own icon; the tray icon alternates with it after an automated launch.
    static QIcon formIcon();

    QGroupBox* Frame1 = nullptr;
    QLabel* lblRuleName = nullptr;
    QLineEdit* txtRuleName = nullptr;
    QLabel* lblRules = nullptr;
    QListWidget* lstRules = nullptr;
    QLabel* lblAvlPlugins = nullptr;
    QComboBox* cboPlugins = nullptr;
    QCheckBox* chkEnabled = nullptr;
    QCheckBox* chkAtConnect = nullptr;
    QCheckBox* chkAtInterval = nullptr;
    QLabel* lblInterval = nullptr;
    QLineEdit* txtInterval = nullptr;
    QLabel* lblBefore = nullptr;
    QLineEdit* txtNotBefore = nullptr;
    QLabel* lblAfter = nullptr;
    QLineEdit* txtNotAfter = nullptr;
    QLabel* lblMilitary = nullptr;
    QCheckBox* chkFlashTrayIcon = nullptr;
    QLabel* lblPluginData = nullptr;
    QLineEdit* txtPluginData = nullptr;
    QCheckBox* chkPlaySound = nullptr;
    QLabel* lblSoundFile = nullptr;
    QLineEdit* txtSound = nullptr;
    QPushButton* cmdTest = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QPushButton* cmdTrigger = nullptr;
    QPushButton* cmdClear = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdReturn = nullptr;
    QLabel* lblIndexPos = nullptr; // hidden: the slot being edited, empty for a new rule

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The row chosen in lstRules, or nullptr.
    QListWidgetItem* chosenRule() const;
    // The slot lblIndexPos names, or -1.
    int editedSlot() const;

    QString lastSoundFile_; // chosen in the file dialog since the window was loaded
};
