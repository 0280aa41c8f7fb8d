#pragma once
// Holds this process's file-size limit low for a scope, with the signal for passing it ignored:
// a write past the limit then fails, also for root, as on a full disk.

#include <signal.h>
#include <sys/resource.h>

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        if (getrlimit(RLIMIT_FSIZE, &old_) != 0) return;
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        struct rlimit low = old_;
        low.rlim_cur = bytes;
        held_ = setrlimit(RLIMIT_FSIZE, &low) == 0;
    }
    ~FileSizeLimit()
    {
        if (held_) setrlimit(RLIMIT_FSIZE, &old_);
        if (oldHandler_ != SIG_ERR) signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool held() const { return held_; }

private:
    struct rlimit old_
    {
    };
    sighandler_t oldHandler_ = SIG_ERR;
    bool held_ = false;
};
