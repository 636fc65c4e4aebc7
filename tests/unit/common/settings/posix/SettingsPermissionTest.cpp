// "Unable to write to <path>" when the folder or the file is write-protected.
// Root ignores permissions, so as root each test runs again as user nobody.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>
#include <sys/stat.h>

#include "common/settings/Settings.h"
#include "tests/support/TempDir.h"
#include "tests/support/ThrownMessage.h"
#include "tests/support/posix/Unprivileged.h"

namespace zsr {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

void ExpectUnableToWrite(const std::string& path)
{
    Settings settings;
    settings.Page = 1;
    EXPECT_EQ(test::ThrownMessage([&] { WriteSettings(path, settings, true); }), "Unable to write to " + path);
}

TEST(SettingsPermissions, ReadOnlyFolderIsUnableToWrite)
{
    RUN_AS_ORDINARY_USER();
    TempDir dir;
    const std::string path = dir.File("Options.ini");
    const std::string before = "[ZSR]\r\nPage=0\r\n";
    WriteFileBytes(path, before);
    ::chmod(dir.Path().c_str(), 0555);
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
    EXPECT_EQ(ReadSettings(path).Page, 0);
    // Its other lines cannot be kept: the write fails instead of wiping them.
    ExpectUnableToWrite(path);
    ::chmod(path.c_str(), 0644);
    EXPECT_EQ(ReadFileBytes(path), "[ZSR]\r\nPage=1\r\n");
}

// The window tells a user refused the file (who sees no settings) from one
// who meets no file or something that is no settings file (who sees the
// defaults).
TEST(SettingsPermissions, ARefusedFileIsToldFromAMissingOrIgnoredOne)
{
    RUN_AS_ORDINARY_USER();
    struct Row {
        const char* name;
        std::function<void(const std::string& folder)> make;
        bool refused;
        const char* why;
    };
    const Row rows[] = {
        {"missing", [](const std::string&) {}, false, ""},
        {"a FIFO", [](const std::string& folder) { ::mkfifo((folder + "/Options.ini").c_str(), 0600); }, false,
            "not a regular file"},
        {"unreadable file",
            [](const std::string& folder) {
                WriteFileBytes(folder + "/Options.ini", "[ZSR]\r\nPage=1\r\n");
                ::chmod((folder + "/Options.ini").c_str(), 0200);
            },
            true, "Permission denied"},
        {"folder that refuses entry",
            [](const std::string& folder) {
                WriteFileBytes(folder + "/Options.ini", "[ZSR]\r\nPage=1\r\n");
                ::chmod(folder.c_str(), 0);
            },
            true, "Permission denied"},
    };
    for (const Row& row : rows) {
        TempDir dir;
        const std::string folder = dir.File("settings");
        std::filesystem::create_directory(folder);
        row.make(folder);
        const SettingsFileRead read = ReadSettingsFile(folder + "/Options.ini");
        ::chmod(folder.c_str(), 0700);
        EXPECT_EQ(read.refused, row.refused) << row.name;
        EXPECT_EQ(read.whyIgnored, row.why) << row.name;
        EXPECT_EQ(read.settings.Page, 0) << row.name;
    }
}

TEST(SettingsPermissions, RewriteKeepsTheFilePermissions)
{
    TempDir dir;
    const std::string path = dir.File("Options.ini");
    WriteFileBytes(path, "[ZSR]\r\n");
    ::chmod(path.c_str(), 0640);
    WriteSettings(path, Settings(), true);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// The installed layout: the programs' folder is read-only to the user, and its
// Options.ini is a link into a folder the user may write.
struct LinkedSettings {
    TempDir dir;
    std::string programs = dir.File("programs");
    std::string settings = dir.File("settings");
    std::string link = programs + "/Options.ini";
    std::string target = settings + "/Options.ini";

    explicit LinkedSettings(bool absoluteLink)
    {
        std::filesystem::create_directory(programs);
        std::filesystem::create_directory(settings);
        WriteFileBytes(target, "[ZSR]\r\nPage=0\r\n");
        ::chmod(target.c_str(), 0660);
        // The package links absolutely; a relative link counts from the link's folder.
        std::filesystem::create_symlink(absoluteLink ? target : "../settings/Options.ini", link);
        ::chmod(programs.c_str(), 0555);
    }
    ~LinkedSettings() { ::chmod(programs.c_str(), 0755); }
};

class SettingsThroughLink : public testing::TestWithParam<bool> {};

TEST_P(SettingsThroughLink, ApplyReplacesTheTargetAndKeepsTheLink)
{
    RUN_AS_ORDINARY_USER();
    LinkedSettings layout(GetParam());
    Settings settings;
    settings.Page = 1;
    WriteSettings(layout.link, settings, true);

    EXPECT_TRUE(std::filesystem::is_symlink(layout.link));
    EXPECT_EQ(ReadSettings(layout.link).Page, 1);
    EXPECT_EQ(ReadSettings(layout.target).Page, 1);
    struct stat info {};
    ASSERT_EQ(::lstat(layout.target.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0660u);
    // Nothing but the file itself is left in the settings folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(layout.settings), {}), 1);
}

INSTANTIATE_TEST_SUITE_P(LinkForms, SettingsThroughLink, testing::Bool(),
    [](const testing::TestParamInfo<bool>& info) { return info.param ? "Absolute" : "Relative"; });

TEST(SettingsPermissions, ALinkAtTheTargetIsNotFollowed)
{
    RUN_AS_ORDINARY_USER();
    // Whoever may write the settings folder must not make a later Apply (say,
    // by root) replace a file elsewhere.
    LinkedSettings layout(false);
    const std::string elsewhere = layout.dir.File("elsewhere.txt");
    WriteFileBytes(elsewhere, "untouched");
    std::filesystem::remove(layout.target);
    std::filesystem::create_symlink(elsewhere, layout.target);
    ExpectUnableToWrite(layout.link);
    EXPECT_EQ(ReadFileBytes(elsewhere), "untouched");
    EXPECT_TRUE(std::filesystem::is_symlink(layout.target));
}

}  // namespace
}  // namespace zsr
