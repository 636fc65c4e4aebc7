// The Qt configuration window driven through its real controls: created from
// an Options.ini, the top page each Page value and switch shows and Apply
// writes back, the change-tracking table typed and clicked, Apply writing
// the exact file (protected passwords compared after unprotecting), a file
// that cannot be written or may not be read, the link test against php -S and
// a closed port with the box's text read back, the number and folder boxes,
// Esc, a large log.
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include <QAction>
#include <QClipboard>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "common/settings/ProtectedText.h"
#include "common/settings/Settings.h"
#include "config/qt/MainWindow.h"
#include "tests/qt/ConfigWindowDriver.h"
#include "tests/qt/QtTestSupport.h"
#include "tests/support/ChangeTrackingTable.h"
#include "tests/support/NoServices.h"
#include "tests/support/PasswordsOpened.h"
#include "tests/support/TempDir.h"
#include "tests/support/posix/PhpServer.h"
#include "tests/support/posix/Unprivileged.h"

namespace zsr::config::qt::test {
namespace {

using zsr::test::BoxOpenedBy;
using zsr::test::TempDir;
using zsr::test::WriteFileBytes;

// What a test needs around one MainWindow. The window is declared last and so destroyed first,
// while the folder, services and runs it was created with still exist.
struct Window {
    TempDir folder;
    zsr::test::NoServices services;
    zsr::test::NoRuns runs;
    std::unique_ptr<MainWindow> window;

