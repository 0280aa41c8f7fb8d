#pragma once
// The prompts of every test: a queue of expected prompts, each matched by kind (and
// optionally title, text or window class) and answered from the script. An entry
// may run an action while its box or modal window is open, with the event loop
// running. Every prompt is recorded. A prompt the script did not expect fails the
// test at once and is answered with the negative answer (Cancel, No, closed).

#include "platform/Prompts.h"

#include <QColor>
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

enum class PromptKind
{
    MsgBox,
    InputBox,
    OpenFile,
    SaveFile,
    Colour,
    Modal
};
const char* promptKindName(PromptKind k);

struct PromptRecord
{
    PromptKind kind;
    QString title;
    QString text;        // box text, input prompt; a modal window's class
    int style = 0;       // msgBox style as given
    int buttons = 0;     // style & 0x0F
    int icon = 0;        // style & 0x70
    QString defaultText; // inputBox default; file dialog's proposed name
    QString filter;      // file dialogs
    QString windowClass; // modal windows: class name (objectName when the class is plain)
};

class ScriptedPrompts : public Prompts
{
public:
    // One expected prompt. The fluent setters narrow the match or add an action.
    struct Expectation
    {
        PromptKind kind = PromptKind::MsgBox;
        QString titleContains;
        QString textContains;
        QString windowClass;
        int answer = Mb::OK;                       // msgBox
        QString reply;                             // input text / chosen path; empty = cancelled
        std::optional<QColor> colour;              // chooseColor: nullopt = cancelled
        std::function<void()> action;              // boxes: runs while open
        std::function<void(QWidget*)> modalAction; // modal windows: runs while shown

        Expectation& title(const QString& t)
        {
            titleContains = t;
            return *this;
        }
        Expectation& text(const QString& t)
        {
            textContains = t;
            return *this;
        }
        Expectation& during(std::function<void()> a)
        {
            action = std::move(a);
            return *this;
        }
    };

    Expectation& expectMsgBox(const QString& textContains, int answer = Mb::OK);
    Expectation& expectInputBox(const QString& promptContains, const QString& reply);
    Expectation& expectOpenFile(const QString& path);
    Expectation& expectSaveFile(const QString& path);
    Expectation& expectColour(std::optional<QColor> colour);
    // windowClass: the window's class name (or objectName). The action gets the
    // window; afterwards a window still shown is closed through its close box (an
    // action that needs the window to close by itself pumps events until it has).
    Expectation& expectModal(const QString& windowClass, std::function<void(QWidget*)> action = {});

    // Answers every prompt with a default, without failing (fuzzing, benchmarks).
    void setAutoAnswer(bool on) { autoAnswer_ = on; }
    bool autoAnswer() const { return autoAnswer_; }

    // Forget the script and the records; strict mode again.
    void reset();
    // Fails the test for each expectation that never came; clears them.
    void verifyAllUsed();
    bool pendingExpectations() const { return !queue_.empty(); }

    const std::vector<PromptRecord>& records() const { return records_; }
    std::vector<PromptRecord> records(PromptKind kind) const;
    const PromptRecord* last() const { return records_.empty() ? nullptr : &records_.back(); }
    // Every open and save dialog's request as the client made it, in order.
    const std::vector<FileDialogRequest>& fileRequests() const { return fileRequests_; }

    // Prompts interface.
    int msgBox(const QString& text, int style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    QString openFile(const FileDialogRequest& req) override;
    QString saveFile(const FileDialogRequest& req) override;
    bool chooseColor(QColor& colour) override;
    void showModal(QWidget* window) override;

    // The prompts every test runs with (installed by the test main).
    static ScriptedPrompts& instance();

private:
    std::optional<Expectation> take(const PromptRecord& r);
    void unexpected(const PromptRecord& r, const char* why);
    static void runWhileOpen(const std::function<void()>& action);

    std::deque<Expectation> queue_;
    std::vector<PromptRecord> records_;
    std::vector<FileDialogRequest> fileRequests_;
    bool autoAnswer_ = false;
};
