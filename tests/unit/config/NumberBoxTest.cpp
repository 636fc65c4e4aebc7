// The number boxes: the value of a text, the arrows' step and the key filter.
#include "config/NumberBox.h"

#include <gtest/gtest.h>

namespace zsr::config {
namespace {

// Pins down the functions behind the number boxes, which work on plain text and need no window.
TEST(NumberBox, ValueOfText)
{
    // A text that is not wholly a number counts as 0, and so does 2147483648, one more than 32
    // bits hold.
    const std::vector<std::pair<std::string, int32_t>> rows = {{"3128", 3128}, {"-5", -5}, {"+7", 7}, {"", 0},
        {"abc", 0}, {"12abc", 0}, {"1.5", 0}, {"+-3", 0}, {"-", 0}, {" 7", 0}, {"2147483647", 2147483647},
        {"2147483648", 0}, {"-2147483648", INT32_MIN}};
    for (const auto& [text, value] : rows)
        EXPECT_EQ(NumberBoxValue(text), value) << "\"" << text << "\"";
}

TEST(NumberBox, ArrowsStepByOneFromTheValue)
{
    EXPECT_EQ(NumberBoxStep("3128", 1), "3129");
    EXPECT_EQ(NumberBoxStep("0", -1), "-1");
    EXPECT_EQ(NumberBoxStep("junk", 1), "1");
    // The step wraps around at the end of the range.
    EXPECT_EQ(NumberBoxStep("2147483647", 1), "-2147483648");
}

TEST(NumberBox, KeyFilter)
{
    for (char typed : std::string("0123456789+-,\b\x03\x16\x18"))
        EXPECT_TRUE(NumberBoxAccepts(typed, ',')) << int(typed);
    for (char typed : std::string("a. xZ*"))
        EXPECT_FALSE(NumberBoxAccepts(typed, ',')) << typed;
    // The second argument is one extra character to accept: '.' was refused above with ','.
    EXPECT_TRUE(NumberBoxAccepts('.', '.'));
}

}  // namespace
}  // namespace zsr::config
