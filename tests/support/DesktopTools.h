#pragma once
// The programs that a test on a real display runs (Xvfb, openbox, xdotool). Only a machine
// without one may skip such a test; under CI=true, where the set-up installs them all, a missing
// one fails it. A program that is there but does not start always fails the test.

#include <QString>
#include <initializer_list>

// Fails the test (CI) or skips it (elsewhere) when one of the programs is not installed; the
// caller goes on only while !IsSkipped() && !HasFatalFailure().
void requireDesktopTools(std::initializer_list<const char*> programs);

// Runs the test that is running again, alone, in a process of its own on the display (with the
// xcb platform) and the environment variable `flag` set, and expects it to pass there. The test
// checks whether `flag` is set to know which of the two runs it is.
void runThisTestOnDisplay(const QString& display, const char* flag);
