// Calendar arithmetic for local date-times, through the standard library's
// proleptic Gregorian calendar.
#include "base/LocalDateTime.h"

#include <chrono>
#include <cstdlib>

namespace zsr {
namespace {

constexpr int64_t kMillisecondsPerDay = 86'400'000;

// The first day that ToMilliseconds counts from.
constexpr std::chrono::sys_days kFirstDay = std::chrono::year(1) / std::chrono::January / 1;

}  // namespace

std::chrono::sys_days CalendarDay(int year, int month, int day)
{
    // The month must be 1 to 12, as the conversion is unspecified for others; a day too many
    // carries over, so 31 April becomes 1 May.
    return std::chrono::year(year) / static_cast<unsigned>(month) / static_cast<unsigned>(day);
}

int64_t ToMilliseconds(const LocalDateTime& time)
{
    // 60LL carries the sum in 64 bits. 01:02:03.004 gives 3723 seconds, thus 3723004.
    const int64_t ofDay = ((time.hour * 60LL + time.minute) * 60 + time.second) * 1000 + time.millisecond;
    return (CalendarDay(time.year, time.month, time.day) - kFirstDay).count() * kMillisecondsPerDay + ofDay;
}

LocalDateTime FromMilliseconds(int64_t milliseconds)
{
    // Expects zero or more: division truncates toward zero, so a negative count would leave a
    // negative time of day.
    const int64_t days = milliseconds / kMillisecondsPerDay;
    int64_t ofDay = milliseconds % kMillisecondsPerDay;
    const std::chrono::year_month_day date(kFirstDay + std::chrono::days(days));
    LocalDateTime result;
    result.year = static_cast<int>(date.year());
    result.month = static_cast<int>(static_cast<unsigned>(date.month()));
    result.day = static_cast<int>(static_cast<unsigned>(date.day()));
    // Takes off the smallest unit first, dividing by its size each time: 3723004 leaves 4 ms, then
    // 3 s, 2 min and 1 h.
    result.millisecond = static_cast<int>(ofDay % 1000);
    ofDay /= 1000;
    result.second = static_cast<int>(ofDay % 60);
    ofDay /= 60;
    result.minute = static_cast<int>(ofDay % 60);
    result.hour = static_cast<int>(ofDay / 60);
    return result;
}

int64_t WholeMinutesBetween(const LocalDateTime& earlier, const LocalDateTime& later)
{
    // The difference is taken before dividing, so 10:00:59 to 10:01:00 is 0 minutes although the
    // minute changed.
    return std::llabs(ToMilliseconds(later) - ToMilliseconds(earlier)) / 60'000;
}

}  // namespace zsr
