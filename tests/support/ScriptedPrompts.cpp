/*
 * Plays the user for code that asks through Prompts. The expect functions append to queue_; each
 * prompt call builds a record, stores it, and has take() compare it with the front of the queue. A
 * match is removed and supplies the answer, after its action has run in a nested event loop;
 * without a match the call falls back to a refusal or, in auto-answer mode, a default. Script and
 * records live in one shared instance, so they last from test to test until reset().
 */
#include "support/ScriptedPrompts.h"

#include "support/Pump.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

bool contains(const QString& hay, const QString& needle)
{
    // An expectation field left empty accepts anything, so a script names only what it cares
    // about; otherwise the match is a case-sensitive substring.
    return needle.isEmpty() || hay.contains(needle);
}

QString describe(const PromptRecord& r)
{
    return QStringLiteral("%1 title=\"%2\" text=\"%3\" style=%4")
        .arg(QString::fromLatin1(promptKindName(r.kind)), r.title, r.text)
        .arg(r.style);
}

// The answer a user who refuses gives: the box's Cancel, No or only button.
int negativeAnswer(int style)
{
    // Only the low four bits choose the buttons, so an icon does not disturb the choice: 0x24 &
    // 0x0F is 4. A box with Abort, Retry and Ignore has no Cancel, hence Abort.
    switch (style & 0x0F) {
    case Mb::OKCancel:
        return Mb::Cancel;
    case Mb::AbortRetryIgnore:
        return Mb::Abort;
    case Mb::YesNoCancel:
        return Mb::Cancel;
    case Mb::YesNo:
        return Mb::No;
    case Mb::RetryCancel:
        return Mb::Cancel;
    default:
        return Mb::OK;
    }
}

QString classOf(QWidget* w)
{
    if (!w) return {};
    const QString cls = QString::fromLatin1(w->metaObject()->className());
    // A plain QWidget or Form says nothing about which window it is, so its objectName stands in
    // when it has one. Other classes keep their class name whatever their objectName.
    if ((cls == QLatin1String("QWidget") || cls == QLatin1String("Form")) && !w->objectName().isEmpty())
        return w->objectName();
    return cls;
}

} // namespace

const char* promptKindName(PromptKind k)
{
    switch (k) {
    case PromptKind::MsgBox:
        return "message box";
    case PromptKind::InputBox:
        return "input box";
    case PromptKind::OpenFile:
        return "open dialog";
    case PromptKind::SaveFile:
        return "save dialog";
    case PromptKind::Colour:
        return "colour dialog";
    case PromptKind::Modal:
        return "modal window";
    }
    return "prompt";
}

ScriptedPrompts& ScriptedPrompts::instance()
{
    static ScriptedPrompts p;
    return p;
}

// The reference returned by this and the other expect functions points into queue_. Later
// push_backs leave it valid, since a deque does not move its elements, but it dies once take()
// removes the entry or the queue is cleared.
ScriptedPrompts::Expectation& ScriptedPrompts::expectMsgBox(const QString& textContains, int answer)
{
    Expectation e;
    e.kind = PromptKind::MsgBox;
    e.textContains = textContains;
    e.answer = answer;
    queue_.push_back(std::move(e));
    return queue_.back();
}

ScriptedPrompts::Expectation& ScriptedPrompts::expectInputBox(const QString& promptContains,
                                                              const QString& reply)
{
    Expectation e;
    e.kind = PromptKind::InputBox;
    e.textContains = promptContains;
    e.reply = reply;
    queue_.push_back(std::move(e));
    return queue_.back();
}

ScriptedPrompts::Expectation& ScriptedPrompts::expectOpenFile(const QString& path)
{
    // File dialogs are recorded with their title as text too, so title() and text() on this entry
    // both test the dialog's title.
    Expectation e;
    e.kind = PromptKind::OpenFile;
    e.reply = path;
    queue_.push_back(std::move(e));
    return queue_.back();
}

