#pragma once
// The plug-in's application object, made only when needed: a QCoreApplication for the
// download, a QApplication only for a box on a display (see PluginBox), so that a plug-in
// started without a display never stops on one. One instance lives in main(); whatever
// application was made goes with it, before the program's exit.

#include <QCoreApplication>
#include <memory>

class PluginApplication
{
public:
    PluginApplication(int argc, char** argv); // remembers the arguments; creates nothing yet
    ~PluginApplication();
    PluginApplication(const PluginApplication&) = delete;
    PluginApplication& operator=(const PluginApplication&) = delete;

    // A QCoreApplication unless an application exists.
    static void ensureEventLoop();
    // Keeps an application made elsewhere (the box's) until the end.
    static void adopt(std::unique_ptr<QCoreApplication> app);
    static int& argc();
    static char** argv();
};
