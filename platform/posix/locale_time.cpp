// POSIX: the process locale's date and time representations (the program
// calls setlocale(LC_ALL, "") at start), written with strftime.
#include "platform/locale_time.h"

#include <cstdint>
#include <ctime>
#include <langinfo.h>

namespace zsr::platform {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's
// days-from-civil); only weekday and day of the year are taken from it.
int64_t DaysFromCivil(int year, int month, int day)
{
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

std::tm CalendarOf(const LocalDateTime& time)
{
    std::tm calendar {};
    calendar.tm_year = time.year - 1900;
    calendar.tm_mon = time.month - 1;
    calendar.tm_mday = time.day;
    calendar.tm_hour = time.hour;
    calendar.tm_min = time.minute;
    calendar.tm_sec = time.second;
    calendar.tm_isdst = -1;
    // Weekday and day of the year, for formats that name them.
    const int64_t days = DaysFromCivil(time.year, time.month, time.day);  // 1970-01-01 was a Thursday
    calendar.tm_wday = static_cast<int>(((days + 4) % 7 + 7) % 7);
    calendar.tm_yday = static_cast<int>(days - DaysFromCivil(time.year, 1, 1));
    return calendar;
}

std::string Format(const char* picture, const LocalDateTime& time)
{
    const std::tm calendar = CalendarOf(time);
    char buffer[256];
    const size_t length = std::strftime(buffer, sizeof buffer, picture, &calendar);
    return std::string(buffer, length);
}

}  // namespace

std::string ShortDateText(const LocalDateTime& time) { return Format(nl_langinfo(D_FMT), time); }

std::string LongTimeText(const LocalDateTime& time) { return Format(nl_langinfo(T_FMT), time); }

}  // namespace zsr::platform
