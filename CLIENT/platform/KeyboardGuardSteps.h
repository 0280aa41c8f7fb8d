#pragma once
// What the keyboard guard does about a press in a window of the program, about the window manager's
// offer of the keyboard to one and about a task bar's request to activate one, decided from the event
// and what the guard knows of the window alone, so that each step can be tried without a display.
// KeyboardGuard carries it out.

#include "platform/KeyboardGuard.h"
#include "platform/X11Events.h"

#include <cstdint>

class QWindow;

namespace KeyboardGuard {
// The window of the program an event names, as the guard sees it.
struct Target
{
    // Null: none of the program's.
    QWindow* window = nullptr;
    // The guard keeps it from the keyboard, and it takes it once the guard ends. One that never takes
    // the keyboard (the preview) is not refused: the user's going there is no going to the program.
    bool refused = false;
    // The innermost box that blocks it, which takes the keyboard in its place.
    QWindow* blocker = nullptr;
};

struct Step
{
    enum class Action
    {
        Nothing,
        // The guard ends, and `window` takes the keyboard at the event's time.
        Release,
        // `window` asks for attention again (the window manager counts it as the one it offered the
        // keyboard to, and turns away its earlier call).
        AskForAttention,
    };
    Action action = Action::Nothing;
    QWindow* window = nullptr;
    // The event goes no further: Qt would pass an offer on to a window modal to Qt, which would ask
    // for the keyboard.
    bool taken = false;

    bool operator==(const Step&) const = default;
};

// A press while the guard holds ends it only where the user goes to the window with it: the left,
// middle or right button, pressed by the user (not sent by another program, nor made up by XInput 2
// from a scroll or a touch), into a window that takes the keyboard. A wheel's notch goes nowhere.
Step onPress(bool held, const X11Events::ButtonPress& press, const Target& target);
// The window manager's offer (WM_TAKE_FOCUS, at `time`) while the guard holds: the user's own ends
// it, for a window that takes the keyboard; one the program's own requests caused asks for attention
// again. Every offer to a window of the program is taken while the guard holds.
Step onOffer(bool held, const Offers& offers, uint32_t time, const Target& target);
// A request to activate a window of the program, at its time, seen on its way to the window manager:
// a task bar's or pager's (`fromPager`) ends the guard, and the window takes the keyboard; where a box
// blocks it the box takes it also while the guard does not hold, as a window manager would otherwise
// hold the box's own later request against it. The request goes on as it was.
Step onActivationRequest(bool held, bool fromPager, const Target& target);
} // namespace KeyboardGuard
