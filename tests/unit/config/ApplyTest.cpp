// Change tracking and Apply: which controls enable "&Apply" and "&Ok", the
// settings file that Apply writes (read back byte for byte, the protected
// passwords after unprotecting), OK, Cancel and Exit, and a file that cannot
// be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "tests/support/ChangeTrackingTable.h"
#include "tests/support/PasswordsOpened.h"
#include "tests/unit/config/RecordingView.h"

namespace zsr::config::test {
namespace {

using zsr::test::PasswordsProtected;
using zsr::test::ReadFileBytes;
using zsr::test::WithPasswordsOpened;
using zsr::test::WriteFileBytes;

// Drives the window's presenter without a real window: a test prepares Options.ini in the
// fixture's folder, calls FormCreate, changes boxes through the recording view, calls a button's
// handler and reads the file back. A prepared file must be in place before FormCreate, because the
// boxes are filled from it there. Changes reach the presenter through the view's OnChange calls,
// which decide whether Apply and OK are enabled. The handlers are called directly, so they run
// even while their button is disabled.
class ChangeTracking : public ::testing::TestWithParam<zsr::test::TrackingCase> {};

TEST_P(ChangeTracking, EnablesApplyAndOkOnlyForTrackedControls)
{
    FormFixture window;
    // Creation leaves Apply and OK disabled, so a button found enabled below was enabled by the
    // one change this row makes.
    ASSERT_TRUE(window.form->FormCreate());
    const zsr::test::TrackingCase& row = GetParam();
    // The table names both kinds of control: a check box is toggled, a text box gets a text, and
    // either way the view raises OnChange for the field.
    if (row.checkBox)
        window.view.Click(row.field);
    else
        window.view.Type(row.field, "x");
    EXPECT_EQ(window.view.IsEnabled(Action::btnApply), row.tracked);
    EXPECT_EQ(window.view.IsEnabled(Action::btnOk), row.tracked);
}

INSTANTIATE_TEST_SUITE_P(Controls, ChangeTracking, ::testing::ValuesIn(zsr::test::TrackingCases()), zsr::test::TrackingCaseName);

// Tracking notes that a change happened and does not compare with the stored value: "*.txt" is the
// default, and going to "*.csv" and back to it still counts as changed.
TEST(ChangeTracking, TypingTheOldTextBackLeavesApplyEnabled)
{
    FormFixture window;
    ASSERT_TRUE(window.form->FormCreate());
    window.view.Type(Field::EditFormat, "*.csv");
    window.view.Type(Field::EditFormat, "*.txt");
    EXPECT_TRUE(window.view.IsEnabled(Action::btnApply));
}

TEST(Apply, WritesEveryValueAsTypedInItsOrder)
{
    FormFixture window;
    ASSERT_TRUE(window.form->FormCreate());
    RecordingView& view = window.view;
    // The blanks at both ends are part of the value and must come back from the file untrimmed.
    view.Type(Field::EditRootUpload, " C:\\in\\ ");
    view.Type(Field::EditPhpUpload, "http://h/u.php ");
    view.Type(Field::EditFormat, "*.csv");
    view.Click(Field::cbUploadEnableProxy);
    view.Type(Field::edUploadProxyHost, "up.lan");
    view.Type(Field::edUploadProxyPort, "3128");
    view.Type(Field::edUploadProxyUsername, "ann");
    view.Type(Field::edUploadProxyPassword, "secret one");
    view.Type(Field::EditRootDownload, "C:\\out\\");
    view.Type(Field::EditPhpDownload, "http://h/d.php");
    view.Type(Field::edDownloadProxyHost, "down.lan");
    // A port that is not wholly a number is written as 0, so "80x" becomes ProxyPort=0 below,
    // while "3128" is kept.
    view.Type(Field::edDownloadProxyPort, "80x");
    view.Type(Field::edDownloadProxyPassword, "two");
    // Stands for the user turning to the download page; Apply asks the view for the shown page and
    // writes it as Page=1.
    view.shownPage = kPageDownload;
    window.form->btnApplyClick();

    EXPECT_FALSE(view.IsEnabled(Action::btnApply));
    EXPECT_FALSE(view.IsEnabled(Action::btnOk));
    EXPECT_TRUE(view.boxes.empty());
    EXPECT_FALSE(view.closed);
    // Looks at the raw bytes first, because the comparison after it opens the passwords and could
    // not tell a protected one from a plain one.
    EXPECT_TRUE(PasswordsProtected(ReadFileBytes(window.File("Options.ini"))));
    // The opened passwords stand between angle brackets, so an empty one shows as <>. The whole
    // file is compared, which fixes the order of sections and keys as well as the values.
    EXPECT_EQ(WithPasswordsOpened(ReadFileBytes(window.File("Options.ini"))),
        "[ZSR]\r\nPage=1\r\n"
        "[Upload]\r\nRoot= C:\\in\\ \r\nPhp=http://h/u.php \r\nFormat=*.csv\r\nidHeadquarters=0\r\n"
        "EnableProxy=1\r\nProxyServer=up.lan\r\nProxyPort=3128\r\nProxyUsername=ann\r\nProxyPassword=<secret one>\r\n"
        "[Download]\r\nRoot=C:\\out\\\r\nPhp=http://h/d.php\r\n"
        "EnableProxy=0\r\nProxyServer=down.lan\r\nProxyPort=0\r\nProxyUsername=\r\nProxyPassword=<two>\r\n");
}

// One run of creation and Apply with no change in between: `before` is the settings file found at
// creation, `after` the complete file expected afterwards, with its passwords opened.
struct PageCase {
    const char* name;
    const char* before;
    const char* after;
};

class ApplyPage : public ::testing::TestWithParam<PageCase> {};

// Apply writes the page shown, -1 for none; with the upload side off it
// leaves idHeadquarters alone; "disable" is never written.
TEST_P(ApplyPage, PageAndHeadquarters)
{
    FormFixture window;
    WriteFileBytes(window.File("Options.ini"), GetParam().before);
    ASSERT_TRUE(window.form->FormCreate());
    window.form->btnApplyClick();
    EXPECT_EQ(WithPasswordsOpened(ReadFileBytes(window.File("Options.ini"))), GetParam().after);
}

// Page=5 names no page, so none is shown and -1 is written. In the second row the upload side is
// off, so the download page is shown in spite of Page=0 and Page=1 is written. Keys already in the
// file keep their place: disable and idHeadquarters=17 stay first in [Upload], and the keys that
// were absent follow them.
INSTANTIATE_TEST_SUITE_P(Rows, ApplyPage,
    ::testing::Values(
        PageCase {"PageFiveWritesMinusOne", "[ZSR]\r\nPage=5\r\n",
            "[ZSR]\r\nPage=-1\r\n[Upload]\r\nRoot=\r\nPhp=\r\nFormat=*.txt\r\nidHeadquarters=0\r\nEnableProxy=0\r\n"
            "ProxyServer=\r\nProxyPort=0\r\nProxyUsername=\r\nProxyPassword=<>\r\n[Download]\r\nRoot=\r\nPhp=\r\n"
            "EnableProxy=0\r\nProxyServer=\r\nProxyPort=0\r\nProxyUsername=\r\nProxyPassword=<>\r\n"},
        PageCase {"UploadOffWritesPageOneAndKeepsTheIdentifier",
            "[ZSR]\r\nPage=0\r\n[Upload]\r\ndisable=1\r\nidHeadquarters=17\r\n",
            "[ZSR]\r\nPage=1\r\n[Upload]\r\ndisable=1\r\nidHeadquarters=17\r\nRoot=\r\nPhp=\r\nFormat=*.txt\r\n"
            "EnableProxy=0\r\nProxyServer=\r\nProxyPort=0\r\nProxyUsername=\r\nProxyPassword=<>\r\n[Download]\r\n"
            "Root=\r\nPhp=\r\nEnableProxy=0\r\nProxyServer=\r\nProxyPort=0\r\nProxyUsername=\r\nProxyPassword=<>\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The download proxy controls do not enable Apply, but Apply writes all boxes and not just the
// tracked ones. The host and the check mark therefore wait until a tracked box, here the download
// root, enables the button.
TEST(Apply, UntrackedDownloadProxyChangesAreWrittenByTheNextApply)
{
    FormFixture window;
    ASSERT_TRUE(window.form->FormCreate());
    window.view.Type(Field::edDownloadProxyHost, "down.lan");
    window.view.Click(Field::cbDownloadEnableProxy);
    EXPECT_FALSE(window.view.IsEnabled(Action::btnApply));
    window.view.Type(Field::EditRootDownload, "D:\\");
    window.form->btnApplyClick();
    const std::string file = ReadFileBytes(window.File("Options.ini"));
    EXPECT_NE(file.find("[Download]\r\nRoot=D:\\\r\nPhp=\r\nEnableProxy=1\r\nProxyServer=down.lan\r\n"),
        std::string::npos)
        << file;
}

TEST(Apply, OkAppliesThenClosesAndCancelAndExitOnlyClose)
{
    FormFixture ok;
    ASSERT_TRUE(ok.form->FormCreate());
    // Nothing was changed and no file existed, yet OK writes one: the handler does not ask whether
    // there is anything to apply.
    ok.form->btnOkClick();
    EXPECT_TRUE(std::filesystem::exists(ok.File("Options.ini")));
    EXPECT_TRUE(ok.view.closed);

    // Both handlers face the same checks through a pointer to member. Each pass needs a window of
    // its own, since the closed flag and the folder keep what an earlier pass left.
    for (void (TMainForm::*handler)() : {&TMainForm::btnCloseClick, &TMainForm::ExitMenuClick}) {
        FormFixture window;
        ASSERT_TRUE(window.form->FormCreate());
        // Leaves a change pending, so that a missing file shows it was dropped and not just that
        // there was nothing to write.
        window.view.Type(Field::EditFormat, "*.csv");
        (window.form.get()->*handler)();
        EXPECT_TRUE(window.view.closed);
        EXPECT_FALSE(std::filesystem::exists(window.File("Options.ini")));
    }
}

// Past the bound the file is not read: the window shows the defaults, and
// Apply puts a regular file of the shown values in its place.
TEST(Apply, AnOversizedSettingsFileShowsTheDefaultsAndApplyReplacesIt)
{
    FormFixture window;
    // The first lines are valid settings, followed by 2 MiB of filler. Had the file been read, the
    // format box would show "*.csv" and not the default.
    WriteFileBytes(window.File("Options.ini"), "[Upload]\r\nFormat=*.csv\r\n" + std::string(2 * 1024 * 1024, ';'));
    ASSERT_TRUE(window.form->FormCreate());
    EXPECT_EQ(window.view.Text(Field::EditFormat), "*.txt");
    window.view.Type(Field::EditRootUpload, "in");
    window.form->btnApplyClick();
    EXPECT_TRUE(window.view.boxes.empty());
    const std::string bytes = ReadFileBytes(window.File("Options.ini"));
    // A size under 1024 bytes shows that the filler is gone, so the old content was replaced and
    // not edited in place.
    EXPECT_LT(bytes.size(), 1024u);
    EXPECT_NE(bytes.find("[Upload]\r\nRoot=in\r\nPhp=\r\nFormat=*.txt\r\n"), std::string::npos) << bytes;
}

TEST(Apply, AFileThatCannotBeWrittenShowsTheErrorBoxAndOkKeepsTheWindow)
{
    FormFixture window;
    // A directory under the file's name makes the write fail whatever rights the test runs with.
    // Creation still succeeds and shows no box, so the one box counted below comes from OK.
    std::filesystem::create_directory(window.File("Options.ini"));
    ASSERT_TRUE(window.form->FormCreate());
    window.view.Type(Field::EditFormat, "*.csv");
    window.form->btnOkClick();
    ASSERT_EQ(window.view.boxes.size(), 1u);
    const MessageBoxRequest& box = window.view.boxes[0];
    EXPECT_EQ(box.caption, "ZOFASentrelConfig");
    EXPECT_EQ(box.text, "Unable to write to " + window.File("Options.ini") + ".");
    EXPECT_EQ(box.icon, BoxIcon::Error);
    EXPECT_FALSE(window.view.closed);
    // Apply and OK are disabled after a failed write just as after a successful one; what tells
    // the two apart is the box and the window staying open.
    EXPECT_FALSE(window.view.IsEnabled(Action::btnApply));
    EXPECT_FALSE(window.view.IsEnabled(Action::btnOk));
}

}  // namespace
}  // namespace zsr::config::test
