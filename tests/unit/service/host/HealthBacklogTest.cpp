// The backlog as the health counts it: the upload folder as the tick's scan
// sees it, without its three-name limit; the listed names whose file is
// still missing; nothing for a direction that is off or has no folder.
#include "service/host/HealthBacklog.h"

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "tests/support/TempDir.h"

namespace zsr {
namespace {

using test::WriteFileBytes;
using Names = std::vector<std::string>;

Names Sorted(Names names)
{
    std::sort(names.begin(), names.end());
    return names;
}

TEST(HealthBacklog, TheUploadCountsEveryFileTheScanTakesAndNothingElse)
{
    test::TempDir upload;
    for (const char* name : {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt", "notes.log"})
        WriteFileBytes(upload.File(name), "x");
    std::filesystem::create_directory(upload.Path() / "UsedFiles");
    std::filesystem::create_directory(upload.Path() / "folder.txt");
    const BacklogNames names = CountBacklog({true, upload.Folder(), "*.txt", false, "", ""}, {});
    ASSERT_TRUE(names.Upload);
    EXPECT_EQ(Sorted(*names.Upload), (Names {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"}));
    EXPECT_FALSE(names.Download) << "a direction that is off is not counted";
}

TEST(HealthBacklog, TheDownloadCountsTheListedNamesWithNothingUnderThem)
{
    test::TempDir download;
    WriteFileBytes(download.File("here.txt"), "x");
    std::filesystem::create_directory(download.Path() / "folder.bin");
    const BacklogNames names
        = CountBacklog({false, "", "", true, download.Folder(), ""}, {"here.txt", "missing.txt", "folder.bin"});
    EXPECT_FALSE(names.Upload);
    ASSERT_TRUE(names.Download);
    EXPECT_EQ(*names.Download, (Names {"missing.txt", "folder.bin"}));
}

TEST(HealthBacklog, AFolderThatCannotBeHeldIsNotCounted)
{
    test::TempDir program;
    const std::string missing = program.File("gone") + std::string(1, platform::kPathSeparator);
    const BacklogNames names = CountBacklog({true, missing, "*.txt", true, missing, ""}, {"a.txt"});
    EXPECT_FALSE(names.Upload);
    EXPECT_FALSE(names.Download);
}

}  // namespace
}  // namespace zsr
