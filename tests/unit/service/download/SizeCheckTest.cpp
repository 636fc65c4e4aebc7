// The size check's parts: which size texts are byte counts, the exact text
// of a difference, and the once-an-hour rule of its event-log entry under a
// set clock.
#include <gtest/gtest.h>

#include "service/download/SizeCheck.h"

namespace zsr {
namespace {

TEST(ListedByteCount, TakesWholeByteCountsOnly)
{
    const std::pair<const char*, std::optional<uint64_t>> cases[] = {
        {"1000", 1000},
        {"0", 0},
        {" \t612 ", 612},
        {"007", 7},
        {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"1 000", std::nullopt},
        {"1000 bytes", std::nullopt},
        {"1.5", std::nullopt},
        {"+12", std::nullopt},
        {"-1", std::nullopt},
        {"0x10", std::nullopt},
        {"1 KB", std::nullopt},
        {"\n12", std::nullopt},
    };
    for (const auto& [text, count] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ListedByteCount(text), count);
    }
}

TEST(SizeCheckText, NamesTheFileAndBothSizes)
{
    EXPECT_EQ(SizeCheckText("report.txt", 612, 1000), "Size check: \"report.txt\" has 612 bytes, the list says 1000");
}

TEST(HourlyReport, FirstAfterAStartThenAtMostOnceAnHour)
{
    HourlyReport report;
    const LocalDateTime nine {2024, 1, 31, 9, 0, 0, 0};
    // (time, due): one entry an hour, counted from the last one that was due.
    const std::pair<LocalDateTime, bool> steps[] = {
        {nine, true},
        {{2024, 1, 31, 9, 0, 1, 0}, false},
        {{2024, 1, 31, 9, 59, 59, 999}, false},
        {{2024, 1, 31, 10, 0, 0, 0}, true},
        {{2024, 1, 31, 10, 30, 0, 0}, false},
        {{2024, 1, 31, 11, 0, 0, 0}, true},
        {{2024, 1, 31, 10, 59, 0, 0}, true},  // the clock was set back
        {{2024, 1, 31, 11, 0, 0, 0}, false},
    };
    for (const auto& [now, due] : steps) {
        SCOPED_TRACE(std::to_string(now.hour) + ":" + std::to_string(now.minute));
        EXPECT_EQ(report.Due(now), due);
    }
    report.Reset();
    EXPECT_TRUE(report.Due({2024, 1, 31, 11, 0, 1, 0})) << "a new start";
}

}  // namespace
}  // namespace zsr
