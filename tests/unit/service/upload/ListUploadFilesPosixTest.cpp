// POSIX: a name beginning with "." is hidden and never taken; only regular
// files are taken.
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "service/upload/ListUploadFiles.h"
#include "tests/support/TempDir.h"

namespace zsr {
namespace {

TEST(ListUploadFilesPosix, PassesOverHiddenNamesAndWhatIsNotARegularFile)
{
    test::TempDir dir;
    test::WriteFileBytes(dir.File(".hidden.txt"), "h");
    test::WriteFileBytes(dir.File("shown.txt"), "s");
    ASSERT_EQ(mkfifo(dir.File("pipe.txt").c_str(), 0600), 0);

    std::vector<std::string> names;
    ListUploadFiles(names, dir.Folder(), "*", 0);
    EXPECT_EQ(names, std::vector<std::string> {"shown.txt"});
    names.clear();
    ListUploadFiles(names, dir.Folder(), ".*", 0);
    EXPECT_TRUE(names.empty());
}

}  // namespace
}  // namespace zsr
