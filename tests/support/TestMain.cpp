// The one main of the test binaries: one QApplication (offscreen unless the
// environment chose a platform), the timer test mode, and strict scripted prompts
// so that a prompt no test expected fails that test instead of hanging it.

#include "platform/InterfaceFont.h"
#include "platform/Prompts.h"
#include "platform/Timer.h"
#include "support/ScriptedPrompts.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    InterfaceFont::apply();
    // A window closing inside a nested loop must not end the test's loops.
    QApplication::setQuitOnLastWindowClosed(false);
    Timer::setTestMode(true);
    Set_Prompts(&ScriptedPrompts::instance());
    return RUN_ALL_TESTS();
}
