#pragma once
// What the client's small dialogs share: plain-text labels, places in twips, the
// default button pressed by Enter, the typing rules of their boxes, sorted lists
// and the fixed-pitch list font.

#include <QFont>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace DialogKit {

int px(int twips);
int py(int twips);
void place(QWidget* w, int left, int top, int width, int height); // a child, in twips
// The window's inner size in twips, fixed.
void fixInnerSize(QWidget* window, int width, int height);

// Moves a window to the middle of the main window (when there is one), or as near to it as
// keeps the whole window on the screen.
void centreOnMainWindow(QWidget* window);
// Moves a window to the middle of the primary screen's available area.
void centreOnScreen(QWidget* window);

// A label that never interprets its text as rich text.
QLabel* plainLabel(QWidget* parent, const QString& text);

// A check box with its object name and, when given, its tooltip.
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, const QString& tip = {});

// Enter on any of the window's controls presses `button` when it is enabled (Enter on
// another focused button presses that one); an open pop-up menu or drop-down list keeps
// its own Enter. Ctrl+Enter in a multi-line box that is not read-only starts a new line.
void setDefaultButton(QWidget* window, QPushButton* button);

// Typing rules: a typed blank becomes "_"; only digits and Backspace, anything else
// beeps and is dropped (a paste of other characters is refused too).
void blankToUnderscore(QLineEdit* box);
void digitsOnly(QLineEdit* box);
// Each character shown as "*".
void maskWithStars(QLineEdit* box);
// Runs Select_All_Text when the box gets the focus.
void selectAllOnFocus(QWidget* box);

// Inserts keeping the rows in the order a sorted list keeps, without regard to case;
// returns the row.
int addSorted(QListWidget* list, const QString& text);
int addSorted(QComboBox* combo, const QString& text);

// Courier New 8.25, for lists laid out in columns.
QFont fixedPitchFont();

// Blank-filled on the right or cut to width.
QString padCut(const QString& text, int width);

} // namespace DialogKit
