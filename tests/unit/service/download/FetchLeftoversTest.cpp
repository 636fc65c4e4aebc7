// Removing what fetches cut short left behind, and nothing else.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "service/download/FetchToFile.h"
#include "tests/support/TempDir.h"

namespace zsr {
namespace {

// Puts two unfinished fetches beside two other files, cleans the folder once and looks at what is
// left. One leftover is empty and one is not, so size must not matter, and .other shows that a
// leading dot alone does not mark a file for removal.
TEST(CleanFetchLeftovers, RemovesOnlyUnfinishedFetches)
{
    test::TempDir dir;
    test::WriteFileBytes(dir.File(".zsr-partial-00000000000000aa"), "half");
    test::WriteFileBytes(dir.File(".zsr-partial-00000000000000bb"), "");
    test::WriteFileBytes(dir.File("report.txt"), "whole");
    test::WriteFileBytes(dir.File(".other"), "kept");

    CleanFetchLeftovers(*platform::HeldFolder::Open(dir.Folder()));

    EXPECT_FALSE(std::filesystem::exists(dir.File(".zsr-partial-00000000000000aa")));
    EXPECT_FALSE(std::filesystem::exists(dir.File(".zsr-partial-00000000000000bb")));
    EXPECT_TRUE(std::filesystem::exists(dir.File("report.txt")));
    EXPECT_TRUE(std::filesystem::exists(dir.File(".other")));
}

}  // namespace
}  // namespace zsr
