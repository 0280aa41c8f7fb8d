#pragma once
// Holds file permissions on this thread for a scope, also for root: the capabilities that
// override them (writing where the mode forbids it, reading and searching folders) leave the
// thread's effective set and come back at the end. A read-only folder is then read-only to
// the test whoever runs it. For a user without them it changes nothing.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class PermissionsHold
{
public:
    PermissionsHold()
    {
        if (syscall(SYS_capget, &header_, old_) != 0) return;
        __user_cap_data_struct lowered[2] = {old_[0], old_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        held_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~PermissionsHold()
    {
        if (held_) syscall(SYS_capset, &header_, old_);
    }
    PermissionsHold(const PermissionsHold&) = delete;
    PermissionsHold& operator=(const PermissionsHold&) = delete;

    bool held() const { return held_; }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct old_[2]{};
    bool held_ = false;
};
