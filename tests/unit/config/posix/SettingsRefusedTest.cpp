// A user whom the system refuses the settings file: the window says once that
// the settings need administrator rights, then opens with the settings boxes
// empty (not the defaults, which would pass for what the service runs with),
// both pages, the service's state and the logs, and nothing to apply. A file
// the user may read but not write is no such case: its values show.
// File permissions bind only an ordinary user: as root each test runs again
// as user nobody.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "config/LangStrings.h"
#include "tests/support/posix/Unprivileged.h"
#include "tests/unit/config/RecordingView.h"

namespace zsr::config::test {
namespace {

using zsr::test::WriteFileBytes;

constexpr char kSettings[] = "[ZSR]\r\nPage=1\r\n[Upload]\r\nRoot=/srv/in/\r\nFormat=*.csv\r\nidHeadquarters=17\r\n"
                             "ProxyPort=3128\r\nEnableProxy=1\r\n[Download]\r\ndisable=1\r\nPhp=http://h/d.php\r\n";

constexpr Field kAllFields[] = {Field::EditRootUpload, Field::EditPhpUpload, Field::EditFormat,
    Field::cbUploadEnableProxy, Field::edUploadProxyHost, Field::edUploadProxyPort, Field::edUploadProxyUsername,
    Field::edUploadProxyPassword, Field::EditRootDownload, Field::EditPhpDownload, Field::cbDownloadEnableProxy,
    Field::edDownloadProxyHost, Field::edDownloadProxyPort, Field::edDownloadProxyUsername,
    Field::edDownloadProxyPassword};

// How the system comes to refuse the file; each returns what undoes it, so
// the folder can be removed afterwards.
struct RefusalCase {
    const char* name;
    std::function<std::function<void()>(FormFixture&)> refuse;
};

void PrintTo(const RefusalCase& row, std::ostream* out) { *out << row.name; }

class SettingsRefused : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SettingsRefused, OneBoxThenEmptyBoxesBothPagesAndNothingToApply)
{
    RUN_AS_ORDINARY_USER();
    FormFixture window;
    window.services.managerOpens = false;
    WriteFileBytes(window.File("Upload.log"), "[16.12.2026 10:00:00]Incearca>a.txt\r\n[16.12.2026 10:00:01]Succes>a.txt\r\n");
    const std::function<void()> undo = GetParam().refuse(window);
    RecordingView& view = window.view;

    ASSERT_TRUE(window.form->FormCreate());
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].caption, "ZOFASentrelConfig");
    EXPECT_EQ(view.boxes[0].text, "The settings need administrator rights !");
    EXPECT_EQ(view.boxes[0].icon, BoxIcon::Information);
    EXPECT_TRUE(view.boxes[0].screenCentred) << "it comes before the window shows";
    for (Field field : kAllFields) {
        EXPECT_EQ(view.Text(field), "") << static_cast<int>(field);
        EXPECT_FALSE(view.Checked(field)) << static_cast<int>(field);
    }
    EXPECT_TRUE(view.tabVisible[kPageUpload]);
    EXPECT_TRUE(view.tabVisible[kPageDownload]);
    EXPECT_EQ(view.shownPage, kPageUpload);
    EXPECT_EQ(view.labels[Label::TabUpload], "Upload []");
    EXPECT_EQ(view.logCount[LogSide::Upload], 2u);

    view.Type(Field::EditFormat, "*.txt");
    view.Click(Field::cbUploadEnableProxy);
    EXPECT_FALSE(view.IsEnabled(Action::btnApply));
    EXPECT_FALSE(view.IsEnabled(Action::btnOk));

    ASSERT_TRUE(window.timer.enabled);
    window.form->TimerServiceTimer();
    EXPECT_EQ(view.labels[Label::lblInfo], "The service is not installed");
    EXPECT_TRUE(view.IsEnabled(Action::acInstall));
    EXPECT_EQ(view.boxes.size(), 1u) << "the box comes once, at creation";
    undo();
}

INSTANTIATE_TEST_SUITE_P(Forms, SettingsRefused,
    ::testing::Values(
        RefusalCase {"TheFileRefusesReading",
            [](FormFixture& window) -> std::function<void()> {
                const std::string path = window.File("Options.ini");
                WriteFileBytes(path, kSettings);
                ::chmod(path.c_str(), 0200);
                return [] {};
            }},
        // The installed layout on Linux: a link into a settings folder that
        // admits only root and its group.
        RefusalCase {"TheSettingsFolderRefusesEntry",
            [](FormFixture& window) -> std::function<void()> {
                const std::string folder = window.File("settings");
                std::filesystem::create_directory(folder);
                WriteFileBytes(folder + "/Options.ini", kSettings);
                std::filesystem::create_symlink(folder + "/Options.ini", window.File("Options.ini"));
                ::chmod(folder.c_str(), 0);
                return [folder] { ::chmod(folder.c_str(), 0700); };
            }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsReadOnly, AFileThatCanBeReadButNotWrittenShowsItsValuesWithoutABox)
{
    RUN_AS_ORDINARY_USER();
    FormFixture window;
    const std::string path = window.File("Options.ini");
    WriteFileBytes(path, kSettings);
    ::chmod(path.c_str(), 0444);
    ASSERT_TRUE(window.form->FormCreate());
    EXPECT_TRUE(window.view.boxes.empty());
    EXPECT_EQ(window.view.Text(Field::EditFormat), "*.csv");
    EXPECT_EQ(window.view.labels[Label::TabUpload], "Upload [17]");
    window.view.Type(Field::EditFormat, "*.txt");
    EXPECT_TRUE(window.view.IsEnabled(Action::btnApply));
}

}  // namespace
}  // namespace zsr::config::test
