#pragma once
// Whether what the program does now answers the user's own input: a key (a shortcut's too) or a
// click in one of its windows, a menu item, the close box, the tray, a task bar's or pager's
// activation; not the wheel, which scrolls where the pointer happens to be. It is decided
// here alone, from the event being handled, so that no caller chooses and a window added later is
// unasked unless the user's input opens it. Everything else is unasked: a datagram, a timer, a
// queued call, the answer to a request the user made earlier, and whatever runs inside a nested loop
// (a box's, a wait's) entered since the input came.

#include <QApplication>

namespace UserInput {
// Where what the program does now comes from.
enum class Origin
{
    User,  // the user's input
    Start, // the program's start, which the user (or a session) asked for: its first windows are
           // left to the window manager, neither brought forward nor kept from the keyboard
    Other, // anything else: unasked
};
// From the innermost event the program handles, or a Scope or Start open for it; Other inside a
// nested loop entered since.
Origin origin();
// origin() == Origin::User.
bool handling();
// The user answered a box or a modal window: what the code that showed it does next is their
// request too (the private chat accepted by a Yes), until the event it runs in ends.
void answeredByUser();

// For the user's input that reaches the program other than as an input event of its own windows
// (the tray icon's activation, which may come over the session bus; a task bar's restore of a
// window from its button): handling() is true while it lasts.
class Scope
{
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

// The program's start: what it shows meanwhile is Origin::Start.
class Start
{
public:
    Start();
    ~Start();
    Start(const Start&) = delete;
    Start& operator=(const Start&) = delete;
};
} // namespace UserInput

// The program's application object: it tells UserInput which event it is handling. The program's
// main and the tests' create it in place of QApplication.
class Application : public QApplication
{
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* e) override;
};
