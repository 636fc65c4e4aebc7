// Calendar arithmetic for local date-times (days from civil dates).
#include "base/LocalDateTime.h"

#include <cstdlib>

namespace zsr {
namespace {

constexpr int64_t kMillisecondsPerDay = 86'400'000;

// Days since 0001-01-01 for a proleptic Gregorian date.
int64_t DaysFromCivil(int year, int month, int day)
{
    static constexpr int kDaysBeforeMonth[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const int64_t y = year - 1;
    int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
    days += kDaysBeforeMonth[month - 1] + (day - 1);
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (leap && month > 2)
        ++days;
    return days;
}

}  // namespace

int64_t ToMilliseconds(const LocalDateTime& time)
{
    const int64_t ofDay = ((time.hour * 60LL + time.minute) * 60 + time.second) * 1000 + time.millisecond;
    return DaysFromCivil(time.year, time.month, time.day) * kMillisecondsPerDay + ofDay;
}

LocalDateTime FromMilliseconds(int64_t milliseconds)
{
    int64_t days = milliseconds / kMillisecondsPerDay;
    int64_t ofDay = milliseconds % kMillisecondsPerDay;
    LocalDateTime result;
    int year = static_cast<int>(days / 366) + 1;
    while (DaysFromCivil(year + 1, 1, 1) <= days)
        ++year;
    int month = 1;
    while (month < 12 && DaysFromCivil(year, month + 1, 1) <= days)
        ++month;
    result.year = year;
    result.month = month;
    result.day = static_cast<int>(days - DaysFromCivil(year, month, 1)) + 1;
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
    return std::llabs(ToMilliseconds(later) - ToMilliseconds(earlier)) / 60'000;
}

}  // namespace zsr
