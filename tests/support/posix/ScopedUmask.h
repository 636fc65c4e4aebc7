// The process's umask for a scope: what files it creates (and processes it
// starts) get, as a service's umask would give.
#pragma once

#include <sys/stat.h>

namespace zsr::test {

class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : m_old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_old); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_old;
};

}  // namespace zsr::test
