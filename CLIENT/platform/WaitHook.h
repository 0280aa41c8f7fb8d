#pragma once
// A test seam inside the main window's Wait: Wait calls notifyWaitBegun() once its
// timer is armed and its loop runs; a step set by a test runs then, once.

#include <functional>

namespace WaitHook {
void setOnWaitBegun(std::function<void()> step); // replaces a step not yet run
void notifyWaitBegun();
void clear();
} // namespace WaitHook
