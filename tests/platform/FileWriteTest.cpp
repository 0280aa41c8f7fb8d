// Writing all of a buffer to a descriptor that takes only part of each write: the rest follows
// what was stored, so that the bytes that land are the data in order.

#include "platform/FileWrite.h"

#include "support/TestBytes.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<int> g_interrupted{0};

void countInterruption(int)
{
    g_interrupted.fetch_add(1);
}

// A pipe of one page read by a thread of the test's. Each time the pipe is full, so that the
// writer waits inside its write with some bytes of it stored, the reader interrupts the writer
// with a signal: that write returns short, and the writer must go on from where it stopped.
class ShortWritesPipe
{
public:
    explicit ShortWritesPipe(int interruptions) : interruptions_(interruptions)
    {
        if (::pipe2(fds_, O_CLOEXEC) != 0) return;
        capacity_ = ::fcntl(fds_[1], F_SETPIPE_SZ, 4096);
        struct sigaction handler
        {
        };
        handler.sa_handler = countInterruption;
        sigemptyset(&handler.sa_mask);
        held_ = capacity_ > 0 && ::sigaction(SIGUSR1, &handler, &old_) == 0;
    }
    ~ShortWritesPipe()
    {
        closeWriteEnd();
        if (reader_.joinable()) reader_.join();
        if (held_) ::sigaction(SIGUSR1, &old_, nullptr);
        if (fds_[0] >= 0) ::close(fds_[0]);
    }
    ShortWritesPipe(const ShortWritesPipe&) = delete;
    ShortWritesPipe& operator=(const ShortWritesPipe&) = delete;

    bool held() const { return held_; }
    int capacity() const { return capacity_; }
    int writeEnd() const { return fds_[1]; }

    // Reads until the write end closes, interrupting the calling thread as above.
    void startReading()
    {
        g_interrupted = 0;
        reader_ = std::thread([this, writer = pthread_self()] { read(writer); });
    }
    void closeWriteEnd()
    {
        if (fds_[1] >= 0) ::close(fds_[1]);
        fds_[1] = -1;
    }
    // Everything read, once the write end has closed.
    QByteArray received()
    {
        if (reader_.joinable()) reader_.join();
        return got_;
    }

private:
    void read(pthread_t writer)
    {
        for (int i = 0; i < interruptions_; ++i) {
            if (!until([this] { return queued() >= capacity_; })) break;
            pthread_kill(writer, SIGUSR1);
            if (!until([i] { return g_interrupted.load() > i; })) break;
            take(capacity_); // room for the next write to store part of itself and wait again
        }
        take(-1);
    }
    int queued() const
    {
        int n = 0;
        return ::ioctl(fds_[0], FIONREAD, &n) == 0 ? n : 0;
    }
    // Reads up to limit bytes (all until the end when negative).
    void take(qint64 limit)
    {
        char buffer[4096];
        for (qint64 taken = 0; limit < 0 || taken < limit;) {
            const qint64 want =
                limit < 0 ? qint64(sizeof buffer) : std::min<qint64>(sizeof buffer, limit - taken);
            const ssize_t n = ::read(fds_[0], buffer, size_t(want));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            got_.append(buffer, n);
            taken += n;
        }
    }
    // Bounded, so that a writer that never waits cannot hang the test.
    template <class Cond> static bool until(Cond cond)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!cond()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::yield();
        }
        return true;
    }

    int fds_[2] = {-1, -1};
    int capacity_ = 0;
    int interruptions_ = 0;
    bool held_ = false;
    struct sigaction old_
    {
    };
    std::thread reader_;
    QByteArray got_;
};

} // namespace

TEST(FileWriteTest, AfterAShortWriteTheRestFollowsWhatWasStored)
{
    for (const int interruptions : {1, 3}) {
        SCOPED_TRACE(interruptions);
        ShortWritesPipe pipe(interruptions);
        ASSERT_TRUE(pipe.held());
        const QByteArray data = randomBytes(16 * pipe.capacity() + 123);
        pipe.startReading();
        qint64 written = -1;
        QString why;
        const bool all = FileWrite::writeAll(pipe.writeEnd(), data.constData(), data.size(), written, why);
        pipe.closeWriteEnd();
        const QByteArray got = pipe.received();
        EXPECT_EQ(g_interrupted.load(), interruptions) << "the writes were not cut short";
        EXPECT_TRUE(all) << why.toStdString();
        EXPECT_EQ(written, data.size());
        EXPECT_EQ(got.size(), data.size());
        EXPECT_EQ(firstDifference(got, data), -1);
    }
}
