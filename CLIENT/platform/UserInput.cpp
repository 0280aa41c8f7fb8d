#include "platform/UserInput.h"

#include <QEvent>
#include <QThread>
#include <vector>

namespace UserInput {
namespace {

enum class Kind
{
    Input,   // the user's own
    Start,   // the program's start
    Source,  // comes from the event loop on its own: a timer, a socket, a queued call
    Follows, // sent by code while it handles something else: it is as that is
};

// One for each event being handled (and each Scope and Start), innermost last, with the depth of
// nested loops it came in.
struct Frame
{
    Kind kind;
    int loop;
};

std::vector<Frame>& frames()
{
    static std::vector<Frame> stack;
    return stack;
}

int loopLevel()
{
    return QThread::currentThread()->loopLevel();
}

// Whether an event is being handled in the loop running now.
bool insideAnother()
{
    return !frames().empty() && frames().back().loop == loopLevel();
}

Kind kindOf(const QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        // Only from the window system: code that sends such an event is not the user.
        return e->spontaneous() ? Kind::Input : Kind::Follows;
    case QEvent::Close:
        // A close from code (a box's done()) reaches the native window as the window system's too,
        // inside whatever the code handles: the close box's comes on its own.
        return e->spontaneous() && !insideAnother() ? Kind::Input : Kind::Follows;
    case QEvent::Shortcut:
        // The shortcut map sends it from a key of the user's, outside that key's own event.
        return Kind::Input;
    case QEvent::Timer:
    case QEvent::SockAct:
    case QEvent::SockClose:
    case QEvent::MetaCall:
    case QEvent::DeferredDelete:
        return Kind::Source;
    default:
        // The program's own posted events (a datagram's dispatch).
        return e->type() >= QEvent::User ? Kind::Source : Kind::Follows;
    }
}

// The frame that decides: the innermost one that does not follow another, unless a nested loop was
// entered since it came (what that loop handles came on its own, whatever opened it).
Frame* deciding()
{
    const int loop = loopLevel();
    std::vector<Frame>& stack = frames();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (it->loop < loop) return nullptr;
        if (it->kind != Kind::Follows) return &*it;
    }
    return nullptr;
}

class Push
{
public:
    explicit Push(Kind kind) { frames().push_back({kind, loopLevel()}); }
    ~Push() { frames().pop_back(); }
    Push(const Push&) = delete;
    Push& operator=(const Push&) = delete;
};

} // namespace

Origin origin()
{
    const Frame* frame = deciding();
    if (!frame) return Origin::Other;
    switch (frame->kind) {
    case Kind::Input:
        return Origin::User;
    case Kind::Start:
        return Origin::Start;
    default:
        return Origin::Other;
    }
}

bool handling()
{
    return origin() == Origin::User;
}

void answeredByUser()
{
    if (Frame* frame = deciding()) frame->kind = Kind::Input;
}

// Frames are strictly nested, as scopes are: each pops its own.
Scope::Scope()
{
    frames().push_back({Kind::Input, loopLevel()});
}

Scope::~Scope()
{
    frames().pop_back();
}

Start::Start()
{
    frames().push_back({Kind::Start, loopLevel()});
}

Start::~Start()
{
    frames().pop_back();
}

} // namespace UserInput

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* e)
{
    const UserInput::Push frame(UserInput::kindOf(e));
    return QApplication::notify(receiver, e);
}
