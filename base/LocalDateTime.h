// A local calendar date and time of day, as the system's clock and the
// regional settings see it. Used for log time text, pauses and archive names.
#pragma once

#include <chrono>
#include <cstdint>

namespace zsr {

struct LocalDateTime {
    int year = 1899;
    int month = 12;  // 1..12
    int day = 30;    // 1..31
    int hour = 0;    // 0..23
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

// The day of a proleptic Gregorian date; a day past its month's end counts on
// into the next month.
std::chrono::sys_days CalendarDay(int year, int month, int day);

// Milliseconds since 0001-01-01 00:00:00 of the proleptic Gregorian calendar;
// local time with no zone, so differences are plain calendar arithmetic.
int64_t ToMilliseconds(const LocalDateTime& time);
LocalDateTime FromMilliseconds(int64_t milliseconds);

// The whole minutes between two local date-times: the absolute difference,
// truncated toward zero. A paused direction resumes once this exceeds its pause.
int64_t WholeMinutesBetween(const LocalDateTime& earlier, const LocalDateTime& later);


}  // namespace zsr
