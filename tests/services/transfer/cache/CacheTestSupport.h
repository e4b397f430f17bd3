// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace pm::test {

/// A disk that takes no file past a few bytes, for this process, while it lives (the tests may
/// run as root, whom a read-only folder does not stop): writes past the size fail with EFBIG.
class FullDisk {
public:
    explicit FullDisk(rlim_t bytes = 4)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_saved;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_signal);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

private:
    rlimit m_saved{};
    void (*m_signal)(int) = SIG_DFL;
};

} // namespace pm::test
