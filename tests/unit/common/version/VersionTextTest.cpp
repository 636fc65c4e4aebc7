// VersionText of a program whose file records the version 1.2.1.20 (this test
// program: see CMakeLists.txt): major, minor and release, the build number
// never shown.
#include "common/version/VersionText.h"

#include <gtest/gtest.h>

#include "platform/paths.h"

namespace zsr {
namespace {

// Checks the version text from two sides: the whole path from the numbers recorded in the running
// executable to the text, and the formatting alone on numbers from a table. The first two tests
// expect what the build records in this executable, so the numbers there and here must change
// together.
TEST(VersionText, ShowsMajorMinorAndReleaseOfTheRunningProgram)
{
    EXPECT_EQ(VersionText(), "1.2.1");
}

TEST(VersionText, TheProgramFileRecordsAllFourNumbers)
{
    const auto version = platform::ReadFileVersion(platform::RunningProgramPath());
    // Ends the test here when nothing was recorded, since the lines below dereference the
    // optional.
    ASSERT_TRUE(version.has_value());
    EXPECT_EQ(version->Major, 1);
    EXPECT_EQ(version->Minor, 2);
    EXPECT_EQ(version->Release, 1);
    EXPECT_EQ(version->Build, 20);
}

TEST(VersionText, FormatsEachNumberInDecimalWithoutLeadingZeros)
{
    struct Row {
        platform::FileVersion version;
        const char* expected;
    };
    // The build number must leave no trace: {10, 0, 7, 65535} gives "10.0.7", with the zero in the
    // middle kept.
    const Row rows[] = {
        {{1, 2, 1, 20}, "1.2.1"},
        {{0, 0, 0, 0}, "0.0.0"},
        {{10, 0, 7, 65535}, "10.0.7"},
        {{65535, 65535, 65535, 1}, "65535.65535.65535"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(FormatVersionText(row.version), row.expected);
    }
}

TEST(VersionText, AFileThatIsNoProgramRecordsNoVersion)
{
    // This file exists but is no program, the next one does not exist: both give an empty
    // optional.
    EXPECT_FALSE(platform::ReadFileVersion(std::string(ZSR_SOURCE_DIR) + "/CMakeLists.txt").has_value());
    EXPECT_FALSE(platform::ReadFileVersion(std::string(ZSR_SOURCE_DIR) + "/no such file").has_value());
}

}  // namespace
}  // namespace zsr
