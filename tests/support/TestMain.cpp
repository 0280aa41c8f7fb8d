// The one main of the test binaries: one QApplication (offscreen unless the
// environment chose a platform), the timer test mode, and strict scripted prompts
// so that a prompt no test expected fails that test instead of hanging it. Every test, of
// whatever fixture, starts and ends with no network beyond loopback to ask: a resolver that
// knows only localhost, and the machine's own addresses.

#include "platform/InterfaceFont.h"
#include "platform/LocalAddresses.h"
#include "platform/Prompts.h"
#include "platform/Timer.h"
#include "platform/UserInput.h"
#include "support/FreePorts.h"
#include "support/ScriptedPrompts.h"
#include "support/TestResolver.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

class NetworkSeams : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override { reset(); }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        reset();
        releasePortClaims(); // the test's sockets are closed by now
    }
    static void reset()
    {
        TestResolver::useLoopback();
        LocalAddresses::setInterfacesForTest(std::nullopt);
        LocalAddresses::setForTest(std::nullopt);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    Application app(argc, argv);
    InterfaceFont::apply();
    // A window closing inside a nested loop must not end the test's loops.
    QApplication::setQuitOnLastWindowClosed(false);
    Timer::setTestMode(true);
    Set_Prompts(&ScriptedPrompts::instance());
    ::testing::UnitTest::GetInstance()->listeners().Append(new NetworkSeams); // owned by GoogleTest
    return RUN_ALL_TESTS();
}
