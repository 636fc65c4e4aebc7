// POSIX: local time from clock_gettime and localtime_r.
#include "platform/clock.h"

#include <ctime>

namespace zsr::platform {

LocalDateTime LocalNow()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local {};
    localtime_r(&now.tv_sec, &local);
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1. The division
    // truncates: 999,999,999 ns gives 999 ms, never 1000.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
        static_cast<int>(now.tv_nsec / 1'000'000)};
}

int64_t UnixNow()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec;
}

LocalDateTime LocalTimeAt(int64_t unixSeconds)
{
    const time_t seconds = static_cast<time_t>(unixSeconds);
    tm local {};
    localtime_r(&seconds, &local);
    // The input holds whole seconds, so the milliseconds are 0.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, 0};
}

}  // namespace zsr::platform
