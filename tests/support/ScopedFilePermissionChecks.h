#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace osmira::testing
{
/** While alive, file permissions hold for the thread that made it and for the threads it starts,
    even for root: the two capabilities that let root pass them are taken out of its effective set.
    They stay permitted, so the destructor puts them back. Without them (not root) nothing changes. */
class ScopedFilePermissionChecks
{
public:
    ScopedFilePermissionChecks()
    {
        if (::syscall (SYS_capget, &header, saved) != 0)
            return;

        __user_cap_data_struct reduced[2] = { saved[0], saved[1] };

        for (const int capability : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH })
            reduced[CAP_TO_INDEX (capability)].effective &= ~CAP_TO_MASK (capability);

        changed = ::syscall (SYS_capset, &header, reduced) == 0;
    }

    ~ScopedFilePermissionChecks()
    {
        if (changed)
            ::syscall (SYS_capset, &header, saved);
    }

    ScopedFilePermissionChecks (const ScopedFilePermissionChecks&) = delete;
    ScopedFilePermissionChecks& operator= (const ScopedFilePermissionChecks&) = delete;

private:
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct saved[2] {};
    bool changed = false;
};
} // namespace osmira::testing
