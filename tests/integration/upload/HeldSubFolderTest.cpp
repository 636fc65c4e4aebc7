// Linux: the archive folder held without following links, and moves into it
// that never replace, never follow a link and work across file systems.
#include <cerrno>
#include <filesystem>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/held_sub_folder.h"
#include "tests/support/HoldError.h"
#include "tests/support/TempDir.h"
#include "tests/support/posix/Unprivileged.h"

namespace zsr {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::HoldError;
using test::WriteFileBytes;

TEST(HeldSubFolder, IsCreatedWhenMissingAndRefusedWhenNotARealFolder)
{
    test::TempDir dir;
    test::TempDir elsewhere;
    EXPECT_EQ(HoldError(dir.Folder()), "");
    EXPECT_TRUE(fs::is_directory(dir.File("UsedFiles")));
    EXPECT_FALSE(fs::is_symlink(dir.File("UsedFiles")));

    fs::remove(dir.File("UsedFiles"));
    fs::create_directory_symlink(elsewhere.Path(), dir.File("UsedFiles"));
    EXPECT_EQ(HoldError(dir.Folder()), "UsedFiles is a link, not a folder");
    fs::remove(dir.File("UsedFiles"));
    fs::create_symlink(dir.File("nowhere"), dir.File("UsedFiles"));
    EXPECT_EQ(HoldError(dir.Folder()), "UsedFiles is a link, not a folder") << "a dangling link is not created through";
    EXPECT_FALSE(fs::exists(dir.File("nowhere")));
    fs::remove(dir.File("UsedFiles"));
    WriteFileBytes(dir.File("UsedFiles"), "a file");
    EXPECT_EQ(HoldError(dir.Folder()), "UsedFiles is not a folder");
    EXPECT_TRUE(fs::is_empty(elsewhere.Path()));
}

TEST(HeldSubFolder, AFolderThatCannotBeWrittenIsRefusedWithTheSystemsText)
{
    RUN_AS_ORDINARY_USER();
    test::TempDir dir;
    fs::create_directory(dir.File("UsedFiles"));
    fs::permissions(dir.File("UsedFiles"), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(HoldError(dir.Folder()), "Permission denied");
    fs::permissions(dir.File("UsedFiles"), fs::perms::owner_all);
    fs::remove(dir.File("UsedFiles"));
    // Missing, in an upload folder where it cannot be made.
    fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(HoldError(dir.Folder()), "Permission denied");
    fs::permissions(dir.Path(), fs::perms::owner_all);
}

TEST(HeldSubFolder, MovesNeverReplaceAndMoveALinkAsALink)
{
    test::TempDir dir;
    test::TempDir elsewhere;
    platform::HeldSubFolder held(dir.Folder(), "UsedFiles");
    WriteFileBytes(dir.File("report.txt"), "posted");
    WriteFileBytes(dir.File("UsedFiles/taken.txt"), "archived earlier");
    EXPECT_TRUE(held.Contains("taken.txt"));
    EXPECT_FALSE(held.Contains("free.txt"));

    EXPECT_THROW(held.MoveIn("report.txt", "taken.txt"), std::exception);
    EXPECT_EQ(ReadFileBytes(dir.File("UsedFiles/taken.txt")), "archived earlier");
    held.MoveIn("report.txt", "20240131report.txt");
    EXPECT_EQ(ReadFileBytes(dir.File("UsedFiles/20240131report.txt")), "posted");
    EXPECT_FALSE(fs::exists(dir.File("report.txt")));

    // UsedFiles swapped for a link after it was held: the move still lands
    // in the folder that was checked.
    fs::rename(dir.File("UsedFiles"), dir.File("old"));
    fs::create_directory_symlink(elsewhere.Path(), dir.File("UsedFiles"));
    WriteFileBytes(dir.File("second.txt"), "2");
    held.MoveIn("second.txt", "20240131second.txt");
    EXPECT_TRUE(fs::is_empty(elsewhere.Path()));
    EXPECT_EQ(ReadFileBytes(dir.File("old/20240131second.txt")), "2");

    fs::create_symlink(elsewhere.File("secret"), dir.File("link.txt"));
    WriteFileBytes(elsewhere.File("secret"), "not ours");
    held.MoveIn("link.txt", "link.txt");
    EXPECT_TRUE(fs::is_symlink(dir.File("old/link.txt")));
    EXPECT_EQ(ReadFileBytes(elsewhere.File("secret")), "not ours");
}

// Only plain files are listed and removed: a link under an archive name is
// neither followed nor taken for a file, and what it leads to stays.
TEST(HeldSubFolder, ListsAndRemovesPlainFilesOnlyAndNeverThroughALink)
{
    test::TempDir dir;
    test::TempDir elsewhere;
    platform::HeldSubFolder held(dir.Folder(), "UsedFiles");
    WriteFileBytes(dir.File("UsedFiles/20200101plain.txt"), "archived");
    WriteFileBytes(elsewhere.File("20200101target.txt"), "not ours");
    fs::create_symlink(elsewhere.File("20200101target.txt"), dir.File("UsedFiles/20200101link.txt"));
    fs::create_directory_symlink(elsewhere.Path(), dir.File("UsedFiles/20200101folderlink"));
    fs::create_directory(dir.File("UsedFiles/20200101folder"));
    ASSERT_EQ(mkfifo(dir.File("UsedFiles/20200101pipe").c_str(), 0600), 0);

    std::vector<std::string> listed;
    held.ForEachFile([&](const std::string& name) { listed.push_back(name); });
    EXPECT_EQ(listed, std::vector<std::string> {"20200101plain.txt"});

    for (const char* entry : {"20200101link.txt", "20200101folderlink", "20200101folder", "20200101pipe", "missing"})
        EXPECT_FALSE(held.RemoveFile(entry)) << entry;
    EXPECT_TRUE(fs::is_symlink(dir.File("UsedFiles/20200101link.txt")));
    EXPECT_EQ(ReadFileBytes(elsewhere.File("20200101target.txt")), "not ours");
    EXPECT_TRUE(held.RemoveFile("20200101plain.txt"));
    EXPECT_FALSE(fs::exists(dir.File("UsedFiles/20200101plain.txt")));

    // UsedFiles swapped for a link after it was held: the files where the
    // link leads are neither listed nor removed.
    fs::rename(dir.File("UsedFiles"), dir.File("old"));
    fs::create_directory_symlink(elsewhere.Path(), dir.File("UsedFiles"));
    listed.clear();
    held.ForEachFile([&](const std::string& name) { listed.push_back(name); });
    EXPECT_TRUE(listed.empty());
    EXPECT_FALSE(held.RemoveFile("20200101target.txt"));
    EXPECT_EQ(ReadFileBytes(elsewhere.File("20200101target.txt")), "not ours");
}

// UsedFiles on another file system: a tmpfs mounted over it in a private
// mount namespace of a child process.
TEST(HeldSubFolder, CopiesAcrossFileSystemsAndRemovesTheOriginal)
{
    test::TempDir dir;
    fs::create_directory(dir.File("UsedFiles"));
    WriteFileBytes(dir.File("report.txt"), "posted");
    WriteFileBytes(dir.File("other.txt"), "second");
    const pid_t child = fork();
    if (child == 0) {
        // A user namespace only where mounting needs one: its files are owned by unmapped ids.
        if (unshare(CLONE_NEWNS) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            _exit(77);
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || mount("none", dir.File("UsedFiles").c_str(), "tmpfs", 0, nullptr) != 0)
            _exit(77);
        bool moved = false;
        try {
            platform::HeldSubFolder held(dir.Folder(), "UsedFiles");
            WriteFileBytes(dir.File("UsedFiles/taken.txt"), "archived earlier");
            try {
                held.MoveIn("other.txt", "taken.txt");
                _exit(1);
            } catch (const std::exception&) {
            }
            held.MoveIn("report.txt", "20240131report.txt");
            moved = ReadFileBytes(dir.File("UsedFiles/20240131report.txt")) == "posted"
            && !fs::exists(dir.File("report.txt")) && fs::exists(dir.File("other.txt"))
            && ReadFileBytes(dir.File("UsedFiles/taken.txt")) == "archived earlier";
        } catch (const std::exception&) {
            _exit(3);
        }
        _exit(moved ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace zsr
