#pragma once
// A test that needs a real X display and a window manager runs itself again, alone, in a process
// of its own on a display the test started, with the xcb platform and a marker in its environment
// that tells the run on the display to do the checks.

#include <QString>

// True in the run on the display.
bool onTestDisplay(const char* marker);
// Runs the current test again on `display` with `marker` set; fails the test unless that run
// ran this very test and passed it.
void runThisTestOnDisplay(const QString& display, const char* marker);
