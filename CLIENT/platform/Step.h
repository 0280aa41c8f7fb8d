#pragma once
// Failures never leave a handler: a failing step is skipped and the next one runs.

template <class F> void step(F&& f)
{
    try {
        f();
    } catch (...) {
    }
}
