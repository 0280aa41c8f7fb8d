#pragma once
// Every message box, input box, common dialog and modal window goes through one
// interface. The real one shows Qt dialogs; tests install a scripted one that
// answers from a script and fails (never hangs) on a prompt it did not expect.

#include <QColor>
#include <QString>

class QWidget;

// Message box styles and answers, with the original's values.
namespace Mb {
enum : int
{
    OKOnly = 0,
    OKCancel = 1,
    AbortRetryIgnore = 2,
    YesNoCancel = 3,
    YesNo = 4,
    RetryCancel = 5,
    Critical = 16,
    Question = 32,
    Exclamation = 48,
    Information = 64,
    DefaultButton2 = 256,
};
enum Answer : int
{
    OK = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7
};
// The answer of the box's default button: the first, or the one DefaultButton2 or 3 names.
int defaultAnswer(int style);
} // namespace Mb

struct FileDialogRequest
{
    QString title;
    QString filter; // "Text (*.txt)|*.txt|All (*.*)|*.*" as the client writes it
    QString initialDir;
    QString fileName; // proposed name
    bool confirmOverwrite = true; // save dialogs: the dialog's own question on an existing file
};

class Prompts
{
public:
    virtual ~Prompts() = default;

    // Returns one of Mb::Answer.
    virtual int msgBox(const QString& text, int style, const QString& title) = 0;
    // Returns the text typed, or an empty text on Cancel (as the original does).
    virtual QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) = 0;
    // Return the chosen path, or empty when cancelled.
    virtual QString openFile(const FileDialogRequest& req) = 0;
    virtual QString saveFile(const FileDialogRequest& req) = 0;
    // Returns false when cancelled; colour in and out.
    virtual bool chooseColor(QColor& colour) = 0;
    // Shows a window modally and returns when it is hidden or destroyed; events
    // (datagrams, timers) go on being handled meanwhile.
    virtual void showModal(QWidget* window) = 0;
};

Prompts& prompts();
void Set_Prompts(Prompts* p); // not owned; nullptr restores the real prompts
// The window that a box shown while none of the program's windows is active is centred over (on
// its screen while it is hidden or minimised). Not owned; nullptr for none (the primary screen).
void Set_Box_Anchor(QWidget* window);

// The real prompts (Qt dialogs).
class QtPrompts : public Prompts
{
public:
    int msgBox(const QString& text, int style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    QString openFile(const FileDialogRequest& req) override;
    QString saveFile(const FileDialogRequest& req) override;
    bool chooseColor(QColor& colour) override;
    void showModal(QWidget* window) override;
};

// "desc|pattern|desc|pattern" as the client writes a filter, in Qt's "desc (pattern);;..." form.
QString Qt_File_Filter(const QString& filter);
// Shows a window as a box (it blocks the windows open now: Blocking) and runs a nested loop until it
// is hidden or destroyed.
// A window already in its modal loop is only brought forward: a second loop over it
// would end with the first one's close. Returns false then.
bool Run_Modal_Loop(QWidget* window);
// True while the window's modal loop runs.
bool In_Modal_Loop(const QWidget* window);

// Shorthands used throughout the client.
// A box for which no title is given carries the program's title.
inline const QString App_Title = QStringLiteral("Zolvane Trevik Chat Client");

inline int MsgBox(const QString& text, int style = Mb::OKOnly, const QString& title = QString())
{
    return prompts().msgBox(text, style, title.isEmpty() ? App_Title : title);
}

// A box that blocks only `window` (owned by it unless another program has the keyboard) and leaves
// the program's other windows to the user: a page's box, open while the user accepts a private chat
// and types in it.
int MsgBoxOver(QWidget* window, const QString& text, int style = Mb::OKOnly, const QString& title = QString());