ScriptedPrompts::Expectation& ScriptedPrompts::expectSaveFile(const QString& path)
{
    Expectation e;
    e.kind = PromptKind::SaveFile;
    e.reply = path;
    queue_.push_back(std::move(e));
    return queue_.back();
}

ScriptedPrompts::Expectation& ScriptedPrompts::expectColour(std::optional<QColor> colour)
{
    Expectation e;
    e.kind = PromptKind::Colour;
    e.colour = colour;
    queue_.push_back(std::move(e));
    return queue_.back();
}

ScriptedPrompts::Expectation& ScriptedPrompts::expectModal(const QString& windowClass,
                                                           std::function<void(QWidget*)> action)
{
    // Unlike title and text, windowClass must equal the recorded name exactly, unless it is empty.
    Expectation e;
    e.kind = PromptKind::Modal;
    e.windowClass = windowClass;
    e.modalAction = std::move(action);
    queue_.push_back(std::move(e));
    return queue_.back();
}

void ScriptedPrompts::reset()
{
    // Expectations still waiting are dropped without a failure, so verifyAllUsed() has to come
    // first if they should be reported.
    queue_.clear();
    records_.clear();
    fileRequests_.clear();
    autoAnswer_ = false;
}

void ScriptedPrompts::verifyAllUsed()
{
    for (const Expectation& e : queue_) {
        ADD_FAILURE() << "Expected " << promptKindName(e.kind) << " never came (text \""
                      << e.textContains.toStdString() << "\", window \"" << e.windowClass.toStdString()
                      << "\")";
    }
    queue_.clear();
}

std::vector<PromptRecord> ScriptedPrompts::records(PromptKind kind) const
{
    std::vector<PromptRecord> out;
    for (const auto& r : records_)
        if (r.kind == kind) out.push_back(r);
    return out;
}

// Only the front entry is compared, so prompts must come in script order. If the script holds a
// message box and then an open dialog, and the dialog comes first, the test fails and both entries
// stay: a message box that follows can still match. Auto-answer mode silences the failures but
// still uses up entries that match.
std::optional<ScriptedPrompts::Expectation> ScriptedPrompts::take(const PromptRecord& r)
{
    if (queue_.empty()) {
        if (!autoAnswer_) unexpected(r, "no prompt was expected");
        return std::nullopt;
    }
    const Expectation& e = queue_.front();
    const bool match = e.kind == r.kind && contains(r.title, e.titleContains) &&
                       contains(r.text, e.textContains) &&
                       (e.windowClass.isEmpty() || e.windowClass == r.windowClass);
    if (!match) {
        if (!autoAnswer_) {
            ADD_FAILURE() << "Unexpected " << describe(r).toStdString() << "; the script expected a "
                          << promptKindName(e.kind) << " (title \"" << e.titleContains.toStdString()
                          << "\", text \"" << e.textContains.toStdString() << "\", window \""
                          << e.windowClass.toStdString() << "\")";
        }
        return std::nullopt;
    }
    // The entry leaves the queue before its action runs, because that action may raise further
    // prompts, which must meet the next entry. It is moved out first, as pop_front() destroys it.
    Expectation taken = std::move(queue_.front());
    queue_.pop_front();
    return taken;
}

void ScriptedPrompts::unexpected(const PromptRecord& r, const char* why)
{
    ADD_FAILURE() << "Unexpected " << describe(r).toStdString() << " (" << why << ")";
}

void ScriptedPrompts::runWhileOpen(const std::function<void()>& action)
{
    if (!action) return;
    // As with a real box: a nested loop runs while the action does its work.
    QEventLoop loop;
    // The zero timer fires only once the loop runs. With loop as its context it cannot fire after
    // this frame, whose variables it refers to, is gone.
    QTimer::singleShot(0, &loop, [&] {
        action();
        loop.quit();
    });
    Pump::nested(loop, 60000);
}

