// The platform the client asks Qt for, and what it decides from the platform it runs on.

#include "platform/Platform.h"

#include "support/VirtualDisplay.h"

#include <QFile>
#include <QString>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// A display number no X server listens on now.
QByteArray missingDisplay()
{
    for (int n = 5000;; ++n)
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) return ":" + QByteArray::number(n);
}

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment
{
public:
    void set(const char* name, const QByteArray& value)
    {
        save(name);
        qputenv(name, value);
    }
    void unset(const char* name)
    {
        save(name);
        qunsetenv(name);
    }
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

private:
    void save(const char* name)
    {
        for (const auto& s : saved_)
            if (std::strcmp(s.first, name) == 0) return;
        saved_.emplace_back(name,
                            qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    }
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

// The arguments joined by blanks, as long as a null ends them.
std::string texts(const std::vector<char*>& args)
{
    if (args.empty() || args.back()) return "<no null at the end>";
    std::string out;
    for (auto a = args.begin(); a + 1 != args.end(); ++a)
        out += (out.empty() ? "" : " ") + std::string(*a ? *a : "<null>");
    return out;
}

} // namespace

// X11 wherever an X server answers, unless the user chose a platform; Wayland where only it is there,
// beside a DISPLAY whose server is gone too; else Qt's own choice (and its own message).
TEST(PlatformTest, X11WhereAnXServerAnswersUnlessTheUserChose)
{
    using Env = Platform::Environment;
    const struct
    {
        const char* what;
        Env env;
        bool xAnswers;
        const char* expected; // none: Qt's own choice
        bool probed;
    } cases[] = {
        {"a Wayland session with its X server", {"", ":0", "wayland-0"}, true, "xcb", true},
        {"X11 alone", {"", ":0", ""}, true, "xcb", true},
        {"the user chose Wayland", {"wayland", ":0", "wayland-0"}, true, nullptr, false},
        {"the user chose X11 over a dead display", {"xcb", ":0", "wayland-0"}, false, nullptr, false},
        {"the user chose offscreen", {"offscreen", "", ""}, false, nullptr, false},
        {"the user chose on the command line", {"", ":0", "wayland-0", true}, true, nullptr, false},
        {"a dead DISPLAY in a Wayland session", {"", ":0", "wayland-0"}, false, "wayland", true},
        {"Wayland alone", {"", "", "wayland-0"}, true, "wayland", false},
        {"a dead DISPLAY and no Wayland", {"", ":0", ""}, false, nullptr, true},
        {"nothing there", {"", "", ""}, true, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArrayList probes;
        const char* chosen = Platform::choose(c.env, [&](const QByteArray& display) {
            probes << display;
            return c.xAnswers;
        });
        EXPECT_STREQ(chosen, c.expected);
        EXPECT_EQ(probes, c.probed ? QByteArrayList{c.env.display} : QByteArrayList{});
    }
}

TEST(PlatformTest, TheProbeTellsAnXServerThatAnswersFromOneThatIsGone)
{
    VirtualDisplay display;
    ASSERT_TRUE(display.start()) << "Xvfb did not start";
    EXPECT_TRUE(Platform::xServerAnswers(display.name().toLatin1()));
    EXPECT_FALSE(Platform::xServerAnswers(missingDisplay()));
    EXPECT_FALSE(Platform::xServerAnswers(""));
}

// The choice reaches Qt as "-platform NAME" after the program's name, from the process's own
// environment; the user's own choice leaves the arguments as they were.
TEST(PlatformTest, TheChoiceGoesToQtAsAnArgument)
{
    VirtualDisplay display;
    ASSERT_TRUE(display.start()) << "Xvfb did not start";
    char program[] = "ztchat", other[] = "-style", style[] = "fusion", platform[] = "-platform",
         minimal[] = "minimal";
    char* plain[] = {program, other, style};
    char* chosen[] = {program, platform, minimal};
    const QByteArray live = display.name().toLatin1();
    const struct
    {
        const char* what;
        const char* qpa; // unset when null
        QByteArray display;
        const char* wayland; // unset when null
        char** argv;
        const char* expected;
    } cases[] = {
        {"an X server there", nullptr, live, "wayland-0", plain, "ztchat -platform xcb -style fusion"},
        {"a dead DISPLAY in a Wayland session", nullptr, missingDisplay(), "wayland-0", plain,
         "ztchat -platform wayland -style fusion"},
        {"QT_QPA_PLATFORM set", "offscreen", live, nullptr, plain, "ztchat -style fusion"},
        {"-platform given", nullptr, live, nullptr, chosen, "ztchat -platform minimal"},
        {"nothing there", nullptr, "", nullptr, plain, "ztchat -style fusion"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnvironment env;
        c.qpa ? env.set("QT_QPA_PLATFORM", c.qpa) : env.unset("QT_QPA_PLATFORM");
        c.display.isEmpty() ? env.unset("DISPLAY") : env.set("DISPLAY", c.display);
        c.wayland ? env.set("WAYLAND_DISPLAY", c.wayland) : env.unset("WAYLAND_DISPLAY");
        EXPECT_EQ(texts(Platform::argumentsWithChoice(3, c.argv)), c.expected);
    }
}

// A window's place is read on X11 (and offscreen, which keeps what it is given), never on Wayland;
// a window nobody asked for waits only where the compositor would give it the keyboard (Wayland, and
// X11 under a window manager that gives it to every window whatever its hints), and only while the
// program has none of it.
TEST(PlatformTest, WhatEachPlatformCanBeTrustedWith)
{
    const struct
    {
        const char* platform;
        bool focusesEveryWindow;
        bool readsPlaces, waitsWhileAway;
    } cases[] = {
        {"xcb", false, true, false},
        {"xcb", true, true, true},
        {"offscreen", false, true, false},
        {"minimal", false, true, false},
        {"wayland", false, false, true},
        {"wayland-egl", false, false, true},
        {"wayland-generic", false, false, true},
        {"eglfs", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.platform) + (c.focusesEveryWindow ? ", focusing every window" : ""));
        const QString name = QString::fromLatin1(c.platform);
        EXPECT_EQ(Platform::readsWindowPlaces(name), c.readsPlaces);
        EXPECT_EQ(Platform::unaskedMustWait(name, false, c.focusesEveryWindow), c.waitsWhileAway);
        EXPECT_FALSE(Platform::unaskedMustWait(name, true, c.focusesEveryWindow))
            << "the user is at the program";
    }
}
