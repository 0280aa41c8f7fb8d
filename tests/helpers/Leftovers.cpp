// The watcher of a test process's leftovers: it waits for the test process to end, however it ends
// (at ctest's time limit, ctest kills the test's whole line of processes at once, with nothing to
// clean up after it), then ends the process groups of the helper programs the test started and
// removes the scratch folders it made, those that the test did not end or remove itself. The test
// starts it outside its own line of processes and tells it on standard input, one a line:
// "+group N", "-group N", "+folder PATH", "-folder PATH". The end of its input is the test's end.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <thread>

namespace {

bool anyAlive(const std::set<long>& groups)
{
    for (const long group : groups)
        if (::kill(static_cast<pid_t>(-group), 0) == 0 || errno == EPERM) return true;
    return false;
}

// Politely first, so that an X server takes away its lock and socket; then by force.
void endGroups(const std::set<long>& groups)
{
    for (const long group : groups)
        ::kill(static_cast<pid_t>(-group), SIGTERM);
    for (int i = 0; i < 40 && anyAlive(groups); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (const long group : groups)
        ::kill(static_cast<pid_t>(-group), SIGKILL);
}

void removeFolders(const std::set<std::string>& folders)
{
    // Twice: a helper ended just now may still have written into one as the first went through it.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        for (const std::string& folder : folders) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
}

} // namespace

int main()
{
    // The terminal's signals are for the test run, not for its cleaning up after it.
    for (const int s : {SIGINT, SIGHUP, SIGQUIT, SIGPIPE})
        std::signal(s, SIG_IGN);
    std::set<long> groups;
    std::set<std::string> folders;
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::string::size_type space = line.find(' ');
        if (space == std::string::npos || space + 1 == line.size()) continue;
        const std::string what = line.substr(0, space), value = line.substr(space + 1);
        if (what == "+folder") {
            folders.insert(value);
        } else if (what == "-folder") {
            folders.erase(value);
        } else if (const long group = std::strtol(value.c_str(), nullptr, 10); group > 1) {
            // A group is a process's number: 1 and below would reach far more than a test's helpers.
            if (what == "+group") groups.insert(group);
            if (what == "-group") groups.erase(group);
        }
    }
    endGroups(groups);
    removeFolders(folders);
    return 0;
}
