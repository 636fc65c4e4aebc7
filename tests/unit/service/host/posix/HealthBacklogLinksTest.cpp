// POSIX: the backlog passes over what the tick passes over: hidden files and
// links in the upload folder; and a link under a listed name is present, as
// the tick only confirms it.
#include <filesystem>

#include <gtest/gtest.h>

#include "service/host/HealthBacklog.h"
#include "tests/support/TempDir.h"

namespace zsr {
namespace {

using test::WriteFileBytes;

TEST(HealthBacklogLinks, HiddenFilesAndLinksAreNoBacklog)
{
    test::TempDir upload;
    test::TempDir elsewhere;
    WriteFileBytes(upload.File("real.txt"), "x");
    WriteFileBytes(upload.File(".hidden.txt"), "x");
    WriteFileBytes(elsewhere.File("target.txt"), "x");
    std::filesystem::create_symlink(elsewhere.File("target.txt"), upload.File("link.txt"));
    const BacklogNames names = CountBacklog({true, upload.Folder(), "*.txt", true, upload.Folder(), ""},
        {"link.txt", "absent.txt"});
    ASSERT_TRUE(names.Upload);
    EXPECT_EQ(*names.Upload, std::vector<std::string> {"real.txt"});
    ASSERT_TRUE(names.Download);
    EXPECT_EQ(*names.Download, std::vector<std::string> {"absent.txt"});
}

}  // namespace
}  // namespace zsr
