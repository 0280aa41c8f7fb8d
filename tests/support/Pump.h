#pragma once
// Driving the event loop from tests: pumping until a condition holds, for a bounded
// number of turns and without sleeping; real sockets get a short, capped wait; a nested
// loop always has a deadline.

#include <functional>

class QEventLoop;

namespace Pump {
// One turn: pending events, deferred deletions and unloaded windows.
void once();
void events(int turns = 3);
// True as soon as cond holds; false after maxTurns turns.
bool until(const std::function<bool()>& cond, int maxTurns = 1000);
// For real sockets only: waits up to timeoutMs for cond (QTest::qWaitFor).
bool waitFor(const std::function<bool()>& cond, int timeoutMs = 3000);
// Runs loop nested, as a Wait or a box in a handler would, until something quits it. One still
// running after deadlineMs is quit and fails the test: a fault ends the test, it never hangs.
bool nested(QEventLoop& loop, int deadlineMs = 10000);
} // namespace Pump
