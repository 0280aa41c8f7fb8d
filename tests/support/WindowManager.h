#pragma once
// A window manager on a test's display, with its configuration, its home and its XDG folders all
// inside a folder of the test's: nothing of the user's own set-up is read. Openbox: Alt+F4 sends
// the focused window the window manager's close message. Xfwm4 runs with its defaults, on a
// message bus of its own (it keeps its settings in a daemon on the session bus), without its
// compositor. Kwin_x11, metacity, icewm and fluxbox run with their defaults too (fluxbox's style
// kept off the background), each on a bus of its own. Ended with the object, the bus and its
// daemons with it, or after the test however it ends.

#include <QProcess>
#include <QString>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <tuple>

// The window managers that the tests on a display run under, each case under each.
inline constexpr const char* kWindowManagers[] = {"openbox", "xfwm4",    "metacity",
                                                  "icewm",   "kwin_x11", "fluxbox"};

class WindowManager
{
public:
    // False when openbox is not installed or did not come up. `extraConfig` goes into the
    // configuration as it stands (for example a <margins> element).
    bool start(const QString& display, const QString& folder, const QString& extraConfig = {});
    // False when xfwm4 or the session bus is not installed, or it did not come up.
    bool startXfwm4(const QString& display, const QString& folder);
    // By name: "openbox", "xfwm4", "kwin_x11", "metacity", "icewm" or
    // "fluxbox". False when it or the session
    // bus is not installed, or it did not come up.
    bool start(const char* name, const QString& display, const QString& folder);
    // The programs that the one of that name needs.
    static std::initializer_list<const char*> programsOf(const char* name);
    bool running() const { return process_.state() != QProcess::NotRunning; }
    ~WindowManager();

private:
    bool startOther(const char* name, const QString& display, const QString& folder);
    void stop();
    QProcessEnvironment environment(const QString& display, const QString& home) const;

    QProcess process_; // the leader of a process group with the bus and its daemons
};

// Openbox's mouse set-up as openbox's own default has it for a left press: into a window or on its
// caption, the window is focused and raised. Without it openbox takes no notice of the user's clicks.
QString openboxClicksFocus();

// Runs the running test again on an Xvfb display of its own under the window manager `name`, with
// `marker` set there (as runThisTestOnDisplay does). `openboxConfig` goes into openbox's
// configuration. Fails the test, or skips it outside CI, without Xvfb, xdotool or the manager, and
// unless the run ends within `timeoutMs`.
void runThisTestUnder(const char* name, const QString& folder, const char* marker,
                      const QString& openboxConfig = {}, int timeoutMs = 60000);

// The same on an Xvfb display with no window manager, where a test may play one itself.
void runThisTestOnABareDisplay(const char* marker);

// A test's name for a case under a window manager, for INSTANTIATE_TEST_SUITE_P: "openbox", or
// with the names of the case's parts (nameOf each) after it, as in "openbox_AChatLine_Covered".
struct NameUnderWindowManager
{
    std::string operator()(const ::testing::TestParamInfo<const char*>& info) const { return info.param; }
    template <class... Part>
    std::string operator()(const ::testing::TestParamInfo<std::tuple<const char*, Part...>>& info) const
    {
        std::string name = std::get<0>(info.param);
        std::apply(
            [&](const char*, const Part&... part) { ((name += '_' + std::string(nameOf(part))), ...); },
            info.param);
        return name;
    }
};
