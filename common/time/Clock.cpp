// The system clock, read through the platform layer.
#include "common/time/Clock.h"

#include "platform/clock.h"

namespace zsr {
namespace {

class LocalSystemClock final : public Clock {
public:
    LocalDateTime Now() const override { return platform::LocalNow(); }
    int64_t UnixSeconds() const override { return platform::UnixNow(); }
};

}  // namespace

// Leaves out the milliseconds, so a time within a second gives that second. The default 2024-01-31
// 12:00:00 is day 19753, so 19753 * 86400 + 43200 = 1706702400.
int64_t ManualClock::UnixSeconds() const
{
    const int64_t days = CalendarDay(m_now.year, m_now.month, m_now.day).time_since_epoch().count();
    return days * 86'400 + m_now.hour * 3'600 + m_now.minute * 60 + m_now.second;
}

const Clock& SystemClock()
{
    // Built on the first call, which C++ makes safe when threads race for it.
    static const LocalSystemClock clock;
    return clock;
}

}  // namespace zsr
