// Which listed names the download cycle turns into local paths.
#include <string>

#include <gtest/gtest.h>

#include "service/download/FetchToFile.h"
#include "service/download/PlainFileName.h"

namespace zsr {
namespace {

// Tests the two name checks of the download cycle: whether a listed name may become a file in the
// folder, and whether a name belongs to an unfinished fetch. Backslashes, drive letters and colons
// are refused on every platform, not only on Windows.
TEST(IsPlainFileName, AcceptsOnlyNamesThatStayInTheFolder)
{
    const struct {
        std::string name;
        bool plain;
    } rows[] = {
        {"report.txt", true},
        {"a b&c#d.txt", true},
        {"..x", true},
        {".profile", true},
        {"", false},
        {".", false},
        {"..", false},
        {"..\\x.txt", false},
        {"C:\\x.txt", false},
        {"sub\\x.txt", false},
        {"sub/x.txt", false},
        {"/etc/passwd", false},
        {"c:x.txt", false},
        {"name:stream", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IsPlainFileName(row.name), row.plain);
    }
}

TEST(IsPlainFileName, RefusesEveryControlCharacter)
{
    for (int c = 0x01; c <= 0x7F; ++c) {
        const std::string name = "a" + std::string(1, static_cast<char>(c)) + "b.txt";
        // The refused controls are 0x01 to 0x1F and 0x7F; the three separators are refused by
        // their own rule.
        const bool control = c <= 0x1F || c == 0x7F;
        const bool separator = c == '/' || c == '\\' || c == ':';
        EXPECT_EQ(IsPlainFileName(name), !control && !separator) << "character " << c;
    }
    // Where char is signed these bytes are negative, so a plain comparison with 0x1F would wrongly
    // refuse them.
    EXPECT_TRUE(IsPlainFileName("\xc4\x83\x80\x9f.txt")) << "bytes above 0x7F are not controls here";
}

TEST(IsFetchTemporaryName, RecognisesOnlyTheReservedPrefix)
{
    EXPECT_TRUE(IsFetchTemporaryName(".zsr-partial-0123456789abcdef"));
    // The prefix counts even with nothing after it, but only at the very start of the name.
    EXPECT_TRUE(IsFetchTemporaryName(".zsr-partial-"));
    EXPECT_FALSE(IsFetchTemporaryName("zsr-partial-x"));
    EXPECT_FALSE(IsFetchTemporaryName("x.zsr-partial-"));
}

}  // namespace
}  // namespace zsr
