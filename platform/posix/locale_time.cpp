// POSIX: the process locale's date and time representations (the program
// calls setlocale(LC_ALL, "") at start), written with strftime.
#include "platform/locale_time.h"

#include <chrono>
#include <ctime>
#include <langinfo.h>

namespace zsr::platform {
namespace {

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
    const std::chrono::sys_days day = CalendarDay(time.year, time.month, time.day);
    calendar.tm_wday = static_cast<int>(std::chrono::weekday(day).c_encoding());
    calendar.tm_yday = static_cast<int>((day - CalendarDay(time.year, 1, 1)).count());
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
