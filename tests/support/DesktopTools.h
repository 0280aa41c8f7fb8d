#pragma once
// The programs that a test on a real display runs (Xvfb, openbox, xdotool). Only a machine
// without one may skip such a test; under CI=true, where the set-up installs them all, a missing
// one fails it. A program that is there but does not start always fails the test.

#include <initializer_list>

// Fails the test (CI) or skips it (elsewhere) when one of the programs is not installed; the
// caller goes on only while !IsSkipped() && !HasFatalFailure().
void requireDesktopTools(std::initializer_list<const char*> programs);
