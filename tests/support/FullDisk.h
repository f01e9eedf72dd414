#pragma once

#include <csignal>
#include <sys/resource.h>

namespace vandrell::test
{
/** While it lives, no file of this process grows past the given size, as on a full disk: a
    write beyond it fails or is cut short, and the signal it would raise is ignored. */
struct FullDisk
{
    explicit FullDisk (rlim_t bytes)
    {
        std::signal (SIGXFSZ, SIG_IGN);
        getrlimit (RLIMIT_FSIZE, &old);
        const rlimit limit { bytes, old.rlim_max };
        setrlimit (RLIMIT_FSIZE, &limit);
    }

    ~FullDisk() { setrlimit (RLIMIT_FSIZE, &old); }

    rlimit old {};
};
} // namespace vandrell::test
