#include "platform/WaitHook.h"

namespace {
std::function<void()>& pending()
{
    static std::function<void()> step;
    return step;
}
} // namespace

namespace WaitHook {

void setOnWaitBegun(std::function<void()> step)
{
    pending() = std::move(step);
}

void notifyWaitBegun()
{
    if (!pending()) return;
    // Taken out first: the step may itself wait (and must not run again inside).
    auto step = std::move(pending());
    pending() = nullptr;
    step();
}

void clear()
{
    pending() = nullptr;
}

} // namespace WaitHook
