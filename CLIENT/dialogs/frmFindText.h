#pragma once
// The find dialog: searches the selected tab's chat pane forwards or backwards for a
// typed string and selects each hit in the pane. Modeless and on top, so the user can
// go on chatting and switch tabs while it is open; each search runs over the tab
// selected at the moment of the click.

#include "platform/Forms.h"

#include <QString>
#include <cstdint>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RichTextBox;

class frmFindText : public Form
{
    Q_OBJECT
public:
    frmFindText();

    void Form_Load() override;
    void txtFindText_Change();
    void cmdFindNext_Click();
    void cmdFindPrevious_Click();
    void cmdExit_Click();

    // The 1-based position of the first match of what in text testing from `from` towards
    // the end (forward) or the start; 0 without one. Positions outside the text test nothing.
    static int32_t Find_In_Text(const QString& text, const QString& what, int32_t from, bool forward,
                                bool caseSensitive);
    // One press of a find button over pane: searches on from lastHit (0: from the start, or
    // backwards from the end) and selects the hit, or puts the caret at the end without one.
    // Returns the hit's position, 0 without one.
    static int32_t Find_In_Pane(RichTextBox& pane, const QString& what, int32_t lastHit, bool forward,
                                bool caseSensitive);

    // The position of the last hit, in either direction; 0 when there is none (a fresh
    // window, or after a miss). Find Next begins after it (or at 1), Find Previous before
    // it (or at the end of the text).
    int32_t SearchStart = 0;

    QGroupBox* fraFind = nullptr;
    QLineEdit* txtFindText = nullptr;
    QCheckBox* chkCaseSensitive = nullptr;
    QPushButton* cmdFindNext = nullptr;
    QPushButton* cmdFindPrevious = nullptr;
    QPushButton* cmdExit = nullptr;
    QLabel* lblNotFound = nullptr;

private:
    void search(bool forward);
};
