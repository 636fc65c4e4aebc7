// "Unable to write to <path>" when the folder or the file is write-protected.
// Root ignores permissions, so as root each test runs again as user nobody.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "common/error/Error.h"
#include "common/settings/Settings.h"
#include "tests/support/TempDir.h"
#include "tests/support/posix/Unprivileged.h"

namespace zsr {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// Succeeds when WriteSettings throws an Error with exactly this text and path; a normal return is
// recorded as a failure. Page is 1 where the two read-only tests have Page=0 in the file, so a
// write that got through would show in their comparison of the bytes.
void ExpectUnableToWrite(const std::string& path)
{
    Settings settings;
    settings.Page = 1;
    try {
        WriteSettings(path, settings, true);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + path);
    }
}

TEST(SettingsPermissions, ReadOnlyFolderIsUnableToWrite)
{
    // Has to stand before the modes are set and the write is tried: root would write in spite of
    // them and no error would come.
    RUN_AS_ORDINARY_USER();
    TempDir dir;
    const std::string path = dir.File("Options.ini");
    const std::string before = "[ZSR]\r\nPage=0\r\n";
    WriteFileBytes(path, before);
    ::chmod(dir.Path().c_str(), 0555);
    // Mode 0555 forbids creating, renaming or deleting entries in the folder but leaves the mode
    // of Options.ini alone, so the refusal is due to the folder.
    ExpectUnableToWrite(path);
    ::chmod(dir.Path().c_str(), 0755);
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_EQ(ReadSettings(path).Page, 0);
}

TEST(SettingsPermissions, ReadOnlyFileIsUnableToWrite)
{
    RUN_AS_ORDINARY_USER();
    TempDir dir;
    const std::string path = dir.File("Options.ini");
    const std::string before = "[ZSR]\r\nPage=0\r\n";
    WriteFileBytes(path, before);
    ::chmod(path.c_str(), 0444);
    // The folder stays writable here, so the system would still allow another file to be renamed
    // over this one; the refusal has to come from the file's own mode 0444.
    ExpectUnableToWrite(path);
    EXPECT_EQ(ReadFileBytes(path), before);
}

TEST(SettingsPermissions, UnreadableFileReadsAsDefaultsAndIsNotOverwritten)
{
    RUN_AS_ORDINARY_USER();
    TempDir dir;
    const std::string path = dir.File("Options.ini");
    WriteFileBytes(path, "[ZSR]\r\nPage=1\r\n");
    ::chmod(path.c_str(), 0200);
    // Mode 0200 lets the owner write but not read. The file says Page=1, so a 0 shows that the
    // default was used.
    EXPECT_EQ(ReadSettings(path).Page, 0);
    // Its other lines cannot be kept: the write fails instead of wiping them.
    ExpectUnableToWrite(path);
    ::chmod(path.c_str(), 0644);
    // The mode was set back to 0644 first because the test itself must read the bytes.
    EXPECT_EQ(ReadFileBytes(path), "[ZSR]\r\nPage=1\r\n");
}

TEST(SettingsPermissions, RewriteKeepsTheFilePermissions)
{
    TempDir dir;
    const std::string path = dir.File("Options.ini");
    WriteFileBytes(path, "[ZSR]\r\n");
    ::chmod(path.c_str(), 0640);
    // Under the common umask 022 a newly created file would get 0644, so a rewrite through a new
    // file that did not carry the mode over would be noticed.
    WriteSettings(path, Settings(), true);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // st_mode also holds the file type; the mask leaves the permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

}  // namespace
}  // namespace zsr
