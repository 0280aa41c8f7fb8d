#pragma once
// The always-on-top preview window: one pane collecting the lines of the watched tabs,
// kept for the whole run whether the window is shown or hidden, with a pop-up menu to
// clear it or hide the window.

#include "platform/Forms.h"
#include "window/WindowPlace.h"

#include <QColor>
#include <QString>
#include <QTextCharFormat>

class QAction;
class QMenu;
class RichTextBox;

class frmOnTop : public Form
{
    Q_OBJECT
public:
    frmOnTop();

    void Form_Load() override;
    // A close from the window manager (its close button, a task bar's or pager's close) hides the
    // window as "Hide Window" does: its lines go only with "Clear Window" and the program's end.
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;
    void Form_Resize();

    // One line at the end of the pane: a line break first unless the pane is empty or
    // its last line is already ended, then the text as given (never interpreted) in
    // colour, bold or not. The pane's selection is left empty, the caret at the end in black.
    void appendLine(const QString& text, const QColor& colour, bool bold);
    // The pane's background from a colour setting's leading number (ChatBackColor).
    void setBackColour(const QString& colourSetting);
    // The background of tab n's ChatBackColor (1 to 6).
    void followTab(int tab);

    // A button pressed in the pane; the right one pops the menu up at globalPos.
    void txtChat_MouseDown(Qt::MouseButton button, const QPoint& globalPos);
    void popClearPreview_Click();
    void popHidePreview_Click();

    RichTextBox* txtChat = nullptr;
    QMenu* popPreviewWindow = nullptr;
    QAction* popClearPreview = nullptr;
    QAction* popHidePreview = nullptr;
    // Its place in twips as the settings keep it (read by the settings file's save).
    WindowPlace place;
    // Placed from the settings, inside the screen.
    void placeFromSettings();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QTextCharFormat lastFormat_; // of the last line: most often the next one's
};
