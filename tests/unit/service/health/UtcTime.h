// Local time in the tests' own zone, UTC, as ManualClock keeps it.
#pragma once

#include <chrono>

#include "base/LocalDateTime.h"

namespace zsr::test {

inline LocalDateTime UtcTimeOf(int64_t unixSeconds)
{
    const std::chrono::sys_seconds at {std::chrono::seconds(unixSeconds)};
    const auto day = std::chrono::floor<std::chrono::days>(at);
    const std::chrono::year_month_day date(day);
    const std::chrono::hh_mm_ss<std::chrono::seconds> time(at - day);
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
        static_cast<int>(static_cast<unsigned>(date.day())), static_cast<int>(time.hours().count()),
        static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()), 0};
}

}  // namespace zsr::test
