#pragma once
// Runs tests of this binary again in a process of their own, in an environment changed for
// them: another platform, a display, a screen of another size, which the one QApplication of
// this process cannot take on.

#include <QProcessEnvironment>
#include <QString>

// The gtest filter that selects the running test alone.
QString currentTestFilter();

// Runs the tests that `filter` selects with `changes` laid over this process's environment, and
// fails the running test unless they all ran, to their end, and passed within `timeoutMs`.
void runTestsAgain(const QString& filter, const QProcessEnvironment& changes, int timeoutMs = 60000);

// Runs the running test again on the X display `display`, on Qt's xcb platform, with the
// variable `marker` set so that it knows to do the checks there.
void runThisTestOnDisplay(const QString& display, const char* marker, int timeoutMs = 60000);
