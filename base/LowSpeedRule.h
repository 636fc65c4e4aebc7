// The low-speed rule of a request (as curl's --speed-limit/--speed-time): a
// transfer that moves fewer than `minBytes` in a span of `spanMs` is given up,
// so a peer that drips bytes just inside each wait cannot hold it for ever.
// Header-only: the platform's list fetch applies it too.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace zsr {

struct LowSpeedLimit {
    uint64_t minBytes = 1024;
    int spanMs = 300'000;
};

class LowSpeedRule {
public:
    using SteadyClock = std::chrono::steady_clock;

    explicit LowSpeedRule(LowSpeedLimit limit = {}) : m_limit(limit) { Restart(); }

    // A new request: a fresh span starts now.
    void Restart()
    {
        m_spanStart = SteadyClock::now();
        m_moved = 0;
    }

    // Counts bytes that went over the wire. A span that reached the limit
    // ends there and the next one starts.
    void Moved(uint64_t bytes)
    {
        m_moved += bytes;
        if (m_moved >= m_limit.minBytes) {
            m_spanStart = SteadyClock::now();
            m_moved = 0;
        }
    }

    // True once the current span has run out without enough bytes.
    bool Broken() const { return RemainingMs() == 0; }

    // How long the current span still runs: no wait for data may last longer.
    int RemainingMs() const
    {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - m_spanStart).count();
        return static_cast<int>(std::max<int64_t>(0, m_limit.spanMs - elapsed));
    }

    // `waitMs` cut to what the span leaves.
    int BoundedWait(int waitMs) const { return std::min(waitMs, RemainingMs()); }

private:
    LowSpeedLimit m_limit;
    SteadyClock::time_point m_spanStart;
    uint64_t m_moved = 0;
};

}  // namespace zsr
