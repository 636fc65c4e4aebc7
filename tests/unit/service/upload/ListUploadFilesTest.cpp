// The upload folder scan against real folders.
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "service/upload/ListUploadFiles.h"
#include "tests/support/TempDir.h"

namespace zsr {
namespace {

using test::TempDir;
using test::WriteFileBytes;
namespace fs = std::filesystem;

// Starts from an empty list, since the scan adds to the list it is given. A limit of 0 means no
// limit.
std::vector<std::string> List(const std::string& folder, const std::string& mask, size_t limit)
{
    std::vector<std::string> names;
    ListUploadFiles(names, folder, mask, limit);
    return names;
}

// The order of a folder scan is not fixed, so results are compared as sets. A set hides
// duplicates, which is why a test that cares also checks the size.
std::set<std::string> AsSet(const std::vector<std::string>& names)
{
    return {names.begin(), names.end()};
}

TEST(ListUploadFiles, TakesAtMostTheLimitOfTheMatchingFiles)
{
    TempDir dir;
    const std::set<std::string> all {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"};
    for (const std::string& name : all)
        WriteFileBytes(dir.File(name), name);

    // Which three files come first is left open: the checks ask for three names, all different,
    // each one of the files made above.
    const std::vector<std::string> first = List(dir.Folder(), "*.txt", 3);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(AsSet(first).size(), 3u);
    for (const std::string& name : first)
        EXPECT_TRUE(all.count(name)) << name;

    EXPECT_EQ(AsSet(List(dir.Folder(), "*.txt", 0)), all);
}

TEST(ListUploadFiles, AddsToWhatTheListAlreadyHolds)
{
    TempDir dir;
    WriteFileBytes(dir.File("a.txt"), "a");
    std::vector<std::string> names {"earlier"};
    ListUploadFiles(names, dir.Folder(), "*.txt", 3);
    // The earlier entry keeps its place and the new name goes behind it.
    EXPECT_EQ(names, (std::vector<std::string> {"earlier", "a.txt"}));
}

TEST(ListUploadFiles, TakesPlainFilesOfThisFolderThatMatchTheMask)
{
    TempDir dir;
    WriteFileBytes(dir.File("report.txt"), "r");
    WriteFileBytes(dir.File("notes.log"), "n");
    WriteFileBytes(dir.File("readonly.txt"), "ro");
    fs::permissions(dir.File("readonly.txt"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The folder's name matches "*.txt", so it is left out for being a folder. The file inside
    // UsedFiles matches as well but lies one level down, and the scan does not descend.
    fs::create_directory(dir.File("folder.txt"));
    fs::create_directory(dir.File("UsedFiles"));
    WriteFileBytes(dir.File("UsedFiles") + platform::kPathSeparator + "20240131old.txt", "o");

    EXPECT_EQ(AsSet(List(dir.Folder(), "*.txt", 0)), (std::set<std::string> {"report.txt", "readonly.txt"}));
    EXPECT_EQ(AsSet(List(dir.Folder(), "*.log", 0)), (std::set<std::string> {"notes.log"}));
    EXPECT_EQ(AsSet(List(dir.Folder(), "rep*", 0)), (std::set<std::string> {"report.txt"}));
    EXPECT_EQ(AsSet(List(dir.Folder(), "?otes.*", 0)), (std::set<std::string> {"notes.log"}));
    EXPECT_TRUE(List(dir.Folder(), "*.csv", 0).empty());
    // Gives write permission back before the TempDir cleans up, as Windows refuses to delete a
    // read-only file.
    fs::permissions(dir.File("readonly.txt"), fs::perms::owner_all);
}

// A lone separator and a missing folder both give an empty list, with no exception.
TEST(ListUploadFiles, FindsNothingWithoutAFolder)
{
    TempDir dir;
    EXPECT_TRUE(List(std::string(1, platform::kPathSeparator), "*", 0).empty());
    EXPECT_TRUE(List(dir.File("missing") + platform::kPathSeparator, "*", 0).empty());
}

}  // namespace
}  // namespace zsr
