// Calendar arithmetic behind the pauses: whole minutes between local date-times.
#include <gtest/gtest.h>

#include "base/LocalDateTime.h"

namespace zsr {
namespace {

struct MinutesCase {
    const char* rule;
    LocalDateTime earlier;
    LocalDateTime later;
    int64_t minutes;
};

class WholeMinutes : public ::testing::TestWithParam<MinutesCase> {};

TEST_P(WholeMinutes, TruncatesTheAbsoluteDifference)
{
    const auto& row = GetParam();
    SCOPED_TRACE(row.rule);
    EXPECT_EQ(WholeMinutesBetween(row.earlier, row.later), row.minutes);
    EXPECT_EQ(WholeMinutesBetween(row.later, row.earlier), row.minutes);
}

INSTANTIATE_TEST_SUITE_P(Pauses, WholeMinutes,
    ::testing::Values(
        // A pause that began at 12:00:30 is over at 12:11:30, not a second earlier.
        MinutesCase {"eleven minutes exactly", {2024, 1, 31, 12, 0, 30, 0}, {2024, 1, 31, 12, 11, 30, 0}, 11},
        MinutesCase {"a millisecond short of eleven", {2024, 1, 31, 12, 0, 30, 0}, {2024, 1, 31, 12, 11, 29, 999}, 10},
        MinutesCase {"across midnight", {2024, 1, 31, 23, 55, 0, 0}, {2024, 2, 1, 0, 6, 0, 0}, 11},
        MinutesCase {"across a leap day", {2024, 2, 28, 12, 0, 0, 0}, {2024, 3, 1, 12, 0, 0, 0}, 2 * 1440},
        MinutesCase {"across a year end", {2023, 12, 31, 23, 59, 0, 0}, {2024, 1, 1, 0, 1, 0, 0}, 2}));

TEST(LocalDateTime, MillisecondsRoundTripThroughTheCalendar)
{
    for (const LocalDateTime time : {LocalDateTime {2024, 2, 29, 23, 59, 59, 999}, LocalDateTime {1899, 12, 30},
             LocalDateTime {2000, 12, 31, 0, 0, 0, 1}, LocalDateTime {2100, 3, 1, 7, 8, 9, 10}}) {
        EXPECT_EQ(FromMilliseconds(ToMilliseconds(time)), time);
    }
}

}  // namespace
}  // namespace zsr
