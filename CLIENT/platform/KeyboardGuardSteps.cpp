#include "platform/KeyboardGuardSteps.h"

namespace KeyboardGuard {
namespace {

// Where a box blocks the window, the box takes the keyboard, as the window's own input brings it up.
// The one place that decides it, for every way the user goes to a window.
Step releaseFor(const Target& target)
{
    return {Step::Action::Release, target.blocker ? target.blocker : target.window, true};
}

bool goesToTheWindow(const X11Events::ButtonPress& press)
{
    constexpr quint32 kLeft = 1, kRight = 3;
    return press.button >= kLeft && press.button <= kRight && !press.sent && !press.emulated;
}

} // namespace

Step onPress(bool held, const X11Events::ButtonPress& press, const Target& target)
{
    if (!held || !target.window || !target.refused || !goesToTheWindow(press)) return {};
    // Qt handles the press as ever.
    Step step = releaseFor(target);
    step.taken = false;
    return step;
}

Step onOffer(bool held, const Offers& offers, uint32_t time, const Target& target)
{
    if (!held || !target.window) return {};
    if (!target.refused) return {Step::Action::Nothing, nullptr, true};
    if (offers.usersOffer(time)) return releaseFor(target);
    return {Step::Action::AskForAttention, target.window, true};
}

Step onActivationRequest(bool held, bool fromPager, const Target& target)
{
    if (!fromPager || !target.window || (!held && !target.blocker)) return {};
    Step step = releaseFor(target);
    step.taken = false;
    return step;
}

} // namespace KeyboardGuard
