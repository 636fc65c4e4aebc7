// Linux: the archive move when UsedFiles lies on another file system (here
// /dev/shm, a tmpfs): copied, then the original removed; never over a file.
#include <filesystem>
#include <string>
#include <sys/vfs.h>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "tests/support/TempDir.h"

namespace zsr {
namespace {

namespace fs = std::filesystem;

TEST(MoveFileTo, CopiesAcrossFileSystemsAndRemovesTheOriginal)
{
    struct statfs shm {}, tmp {};
    test::TempDir dir;
    if (statfs("/dev/shm", &shm) != 0 || statfs(dir.Folder().c_str(), &tmp) != 0 || shm.f_type == tmp.f_type)
        GTEST_SKIP() << "no second file system at /dev/shm";
    const fs::path other = fs::path("/dev/shm") / dir.Path().filename();
    fs::create_directory(other);
    const std::string from = dir.File("report.txt");
    test::WriteFileBytes(from, "posted");
    test::WriteFileBytes((other / "taken.txt").string(), "archived earlier");

    EXPECT_FALSE(platform::MoveFileTo(from, (other / "taken.txt").string()));
    EXPECT_EQ(test::ReadFileBytes((other / "taken.txt").string()), "archived earlier");
    EXPECT_TRUE(fs::exists(from));

    EXPECT_TRUE(platform::MoveFileTo(from, (other / "20240131report.txt").string()));
    EXPECT_FALSE(fs::exists(from));
    EXPECT_EQ(test::ReadFileBytes((other / "20240131report.txt").string()), "posted");
    fs::remove_all(other);
}

}  // namespace
}  // namespace zsr
