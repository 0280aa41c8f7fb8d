#pragma once
// The commands that work on the text of the selected tab's chat pane: cut, copy, clear,
// find, freeze and unfreeze, the separator line, repeating the last incoming line,
// saving the pane to a file, the arrival time of a selected line, and printing.

#include <QDateTime>
#include <QString>

class frmClient;
class RichTextBox;

class ChatTextTools
{
public:
    explicit ChatTextTools(frmClient& client);

    void clearPane();          // Clear Buffer (pane menu, File menu, toolbar)
    void cutSelection();       // Cut: the clipboard gets the text before it goes
    void copySelection();      // Copy, Copy Selected
    void showFindDialog();     // Find..., modeless
    void toggleFreeze();       // Freeze / Unfreeze
    void insertSeparator();    // Insert Separator Line
    void repeatLastIncoming(); // Repeat Last Incoming Message
    void saveBuffer();         // Save Buffer (File menu, toolbar)
    void showMessageTime();    // Show Message Time
    void printBuffer();        // Print Buffer (File menu, toolbar)
    void printSelection();     // Print, Print Selected

    // "Chat mm-dd-yyyy hhmmss" and the suffix: the saved chat file, and the PDF of a print
    // job on a machine without a printer.
    static QString Chat_File_Name(const QDateTime& at, const QString& suffix);
    // The pane's text as saved and printed: pictures leave nothing.
    static QString withoutPictures(const QString& text);

private:
    RichTextBox& pane() const;
    void notice(const QString& text);
    void print(bool selectionOnly);

    frmClient& client_;
};
