// Window creation from the settings file: the version labels, the pages and
// their tabs, the values in the boxes, the page caption, the end of the
// program when both directions are off, and Apply and OK disabled after it.
#include <gtest/gtest.h>

#include <optional>

#include "common/ProgramFolder.h"
#include "tests/unit/config/RecordingView.h"

namespace zsr::config::test {
namespace {

using zsr::test::WriteFileBytes;

// Runs FormCreate against settings files of different content and compares what the recording view
// was told with what each file should lead to. A table covers the choice of pages, tabs and
// caption, and separate tests cover the values in the boxes and the labels. Each test builds its
// own FormFixture and writes Options.ini before FormCreate. No timer tick happens here, so the
// service's state is still unknown in all of these tests.
struct CreationCase {
    const char* name;
    std::optional<std::string> settingsFile;
    bool created;
    bool uploadTab;
    bool downloadTab;
    int shownPage;
    const char* uploadCaption;
};

class Creation : public ::testing::TestWithParam<CreationCase> {};

TEST_P(Creation, PagesTabsAndCaption)
{
    const CreationCase& row = GetParam();
    FormFixture window;
    // std::nullopt means that no file is written at all, which is a different case from an empty
    // file.
    if (row.settingsFile)
        WriteFileBytes(window.File("Options.ini"), *row.settingsFile);
    // FormCreate returns false when the program is to end; an unexpected answer stops the row
    // here, as the checks below would mean nothing.
    ASSERT_EQ(window.form->FormCreate(), row.created);
    EXPECT_FALSE(window.view.boxes.size()) << "creation never shows a box";
    // Looking up a page that was never set gives false, so a tab counts as hidden both when
    // creation hid it and when it never mentioned it.
    EXPECT_EQ(window.view.tabVisible[kPageUpload], row.uploadTab);
    EXPECT_EQ(window.view.tabVisible[kPageDownload], row.downloadTab);
    // With both directions off there is no window to look at: the row's page and caption are
    // fillers and are not compared.
    if (!row.created)
        return;
    EXPECT_EQ(window.view.shownPage, row.shownPage);
    EXPECT_EQ(window.view.labels[Label::TabUpload], row.uploadCaption);
    EXPECT_FALSE(window.view.IsEnabled(Action::btnApply));
    EXPECT_FALSE(window.view.IsEnabled(Action::btnOk));
}

// The stored page decides only while its side is on: Page=1 with download off shows upload, and
// Page=0 with upload off shows download. A number that names no page is not corrected: Page=5
// shows none, even when just one side is left. The caption carries idHeadquarters, 0 when the key
// is absent and 17 in the second row, but its brackets stay empty when upload is off, whatever the
// file says.
INSTANTIATE_TEST_SUITE_P(Rows, Creation,
    ::testing::Values(
        CreationCase {"NoSettingsFile", std::nullopt, true, true, true, kPageUpload, "Upload [0]"},
        CreationCase {"PageDownload", "[ZSR]\r\nPage=1\r\n[Upload]\r\nidHeadquarters=17\r\n", true, true, true,
            kPageDownload, "Upload [17]"},
        CreationCase {"PageFiveShowsNoPage", "[ZSR]\r\nPage=5\r\n", true, true, true, kNoPage, "Upload [0]"},
        CreationCase {"PageMinusOneShowsNoPage", "[ZSR]\r\nPage=-1\r\n", true, true, true, kNoPage, "Upload [0]"},
        CreationCase {"UploadOffShowsDownloadEvenWithPageZero",
            "[ZSR]\r\nPage=0\r\n[Upload]\r\ndisable=1\r\nidHeadquarters=17\r\n", true, false, true, kPageDownload,
            "Upload []"},
        CreationCase {"DownloadOffShowsUpload", "[ZSR]\r\nPage=1\r\n[Download]\r\ndisable=1\r\n", true, true, false,
            kPageUpload, "Upload [0]"},
        CreationCase {"UploadOffWithPageFiveShowsNoPage", "[ZSR]\r\nPage=5\r\n[Upload]\r\ndisable=1\r\n", true, false,
            true, kNoPage, "Upload []"},
        CreationCase {"BothOffEndsTheProgram", "[Upload]\r\ndisable=1\r\n[Download]\r\ndisable=1\r\n", false, false,
            false, kNoPage, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CreationValues, NoSettingsFileGivesTheDefaultsInTheBoxes)
{
    FormFixture window;
    ASSERT_TRUE(window.form->FormCreate());
    RecordingView& view = window.view;
    EXPECT_EQ(view.Text(Field::EditFormat), "*.txt");
    EXPECT_EQ(view.Text(Field::edUploadProxyPort), "0");
    EXPECT_EQ(view.Text(Field::edDownloadProxyPort), "0");
    EXPECT_FALSE(view.Checked(Field::cbUploadEnableProxy));
    EXPECT_FALSE(view.Checked(Field::cbDownloadEnableProxy));
}

TEST(CreationValues, EveryKeyGoesIntoItsBox)
{
    FormFixture window;
    // The passwords stand here in plain text and must reach their boxes as they are, so a file
    // with unprotected passwords can still be read. The port -8080 shows that a negative number is
    // passed on unchanged.
    WriteFileBytes(window.File("Options.ini"),
        "[Upload]\r\nRoot=C:\\in\\\r\nPhp=http://h/u.php\r\nFormat=*.csv\r\nEnableProxy=1\r\nProxyServer=up.lan\r\n"
        "ProxyPort=3128\r\nProxyUsername=ann\r\nProxyPassword=plain\r\n"
        "[Download]\r\nRoot=C:\\out\\\r\nPhp=http://h/d.php\r\nEnableProxy=1\r\nProxyServer=down.lan\r\n"
        "ProxyPort=-8080\r\nProxyUsername=bob\r\nProxyPassword=other\r\n");
    ASSERT_TRUE(window.form->FormCreate());
    const std::map<Field, std::string> expected = {
        {Field::EditRootUpload, "C:\\in\\"}, {Field::EditPhpUpload, "http://h/u.php"}, {Field::EditFormat, "*.csv"},
        {Field::edUploadProxyHost, "up.lan"}, {Field::edUploadProxyPort, "3128"},
        {Field::edUploadProxyUsername, "ann"}, {Field::edUploadProxyPassword, "plain"},
        {Field::EditRootDownload, "C:\\out\\"}, {Field::EditPhpDownload, "http://h/d.php"},
        {Field::edDownloadProxyHost, "down.lan"}, {Field::edDownloadProxyPort, "-8080"},
        {Field::edDownloadProxyUsername, "bob"}, {Field::edDownloadProxyPassword, "other"}};
    // Compares the complete map, so a value in the wrong box fails, and so does a text set in a
    // box that is not expected.
    EXPECT_EQ(window.view.texts, expected);
    EXPECT_TRUE(window.view.Checked(Field::cbUploadEnableProxy));
    EXPECT_TRUE(window.view.Checked(Field::cbDownloadEnableProxy));
}

TEST(CreationValues, VersionLabelsServicePathAndServiceState)
{
    // The empty version stands for a program that records none: the labels keep the "v" and the
    // blank after it, giving "v ".
    for (const std::string version : {"1.2.1", ""}) {
        FormFixture window(version);
        ASSERT_TRUE(window.form->FormCreate());
        EXPECT_EQ(window.view.labels[Label::lblVersion1], "v" + version + " ");
        EXPECT_EQ(window.view.labels[Label::lblVersion2], "v" + version + " ");
        // The service program is looked for in the folder handed to the window, under the
        // platform's name for a program file.
        EXPECT_EQ(window.form->ServiceProgramPath(), window.File(ProgramFileName(kServiceProgram)));
        EXPECT_EQ(window.view.labels[Label::lblInfo], "");
        // An action that was never set also reads as disabled, so this holds whether creation
        // disables the four or leaves them alone.
        for (Action action : {Action::acStart, Action::acStop, Action::acInstall, Action::acUninstall})
            EXPECT_FALSE(window.view.IsEnabled(action));
        // Creation only switches the timer on. The manual timer never ticks by itself, so the call
        // list stays empty until a test calls the tick handler.
        EXPECT_TRUE(window.timer.enabled) << "the poll runs from creation";
        EXPECT_TRUE(window.services.calls.empty()) << "the first tick comes one interval later";
    }
}

}  // namespace
}  // namespace zsr::config::test
