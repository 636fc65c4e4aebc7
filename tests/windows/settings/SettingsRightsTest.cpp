// Who may open Options.ini, read back through the real Win32 calls: the
// descriptor Apply creates the file with, the file after Apply and after the
// setup's helper has restricted a kept one, and the logs and the state file
// beside it, which every user's tray companion must go on reading.
//
// Wine keeps no DACL of a file's own: it shows one made from the file's Unix
// mode, in which SYSTEM always has full control, the administrators appear as
// "this user" (Wine's user is one) and the protection flag is not kept. The
// file tables below hold what that reading can tell: whether anybody besides
// the system and the administrators may open the file.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "common/settings/Settings.h"
#include "common/time/Clock.h"
#include "platform/file_rights.h"
#include "platform/safe_file.h"
#include "platform/win32/administrators_only.h"
#include "platform/system_error_text.h"
#include "service/logs/LogFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/win32/FileDacl.h"

namespace zsr {
namespace {

using Entries = std::vector<std::string>;

const Entries kAdministratorsOnlyUnderWine = {"SYSTEM allow full control", "this user allow full control"};
const Entries kEveryoneReadsUnderWine = {
    "SYSTEM allow full control", "this user allow full control", "Everyone allow read and execute"};

TEST(SettingsRights, ApplyCreatesTheFileWithAProtectedDaclOfTheSystemAndAdministrators)
{
    const platform::AdministratorsOnlyDescriptor descriptor;
    ASSERT_NE(descriptor.Get(), nullptr) << descriptor.Error();
    const test::DaclInWords dacl = test::DescriptorDacl(descriptor.Get());
    ASSERT_EQ(dacl.error, "");
    EXPECT_TRUE(dacl.isProtected) << "entries of the folder would be inherited";
    EXPECT_EQ(dacl.entries, (Entries {"SYSTEM allow full control", "Administrators allow full control"}));
}

// A file everyone may read, as an earlier version or an editor left it.
void PlantReadableByEveryone(const std::string& path)
{
    test::WriteFileBytes(path, "[ZSR]\r\nPage=1\r\n");
}

struct RightsCase {
    const char* name;
    const char* file;
    std::function<void(const std::string& path)> make;
    Entries expected;
};

void PrintTo(const RightsCase& row, std::ostream* out) { *out << row.name; }

class FileRightsUnderWine : public ::testing::TestWithParam<RightsCase> {};

TEST_P(FileRightsUnderWine, ReadBack)
{
    const RightsCase& row = GetParam();
    test::TempDir folder;
    const std::string path = folder.File(row.file);
    row.make(path);
    const test::DaclInWords dacl = test::FileDacl(path);
    ASSERT_EQ(dacl.error, "");
    EXPECT_EQ(dacl.entries, row.expected);
}

Settings SomeSettings()
{
    Settings settings;
    settings.Upload.ProxyPassword = "secret";
    return settings;
}

INSTANTIATE_TEST_SUITE_P(Files, FileRightsUnderWine,
    ::testing::Values(
        RightsCase {"ApplyMakesANewFile", "Options.ini",
            [](const std::string& path) { WriteSettings(path, SomeSettings(), true); }, kAdministratorsOnlyUnderWine},
        RightsCase {"ApplyOverAFileEveryoneReads", "Options.ini",
            [](const std::string& path) {
                PlantReadableByEveryone(path);
                ASSERT_EQ(test::FileDacl(path).entries, kEveryoneReadsUnderWine) << "the planted file";
                WriteSettings(path, SomeSettings(), true);
            },
            kAdministratorsOnlyUnderWine},
        RightsCase {"TheSetupsHelperOnAKeptFile", "Options.ini",
            [](const std::string& path) {
                PlantReadableByEveryone(path);
                ASSERT_EQ(platform::RestrictToAdministrators(path), std::nullopt);
                EXPECT_EQ(test::ReadFileBytes(path), "[ZSR]\r\nPage=1\r\n") << "the content stays";
            },
            kAdministratorsOnlyUnderWine},
        RightsCase {"TheServicesLog", "Upload.log",
            [](const std::string& path) {
                ManualClock clock;
                LogFile log(clock);
                log.SetFileName(path);
                log.SetAutoSave(true);
                log.AddEntry("Succes", "report.txt");
            },
            kEveryoneReadsUnderWine},
        RightsCase {"TheStateFile", "ZSRService.state",
            [](const std::string& path) {
                ASSERT_EQ(platform::ReplaceWholeFile(path, "running\r\n").status, platform::FileStatus::Ok);
            },
            kEveryoneReadsUnderWine}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsRights, TheSetupsHelperReportsAMissingFile)
{
    test::TempDir folder;
    const auto failure = platform::RestrictToAdministrators(folder.File("Options.ini"));
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, platform::SystemErrorText(ERROR_FILE_NOT_FOUND));
}

}  // namespace
}  // namespace zsr
