#include "PluginApplication.h"

namespace {
int storedArgc = 0;
char** storedArgv = nullptr;
char programName[] = "plugin";
char* fallbackArgv[] = {programName, nullptr};
std::unique_ptr<QCoreApplication> madeApp;
} // namespace

PluginApplication::PluginApplication(int argc, char** argv)
{
    // Only the program name: the client starts a plug-in without arguments, and Qt's own
    // options have no business changing what it does.
    storedArgc = argc > 0 ? 1 : 0;
    storedArgv = argc > 0 ? argv : nullptr;
}

PluginApplication::~PluginApplication()
{
    madeApp.reset();
}

int& PluginApplication::argc()
{
    if (!storedArgv) {
        storedArgc = 1;
        storedArgv = fallbackArgv;
    }
    return storedArgc;
}

char** PluginApplication::argv()
{
    argc();
    return storedArgv;
}

void PluginApplication::ensureEventLoop()
{
    if (QCoreApplication::instance()) return;
    madeApp = std::make_unique<QCoreApplication>(argc(), argv());
}

void PluginApplication::adopt(std::unique_ptr<QCoreApplication> app)
{
    madeApp = std::move(app);
}