    // Qt needs its application object before the first widget, so that comes first. With empty
    // options no Options.ini is written at all, and some tests rely on this to show that the
    // window has not created one.
    explicit Window(const std::string& options = {})
    {
        zsr::test::TestApplication();
        if (!options.empty())
            WriteFileBytes(folder.File("Options.ini"), options);
    }
    // Expects settings that leave at least one direction on. With both off Create gives no window,
    // so the test of that case calls Create itself.
    MainWindow& Open()
    {
        window = MainWindow::Create({folder.Folder(), "1.2.1", services, runs});
        EXPECT_TRUE(window);
        window->show();
        return *window;
    }
    std::string File(const std::string& name) const { return folder.File(name); }
};

// Types into a box as a user does: select all, then the keys.
void TypeInto(QLineEdit* edit, const QString& text)
{
    // Ctrl+A selects the old text and the first key replaces it. Typing nothing would leave the
    // old text in place, hence the Backspace for an empty one. Real key events pass through the
    // box's own checks, so "8x0" in a number box ends as "80"; setText would go round them.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

TEST(ConfigWindow, CreationFromOptionsIni)
{
    // The file holds the password in its protected form, and the box must show it opened again as
    // "pa$$".
    const std::string password = *ProtectPasswordText("pa$$");
    Window fixture("[ZSR]\r\nPage=1\r\n[Upload]\r\nRoot=/srv/in/\r\nPhp=http://h/u.php\r\nFormat=*.csv\r\n"
                   "idHeadquarters=17\r\nEnableProxy=1\r\nProxyServer=up.lan\r\nProxyPort=3128\r\nProxyUsername=ann\r\n"
                   "ProxyPassword=" + password + "\r\n[Download]\r\nRoot=/srv/out/\r\nPhp=http://h/d.php\r\n");
    // Three lines with three endings, CR LF, CR alone and LF alone. Each ends a line, and the last
    // one does not add an empty row, so the list has three.
    WriteFileBytes(fixture.File("Upload.log"), "[1]Incearca>a.txt\r\n[2]Succes>a.txt\rPHP Output\n");
    MainWindow& window = fixture.Open();

    EXPECT_EQ(window.windowTitle(), "ZOFA - Sentrel - by Kelbrook");
    EXPECT_EQ(window.centralWidget()->size(), QSize(454, 273));
    EXPECT_EQ(Box(window, Field::EditRootUpload)->text(), "/srv/in/");
    EXPECT_EQ(Box(window, Field::EditFormat)->text(), "*.csv");
    EXPECT_TRUE(CheckBox(window, Field::cbUploadEnableProxy)->isChecked());
    EXPECT_EQ(Box(window, Field::edUploadProxyPort)->text(), "3128");
    EXPECT_EQ(Box(window, Field::edUploadProxyPassword)->text(), "pa$$");
    EXPECT_EQ(Box(window, Field::edUploadProxyPassword)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Box(window, Field::EditPhpDownload)->text(), "http://h/d.php");
    EXPECT_FALSE(CheckBox(window, Field::cbDownloadEnableProxy)->isChecked());
    // The number in the tab's caption is idHeadquarters from the [Upload] section.
    EXPECT_EQ(Find<QTabBar>(window, "PageControl")->tabText(0), "Upload [17]");
    EXPECT_EQ(window.ShownPage(), 1);
    EXPECT_EQ(Find<QTabBar>(window, "PageControl")->currentIndex(), 1);
    EXPECT_EQ(LabelOf(window, Label::lblVersion1)->text(), "v1.2.1 ");
    // Filling the boxes from the file must not count as a change by the user.
    EXPECT_FALSE(Button(window, Action::btnApply)->isEnabled());
    EXPECT_FALSE(Button(window, Action::btnOk)->isEnabled());
    for (Action action : {Action::acStart, Action::acStop, Action::acInstall, Action::acUninstall})
        EXPECT_FALSE(MenuItem(window, action)->isEnabled());

    QAbstractItemModel* upload = Find<QListView>(window, "LogList")->model();
    ASSERT_EQ(upload->rowCount(), 3);
    EXPECT_EQ(upload->index(1, 0).data().toString(), "[2]Succes>a.txt");
    EXPECT_EQ(upload->index(2, 0).data().toString(), "PHP Output");
    // No Download.log was written: a missing log gives an empty list, not an error.
    EXPECT_EQ(Find<QListView>(window, "LogListDownload")->model()->rowCount(), 0);
}

TEST(ConfigWindow, BothDirectionsOffMakesNoWindow)
{
    Window fixture("[Upload]\r\ndisable=1\r\n[Download]\r\ndisable=1\r\n");
    EXPECT_FALSE(MainWindow::Create({fixture.folder.Folder(), "1.2.1", fixture.services, fixture.runs}));
}

// One Options.ini with the tabs it leaves visible. shownPage is used twice, as the page to be seen
// and as the Page value that Apply must write.
struct PageRow {
    const char* name;
    const char* options;
    bool uploadTab, downloadTab;
    int shownPage;  // kNoPage when neither page shows
};

class ConfigWindowPages : public ::testing::TestWithParam<PageRow> {};

// What shows is what Apply writes as "Page". Hiding a tab must not count as
// the user's choice of the other page.
TEST_P(ConfigWindowPages, ShowThePageOfTheSettingsAndApplyWritesIt)
{
    const PageRow& row = GetParam();
    Window fixture(row.options);
    MainWindow& window = fixture.Open();
    auto* tabs = Find<QTabBar>(window, "PageControl");
    EXPECT_EQ(tabs->isTabVisible(kPageUpload), row.uploadTab);
    EXPECT_EQ(tabs->isTabVisible(kPageDownload), row.downloadTab);
    EXPECT_EQ(Find<QWidget>(window, "TabUpload")->isVisible(), row.shownPage == kPageUpload);
    EXPECT_EQ(Find<QWidget>(window, "TabDownload")->isVisible(), row.shownPage == kPageDownload);
    EXPECT_EQ(window.ShownPage(), row.shownPage);

    // Apply is enabled only after a change, so one letter is typed into a tracked box. QTest sends
    // the key straight to the widget, which works even in the rows where the Download page is
    // hidden.
    QTest::keyClicks(Box(window, Field::EditPhpDownload), "x");
    QTest::mouseClick(Button(window, Action::btnApply), Qt::LeftButton);
    // With Page=5 this expects kNoPage in the file: Apply must not put a real page there that the
    // user never chose.
    EXPECT_EQ(ReadSettings(fixture.File("Options.ini")).Page, row.shownPage);
}

// A page that is switched off gives way to the other one, but a number that belongs to no page
// shows none, even when a single tab is left. PageFiveShowsNoPage and
// UploadOffWithPageFiveShowsNoPage hold the two sides of that.
INSTANTIATE_TEST_SUITE_P(Rows, ConfigWindowPages,
    ::testing::Values(PageRow {"PageOneShowsDownload", "[ZSR]\r\nPage=1\r\n", true, true, kPageDownload},
        PageRow {"PageFiveShowsNoPage", "[ZSR]\r\nPage=5\r\n", true, true, kNoPage},
        PageRow {"UploadOffWithPageZeroShowsDownload", "[ZSR]\r\nPage=0\r\n[Upload]\r\ndisable=1\r\n", false,
            true, kPageDownload},
        PageRow {"UploadOffWithPageFiveShowsNoPage", "[ZSR]\r\nPage=5\r\n[Upload]\r\ndisable=1\r\n", false,
            true, kNoPage},
        PageRow {"DownloadOffWithPageOneShowsUpload", "[ZSR]\r\nPage=1\r\n[Download]\r\ndisable=1\r\n", true,
            false, kPageUpload}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigWindow, AClickOnATabAfterNoPageShowsItsPageForApply)
{
    // Download is the only visible tab and no page shows. The click has no other tab to switch
    // away from, and must still bring up the page and make it the one Apply writes.
    Window fixture("[ZSR]\r\nPage=5\r\n[Upload]\r\ndisable=1\r\n");
    MainWindow& window = fixture.Open();
    auto* tabs = Find<QTabBar>(window, "PageControl");
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(kPageDownload).center());
    EXPECT_TRUE(Find<QWidget>(window, "TabDownload")->isVisible());
    QTest::keyClicks(Box(window, Field::EditPhpDownload), "x");
    QTest::mouseClick(Button(window, Action::btnApply), Qt::LeftButton);
    EXPECT_EQ(ReadSettings(fixture.File("Options.ini")).Page, kPageDownload);
}

// The table of controls comes from the shared test support and says for each whether a change to
// it should enable the two buttons.
class ConfigWindowTracking : public ::testing::TestWithParam<zsr::test::TrackingCase> {};

TEST_P(ConfigWindowTracking, TypingOrClickingEnablesApplyAndOkOnlyForTrackedControls)
{
    Window fixture;
    MainWindow& window = fixture.Open();
    const zsr::test::TrackingCase& row = GetParam();
    if (row.checkBox) {
        QCheckBox* check = CheckBox(window, row.field);
        // Clicks near the left edge, where the box itself is drawn.
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
        // Without this a click that missed would let the untracked rows pass, because nothing had
        // changed.
        ASSERT_TRUE(check->isChecked());
    } else {
        // A digit is accepted by the number boxes and the text boxes alike, so one key serves for
        // both kinds.
        QTest::keyClicks(Box(window, row.field), "7");
    }
    EXPECT_EQ(Button(window, Action::btnApply)->isEnabled(), row.tracked);
    EXPECT_EQ(Button(window, Action::btnOk)->isEnabled(), row.tracked);
}

INSTANTIATE_TEST_SUITE_P(Controls, ConfigWindowTracking, ::testing::ValuesIn(zsr::test::TrackingCases()),
    zsr::test::TrackingCaseName);

TEST(ConfigWindow, ApplyWritesTheExactFile)
{
    // Page begins at 0 so that the 1 written later can only come from the click on the tab.
    // idHeadquarters has no box that is typed into here and must come through Apply unchanged.
    Window fixture("[ZSR]\r\nPage=0\r\n[Upload]\r\nidHeadquarters=9\r\n");
    MainWindow& window = fixture.Open();
    // The spaces at both ends are part of the test: they are written as typed, and no closing
    // slash is added.
    TypeInto(Box(window, Field::EditRootUpload), " /srv/in ");
    TypeInto(Box(window, Field::EditPhpUpload), "http://127.0.0.1/u.php");
    TypeInto(Box(window, Field::edUploadProxyHost), "proxy.lan");
    TypeInto(Box(window, Field::edUploadProxyPort), "8x0");  // the x is refused
    TypeInto(Box(window, Field::edUploadProxyPassword), "s3cret");
    QTest::mouseClick(CheckBox(window, Field::cbUploadEnableProxy), Qt::LeftButton, {}, QPoint(6, 8));
    TypeInto(Box(window, Field::EditRootDownload), "/srv/out/");
    // A minus sign is accepted by the number box, and -12 is written as it stands.
    TypeInto(Box(window, Field::edDownloadProxyPort), "-12");
    TypeInto(Box(window, Field::edDownloadProxyPassword), "two");
    auto* tabs = Find<QTabBar>(window, "PageControl");
    // Moves to the Download page, which Apply records as Page=1.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QTest::mouseClick(Button(window, Action::btnApply), Qt::LeftButton);

    // A successful Apply leaves nothing to apply, so the button goes off again.
    EXPECT_FALSE(Button(window, Action::btnApply)->isEnabled());
    // The passwords are compared opened, shown as <s3cret> and <two>, because the file holds them
    // protected. Boxes never touched are written too: empty keys, and Format with *.txt, which no
    // line of the file gave.
    EXPECT_EQ(zsr::test::WithPasswordsOpened(zsr::test::ReadFileBytes(fixture.File("Options.ini"))),
        "[ZSR]\r\nPage=1\r\n"
        "[Upload]\r\nidHeadquarters=9\r\nRoot= /srv/in \r\nPhp=http://127.0.0.1/u.php\r\nFormat=*.txt\r\n"
        "EnableProxy=1\r\nProxyServer=proxy.lan\r\nProxyPort=80\r\nProxyUsername=\r\nProxyPassword=<s3cret>\r\n"
        "[Download]\r\nRoot=/srv/out/\r\nPhp=\r\nEnableProxy=0\r\nProxyServer=\r\nProxyPort=-12\r\n"
        "ProxyUsername=\r\nProxyPassword=<two>\r\n");
}

// A user outside the settings group: the folder behind the programs' link
// refuses them. One box, then the logs with the settings boxes empty and
// nothing to apply. Permissions bind only an ordinary user: as root the test
// runs again as user nobody.
TEST(ConfigWindow, ASettingsFileTheUserMayNotReadGivesOneBoxAndEmptyBoxes)
{
    // Must come before the folders are made, so that they belong to the user the test goes on
    // with.
    RUN_AS_ORDINARY_USER();
    Window fixture;
    const std::string settings = fixture.File("settings");
    std::filesystem::create_directory(settings);
    WriteFileBytes(settings + "/Options.ini", "[Upload]\r\nFormat=*.csv\r\nProxyPort=3128\r\n");
    // Options.ini itself is a link that can be seen, but its target lies in a folder whose
    // permissions are taken away on the next line. Reading the settings then fails for want of
    // permission, which is a different case from a file that does not exist.
    std::filesystem::create_symlink(settings + "/Options.ini", fixture.File("Options.ini"));
    ::chmod(settings.c_str(), 0);
    WriteFileBytes(fixture.File("Upload.log"), "[1]Incearca>a.txt\r\n[2]Succes>a.txt\r\n");

    // The window is created while the box is being awaited, so the lambda hands it out through
    // this pointer. The folder's permissions are given back before the first ASSERT, so that even
    // a failed test leaves a folder that can be removed.
    MainWindow* opened = nullptr;
    const auto box = BoxOpenedBy([&] { opened = &fixture.Open(); });
    ::chmod(settings.c_str(), 0700);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->caption, "ZOFASentrelConfig");
    EXPECT_EQ(box->text, "The settings need administrator rights !");
    EXPECT_EQ(box->icon, QMessageBox::Information);
    EXPECT_FALSE(box->hasParent) << "it comes before the window";
    MainWindow& window = *opened;
    // Empty, and neither the file's *.csv nor the *.txt that a missing file would give: values
    // that were not read are not replaced by defaults.
    EXPECT_EQ(Box(window, Field::EditFormat)->text(), "");
    EXPECT_EQ(Box(window, Field::edUploadProxyPort)->text(), "");
    EXPECT_FALSE(CheckBox(window, Field::cbUploadEnableProxy)->isChecked());
    EXPECT_EQ(Find<QTabBar>(window, "PageControl")->tabText(0), "Upload []");
    EXPECT_EQ(Find<QListView>(window, "LogList")->model()->rowCount(), 2);
    // Even a change in a tracked box keeps both buttons off. Settings that could not be read must
    // not be overwritten with the empty boxes.
    QTest::keyClicks(Box(window, Field::EditFormat), "*.txt");
    EXPECT_FALSE(Button(window, Action::btnApply)->isEnabled());
    EXPECT_FALSE(Button(window, Action::btnOk)->isEnabled());
}

TEST(ConfigWindow, AFileThatCannotBeWrittenShowsUnableToWrite)
{
    Window fixture;
    // A folder with the file's name cannot be opened for writing by any user, root included, so
    // this test needs no change of user.
    std::filesystem::create_directory(fixture.File("Options.ini"));
    MainWindow& window = fixture.Open();
    QTest::keyClicks(Box(window, Field::EditFormat), "x");
    const auto box = BoxOpenedBy([&] { QTest::mouseClick(Button(window, Action::btnOk), Qt::LeftButton); });
    ASSERT_TRUE(box);
    EXPECT_EQ(box->caption, "ZOFASentrelConfig");
    EXPECT_EQ(box->text.toStdString(), "Unable to write to " + fixture.File("Options.ini") + ".");
    EXPECT_EQ(box->icon, QMessageBox::Critical);
    EXPECT_TRUE(window.isVisible()) << "OK keeps the window when Apply failed";
    // The failed write has not replaced what was there.
    EXPECT_TRUE(std::filesystem::is_directory(fixture.File("Options.ini")));
}

TEST(ConfigWindow, LinkTestBoxesAgainstPhpAndAClosedPort)
{
    zsr::test::PhpServer php;
    Window fixture;
    MainWindow& window = fixture.Open();
    QPushButton* test = Find<QPushButton>(window, "btnTestPhpUpload");
    EXPECT_EQ(test->text(), "Test link");
    // The button must sit in the same part of the window as the address box that it tests.
    EXPECT_TRUE(test->parentWidget()->isAncestorOf(Box(window, Field::EditPhpUpload)));

    // The address is typed but not applied: the test uses what the box shows, not what the file
    // holds.
    TypeInto(Box(window, Field::EditPhpUpload), QString::fromStdString(php.Url("upload.php")));
    auto box = BoxOpenedBy([&] { QTest::mouseClick(test, Qt::LeftButton); });
    ASSERT_TRUE(box);
    EXPECT_EQ(box->caption, "ZOFA - Sentrel - by Kelbrook");
    EXPECT_EQ(box->text, "The PHP script is accesible !");
    EXPECT_EQ(box->icon, QMessageBox::Information);

    // A free port with no listener, so the connection itself fails. There is no HTTP status then,
    // and the box shows -1 as the code with an empty message.
    TypeInto(Box(window, Field::EditPhpUpload),
        QString("http://127.0.0.1:%1/upload.php").arg(zsr::test::FreeLoopbackPort()));
    box = BoxOpenedBy([&] { QTest::mouseClick(test, Qt::LeftButton); });
    ASSERT_TRUE(box);
    // The presenter's CR separators, shown as the desktop's line breaks.
    EXPECT_EQ(box->text, "The PHP script is NOT accesible !\nError message: \nCode: -1");
    EXPECT_EQ(box->icon, QMessageBox::Critical);
    // Testing a link, with either result, does not save the settings.
    EXPECT_FALSE(std::filesystem::exists(fixture.File("Options.ini")));
}

TEST(ConfigWindow, NumberBoxStepsAndRefusesLettersAndFolderBoxRefusesPaste)
{
    Window fixture;
    MainWindow& window = fixture.Open();
    QLineEdit* port = Box(window, Field::edUploadProxyPort);
    // The letter is dropped and the digits stay. The arrow keys then step by one: 41 goes up twice
    // to 43 and down once to 42.
    TypeInto(port, "41a");
    EXPECT_EQ(port->text(), "41");
    QTest::keyClick(port, Qt::Key_Up);
    QTest::keyClick(port, Qt::Key_Up);
    EXPECT_EQ(port->text(), "43");
    QTest::keyClick(port, Qt::Key_Down);
    EXPECT_EQ(port->text(), "42");

    QLineEdit* root = Box(window, Field::EditRootUpload);
    // The clipboard holds a text so that a paste getting through would show in the box. Both usual
    // shortcuts are tried, and drops are checked separately, since they do not come by keyboard.
    QApplication::clipboard()->setText("/pasted/");
    root->setFocus();
    QTest::keyClick(root, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(root, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(root->text(), "");
    EXPECT_FALSE(root->acceptDrops());
    // Typing still works, so the box refuses pasted text and is not simply read-only.
    QTest::keyClicks(root, "/typed/");
    EXPECT_EQ(root->text(), "/typed/");
}

TEST(ConfigWindow, EscapeClosesWithoutWriting)
{
    Window fixture;
    MainWindow& window = fixture.Open();
    // Makes a change first, so that there is something which Escape has to throw away.
    QTest::keyClicks(Box(window, Field::EditFormat), "x");
    QTest::keyClick(Box(window, Field::EditFormat), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    // The fixture wrote no Options.ini, so one found here could only come from the window.
    EXPECT_FALSE(std::filesystem::exists(fixture.File("Options.ini")));
}

TEST(ConfigWindow, AMillionLineLogListsEveryLine)
{
    Window fixture;
    std::string log;
    log.reserve(30'000'000);
    // Line i carries its own number twice, so the text of the last row also shows that none was
    // lost, split or moved before it.
    for (int i = 0; i < 1'000'000; ++i)
        log += "[" + std::to_string(i) + "]Succes>file" + std::to_string(i) + ".txt\r\n";
    WriteFileBytes(fixture.File("Upload.log"), log);
    MainWindow& window = fixture.Open();
    QListView* list = Find<QListView>(window, "LogList");
    ASSERT_EQ(list->model()->rowCount(), 1'000'000);
    // Makes the view itself go to the end of the million rows, beyond the model's mere count of
    // them.
    list->scrollToBottom();
    EXPECT_EQ(list->model()->index(999'999, 0).data().toString(), "[999999]Succes>file999999.txt");
}

}  // namespace
}  // namespace zsr::config::qt::test
