#include "support/FreePorts.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QUdpSocket>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kLow = 20000;
constexpr int kHigh = 32000;

uint16_t candidate()
{
    return uint16_t(kLow + QRandomGenerator::global()->bounded(kHigh - kLow - 16));
}

// A port found free is bound later, by the code under test. Parallel test processes draw from one
// range, so each port handed out is claimed by an abstract local socket named after it, until the
// test that asked for it ends: no other test process gets it meanwhile, and nothing is left on
// disk. Held for a process's whole life, the claims of one run of the whole suite would use up
// the range for every process.
std::vector<int>& held()
{
    static std::vector<int> fds;
    return fds;
}

// The claim's socket, kept open; -1 when another process holds the port, -2 when no claim can
// be made (the bind checks alone then).
int claim(uint16_t port)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -2;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const int length = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1, "ztchat-test-port-%u",
                                     unsigned(port));
    const auto size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + length);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0) return fd;
    const int why = errno;
    ::close(fd);
    return why == EADDRINUSE ? -1 : -2;
}

// All of the run or none: a run cut short gives back what it claimed, for the next draw to take.
bool claimRun(uint16_t first, int run)
{
    std::vector<int> claimed;
    for (int i = 0; i < run; ++i) {
        const int fd = claim(uint16_t(first + i));
        if (fd == -1) {
            for (const int c : claimed)
                ::close(c);
            return false;
        }
        if (fd >= 0) claimed.push_back(fd);
    }
    held().insert(held().end(), claimed.begin(), claimed.end());
    return true;
}

} // namespace

uint16_t freeUdpPort(int run)
{
    run = std::max(1, run);
    for (int attempt = 0; attempt < 500; ++attempt) {
        const uint16_t first = candidate();
        std::vector<std::unique_ptr<QUdpSocket>> probes;
        bool ok = true;
        for (int i = 0; i < run && ok; ++i) {
            auto s = std::make_unique<QUdpSocket>();
            ok = s->bind(QHostAddress::AnyIPv4, first + i, QAbstractSocket::DontShareAddress);
            probes.push_back(std::move(s));
        }
        if (ok && claimRun(first, run)) return first; // the probes close again as they go
    }
    return 0;
}

uint16_t freeTcpPort()
{
    for (int attempt = 0; attempt < 500; ++attempt) {
        const uint16_t port = candidate();
        QTcpServer s;
        if (s.listen(QHostAddress::AnyIPv4, port) && claimRun(port, 1)) return port;
    }
    return 0;
}

void releasePortClaims()
{
    for (const int fd : held())
        ::close(fd);
    held().clear();
}
