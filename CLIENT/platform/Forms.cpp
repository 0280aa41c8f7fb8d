#include "platform/Forms.h"

#include "platform/Prompts.h"
#include "platform/WindowHelpers.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QThread>
#include <vector>

namespace {

// Loop level of the loop that counts as "outermost": 0 while no application loop
// runs (start-up, tests driving handlers directly), 1 inside runEventLoop.
int g_outermost = 0;
std::vector<QPointer<Form>> g_pending;
QMetaObject::Connection g_idleHook;

int loopLevel()
{
    return QThread::currentThread()->loopLevel();
}

void hookIdle()
{
    if (g_idleHook) return;
    if (auto* d = QAbstractEventDispatcher::instance())
        g_idleHook =
            QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, [] { Forms::reapPending(); });
}

} // namespace

Form::Form(QWidget* parent) : QWidget(parent) {}

Form::~Form()
{
    auto& reg = Forms::registry();
    for (auto it = reg.begin(); it != reg.end();) {
        if (it->second.data() == this)
            it = reg.erase(it);
        else
            ++it;
    }
}

bool Form::showModal()
{
    if (In_Modal_Loop(this)) {
        WindowHelpers::bringToFront(this);
        return false;
    }
    prompts().showModal(this);
    return true;
}

void Form::closeEvent(QCloseEvent* e)
{
    // Never let Qt hide the window by itself: the unload decides.
    e->ignore();
    Forms::unloadForm(this, 0);
}

std::map<std::type_index, QPointer<Form>>& Forms::registry()
{
    static std::map<std::type_index, QPointer<Form>> reg;
    return reg;
}

bool Forms::unloadForm(Form* f, int unloadMode)
{
    if (!f || f->unloading_) return true;
    if (f->inUnload_) return false; // a second close while the first one's events run
    QPointer<Form> guard(f);
    f->inUnload_ = true;
    int cancel = 0;
    f->Form_QueryUnload(cancel, unloadMode);
    if (guard && cancel == 0) f->Form_Unload(cancel);
    if (!guard) return true;
    f->inUnload_ = false;
    if (cancel != 0) return false;

    f->unloading_ = true;
    f->hide();
    bool registered = false;
    auto& reg = registry();
    for (auto it = reg.begin(); it != reg.end();) {
        if (it->second.data() == f) {
            it = reg.erase(it);
            registered = true;
        } else {
            ++it;
        }
    }
    // Only windows the registry created are ours to destroy.
    if (registered) {
        g_pending.push_back(f);
        hookIdle();
    }
    return true;
}

void Forms::unloadAll()
{
    std::vector<QPointer<Form>> all;
    for (auto& [type, f] : registry())
        if (f) all.push_back(f);
    for (auto& f : all)
        if (f) unloadForm(f);
}

int Forms::runEventLoop()
{
    const int saved = g_outermost;
    g_outermost = loopLevel() + 1;
    const int r = QApplication::exec();
    g_outermost = saved;
    return r;
}

void Forms::reapPending()
{
    if (g_pending.empty()) return;
    // Inside a nested loop a window's own handler may still be on the stack below.
    if (loopLevel() > g_outermost) return;
    std::vector<QPointer<Form>> doomed;
    doomed.swap(g_pending);
    for (auto& f : doomed)
        delete f.data();
}

int Forms::pendingCount()
{
    int n = 0;
    for (auto& f : g_pending)
        if (f) ++n;
    return n;
}

void Forms::destroyAllForTest()
{
    std::vector<QPointer<Form>> all;
    for (auto& [type, f] : registry())
        all.push_back(f);
    for (auto& f : g_pending)
        all.push_back(f);
    g_pending.clear();
    registry().clear();
    for (auto& f : all)
        delete f.data();
}
