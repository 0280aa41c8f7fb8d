#pragma once
// What the messaging windows share beyond the dialog kit: their lists of ticked name cells,
// the selected tab's colours and the one refusal of a request too long to send.

#include <QColor>
#include <QString>
#include <QStringList>

class QAction;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QListWidgetItem;
class QWidget;
class frmClient;

namespace MessagingKit {

// A window with a fixed single border, a close box and, when asked, a minimise box; the
// 8.25-point font; its inner size in twips.
void setUpWindow(QWidget* window, const char* name, const QString& caption, int width, int height,
                 bool minimiseBox);
// A multi-line box that takes typed text: Tab moves on, vertical scroll bar always shown.
QPlainTextEdit* typingBox(QWidget* parent, const char* name);
// A label that wraps the run-time list of names it shows.
QLabel* namesLabel(QWidget* parent);
QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& tip = {});

// The selected tab's ChatTextColor and ChatBackColor texts (tab 1 without a main window).
QString selectedTextColour();
QString selectedBackColour();
// The back colour of list and text boxes.
void setBackColour(QWidget* box, const QColor& colour);

// A list of name cells with a check box per row, sorted without regard to case.
void fillTickList(QListWidget* list, const QStringList& cells);
// True once for each real change of a row's tick (other changes of the row are no tick change).
bool isTickChange(QListWidgetItem* item);
QStringList tickedRows(const QListWidget* list);
// Every row unticked in order, each change running the list's tick handling.
void untickAll(QListWidget* list);
// SelectedNames rewritten from the ticked rows: each blank-filled or cut to 16.
void writeSelectedNames(const QStringList& rows);

// The user popup's items for a row, prepared on every press: Private Chat off in a private chat
// or on the user's own name (exactly); the buddy item off on the own name (any case, trimmed),
// and "Remove from Buddy List" (data "REMOVE") on a buddy's row, else "Add to Buddy List" ("ADD").
void prepareUserMenu(QAction* privateChat, QAction* addBuddy, const QString& rowText);

// False, with "Line too long to send" on the status line, when a request's data would pass
// what the frame's length field can tell.
bool fitsOneRequest(qsizetype dataLength);

} // namespace MessagingKit
