#include "platform/Platform.h"

#include "platform/KeyboardGuard.h"
#include "platform/WindowManagerQuirks.h"

#include <QGuiApplication>
#include <cstring>
#include <utility>
#include <xcb/xcb.h>

namespace Platform {
namespace {

std::optional<bool> readsPlacesForTest;
std::optional<QString> platformNameForTest;

// Platforms without a screen that other programs share: nothing of theirs to take or to hide.
bool sharesNoScreen(QStringView name)
{
    return name == u"offscreen" || name == u"minimal";
}

bool isPlatformArgument(const char* arg)
{
    return std::strcmp(arg, "-platform") == 0 || std::strcmp(arg, "--platform") == 0;
}

} // namespace

const char* choose(const Environment& env,
                   const std::function<bool(const QByteArray& display)>& xServerAnswers)
{
    // Qt reads an empty QT_QPA_PLATFORM as none.
    if (!env.qpaPlatform.isEmpty() || env.platformArgument) return nullptr;
    if (!env.display.isEmpty() && xServerAnswers(env.display)) return "xcb";
    // Qt's own default may be X11: with no X server that ends the program where Wayland would run it.
    if (!env.waylandDisplay.isEmpty()) return "wayland";
    return nullptr;
}

bool xServerAnswers(const QByteArray& display)
{
    if (display.isEmpty()) return false;
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const bool answers = connection && xcb_connection_has_error(connection) == 0;
    if (connection) xcb_disconnect(connection);
    return answers;
}

std::vector<char*> argumentsWithChoice(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    Environment env{qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY")};
    for (int i = 1; i < argc; ++i)
        env.platformArgument |= isPlatformArgument(argv[i]);
    const char* platform = argc > 0 ? choose(env, xServerAnswers) : nullptr;
    if (platform) {
        // QApplication keeps the pointers for its lifetime.
        static char option[] = "-platform";
        static char name[16];
        std::strncpy(name, platform, sizeof name - 1);
        args.insert(args.begin() + 1, {option, name});
    }
    args.push_back(nullptr);
    return args;
}

bool readsWindowPlaces(QStringView platformName)
{
    return platformName == u"xcb" || sharesNoScreen(platformName);
}

bool readsWindowPlaces()
{
    if (readsPlacesForTest) return *readsPlacesForTest;
    return readsWindowPlaces(QGuiApplication::platformName());
}

void setReadsWindowPlacesForTest(std::optional<bool> reads)
{
    readsPlacesForTest = reads;
}

bool unaskedMustWait(QStringView platformName, bool programActive, bool focusesEveryWindow)
{
    if (programActive) return false;
    if (platformName == u"xcb") return focusesEveryWindow;
    return !sharesNoScreen(platformName);
}

bool unaskedMustWait(QWidget* window)
{
    if (!KeyboardGuard::elsewhere()) return false;
    const QString name = platformNameForTest ? *platformNameForTest : QGuiApplication::platformName();
    // The window manager's name only where it decides: a round trip to the X server.
    const bool everyWindow = name == u"xcb" && WindowManagerQuirks::ofRunning(window).focusesEveryWindow;
    return unaskedMustWait(name, false, everyWindow);
}

void setPlatformNameForTest(std::optional<QString> name)
{
    platformNameForTest = std::move(name);
}

} // namespace Platform