int ScriptedPrompts::msgBox(const QString& text, int style, const QString& title)
{
    // The style is split for the record: 0x24 gives buttons 4 and icon 0x20.
    PromptRecord r{PromptKind::MsgBox, title, text, style, style & 0x0F, style & 0x70, {}, {}, {}};
    // Recorded before matching, so that records() also shows the prompts the script did not
    // expect.
    records_.push_back(r);
    auto e = take(r);
    if (!e) return autoAnswer_ ? Mb::defaultAnswer(style) : negativeAnswer(style);
    runWhileOpen(e->action);
    return e->answer;
}

QString ScriptedPrompts::inputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    PromptRecord r{PromptKind::InputBox, title, prompt, 0, 0, 0, defaultText, {}, {}};
    records_.push_back(r);
    auto e = take(r);
    // A null string reads as cancelled; auto-answer accepts the proposed text instead.
    if (!e) return autoAnswer_ ? defaultText : QString();
    runWhileOpen(e->action);
    return e->reply;
}

QString ScriptedPrompts::openFile(const FileDialogRequest& req)
{
    PromptRecord r{PromptKind::OpenFile, req.title, req.title, 0, 0, 0, req.fileName, req.filter, {}};
    fileRequests_.push_back(req);
    records_.push_back(r);
    auto e = take(r);
    // There is no default path to choose, so auto-answer mode cancels here as well.
    if (!e) return {};
    runWhileOpen(e->action);
    return e->reply;
}

QString ScriptedPrompts::saveFile(const FileDialogRequest& req)
{
    PromptRecord r{PromptKind::SaveFile, req.title, req.title, 0, 0, 0, req.fileName, req.filter, {}};
    fileRequests_.push_back(req);
    records_.push_back(r);
    auto e = take(r);
    if (!e) return {};
    runWhileOpen(e->action);
    return e->reply;
}

bool ScriptedPrompts::chooseColor(QColor& colour)
{
    // This record has no title or text, so an expectation that narrows either can never match it.
    PromptRecord r{PromptKind::Colour, {}, {}, 0, 0, 0, {}, {}, {}};
    records_.push_back(r);
    auto e = take(r);
    if (!e) return false;
    runWhileOpen(e->action);
    // On a cancel the caller's colour stays untouched, though the scripted action has already run.
    if (!e->colour) return false;
    colour = *e->colour;
    return true;
}

void ScriptedPrompts::showModal(QWidget* window)
{
    if (!window) return;
    // As the real prompts: a window already in its loop is only brought forward.
    if (In_Modal_Loop(window)) {
        Run_Modal_Loop(window);
        return;
    }
    const QString cls = classOf(window);
    PromptRecord r{PromptKind::Modal, window->windowTitle(), cls, 0, 0, 0, {}, {}, cls};
    records_.push_back(r);
    std::optional<Expectation> e = take(r);

    // The action or the close may delete the window, so it is held by a QPointer and tested again
    // after each of them.
    QPointer<QWidget> w(window);
    auto closeIt = [w] {
        if (!w || !w->isVisible()) return;
        w->close(); // through the close box: the window's unload runs
        if (w && w->isVisible()) {
            ADD_FAILURE() << "Modal window " << classOf(w).toStdString() << " refused to close; hidden";
            w->hide();
        }
    };
    // Runs once the window is shown and the modal loop is running; a window that
    // closed itself while showing gets no action.
    auto looping = std::make_shared<bool>(true);
    // Queued before Run_Modal_Loop(), which returns only when the loop is over. The timer can
    // still be pending then, so the flag is shared rather than a local held by reference, and the
    // window as context drops the timer if the window is deleted. With no matching expectation the
    // window is simply closed.
    QTimer::singleShot(0, window, [w, looping, e = std::move(e), closeIt]() mutable {
        if (!*looping) return;
        if (e && e->modalAction && w) e->modalAction(w);
        closeIt();
    });
    Run_Modal_Loop(window);
    *looping = false;
}
