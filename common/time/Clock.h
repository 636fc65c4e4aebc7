// The source of "now" for the whole core. The service uses the system clock;
// tests set the time by hand instead of sleeping.
#pragma once

#include <cstdint>

#include "base/LocalDateTime.h"

namespace zsr {

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime Now() const = 0;
    // The same moment as whole seconds since 1970-01-01 00:00:00 UTC: what
    // the service publishes for readers in other processes.
    virtual int64_t UnixSeconds() const = 0;
};

// The machine's local time.
const Clock& SystemClock();

// A clock that says what it is told; for tests. Its zone is UTC: the Unix
// second is its local time read as universal time.
class ManualClock final : public Clock {
public:
    explicit ManualClock(LocalDateTime now = {2024, 1, 31, 12, 0, 0, 0}) : m_now(now) {}
    LocalDateTime Now() const override { return m_now; }
    int64_t UnixSeconds() const override;
    void Set(LocalDateTime now) { m_now = now; }
    void AdvanceMilliseconds(int64_t milliseconds) { m_now = FromMilliseconds(ToMilliseconds(m_now) + milliseconds); }

private:
    LocalDateTime m_now;
};

}  // namespace zsr
