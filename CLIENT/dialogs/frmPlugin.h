#pragma once
// The plug-in parameter dialog: asks for the arguments of the plug-in chosen in the Plugins
// menu and launches it; the text launched last is offered again, across runs.

#include "platform/Forms.h"

#include <QIcon>

class QGroupBox;
class QLineEdit;
class QPushButton;

class frmPlugin : public Form
{
    Q_OBJECT
public:
    frmPlugin();

    void Form_Load() override;
    void cmdLaunch_Click();
    void cmdCancel_Click();

    // The window's own icon.
    static QIcon formIcon();

    QGroupBox* fraPlugin = nullptr;
    QLineEdit* txtPluginParms = nullptr;
    QPushButton* cmdLaunch = nullptr; // the default button
    QPushButton* cmdCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};
