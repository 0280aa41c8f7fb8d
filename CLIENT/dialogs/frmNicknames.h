#pragma once
// "User Aliases": the whisper aliases of the shared alias table, each an alias, one blank and
// a nickname; added by typing with Enter, removed by the button. Changes apply at once.

#include "platform/Forms.h"

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class frmNicknames : public Form
{
    Q_OBJECT
public:
    frmNicknames();

    // Shows the window, not modal; an open one comes to the front.
    static void showWindow();

    void Form_Load() override;
    // A blank after the first becomes "_" (the key changes); Enter (13) adds the alias.
    void cboNicknames_KeyPress(int& keyAscii);
    void cmdRemove_Click();
    void cmdReturn_Click();

    bool SpaceTyped = false;

    QGroupBox* fraAliases = nullptr;
    // The simple combo box: its edit line above its always-open list.
    QLineEdit* cboNicknames = nullptr;
    QListWidget* cboNicknamesList = nullptr;
    QPushButton* cmdRemove = nullptr;
    QPushButton* cmdReturn = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void addAlias();
};
