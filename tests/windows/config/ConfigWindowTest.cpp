// The real configuration window under Wine, driven by messages: Apply writes
// Options.ini as the boxes hold it, no page shows for an invalid Page with a
// side switched off, only tracked controls enable Apply, the special boxes
// filter what they get, Esc closes, the log lists show a long log and report
// one that cannot be opened, and the link test's boxes.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "common/settings/Settings.h"
#include "config/win32/ControlIds.h"
#include "config/win32/MainWindow.h"
#include "tests/support/NoServices.h"
#include "tests/support/PasswordsOpened.h"
#include "tests/support/TempDir.h"
#include "tests/windows/config/WindowDriver.h"

namespace zsr::config::win32::test {
namespace {

using zsr::test::PasswordsProtected;
using zsr::test::NoRuns;
using zsr::test::NoServices;
using zsr::test::ReadFileBytes;
using zsr::test::WithPasswordsOpened;
using zsr::test::TempDir;
using zsr::test::WriteFileBytes;

// A closed window posts WM_QUIT; one left in the queue would end the next
// test's message loop at once.
void DropLeftoverQuit()
{
    MSG message {};
    while (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

// The window lives in the test's own process and thread. Sent messages are therefore handled
// before SendMessageA returns, while posted ones wait until something pumps the queue.
class ConfigWindow : public ::testing::Test {
protected:
    // Clears the queue on both sides of a test, so neither an earlier test nor this one can leave
    // a quit behind.
    void SetUp() override { DropLeftoverQuit(); }
    void TearDown() override { DropLeftoverQuit(); }

    // The window reads the settings and logs of the folder as it is created, so a test has to
    // write its files before calling this. Returns null when creation fails, which each test
    // asserts first.
    std::unique_ptr<MainWindow> Open()
    {
        auto window = MainWindow::Create(GetModuleHandleA(nullptr), {folder.Folder(), "1.2.1", services, runs});
        if (window)
            window->Show();
        return window;
    }

    TempDir folder;
    NoServices services;
    NoRuns runs;
};

TEST_F(ConfigWindow, ApplyWritesTheBoxesAsTyped)
{
    // Page and idHeadquarters are not touched by the test, which shows that Apply keeps existing
    // values in their places and adds the new keys after them.
    WriteFileBytes(folder.File("Options.ini"), "[ZSR]\r\nPage=1\r\n[Upload]\r\nidHeadquarters=17\r\n");
    auto window = Open();
    ASSERT_TRUE(window);
    const HWND root = window->Handle();
    EXPECT_EQ(WindowText(root), "ZOFA - Sentrel - by Kelbrook");
    EXPECT_FALSE(IsWindowEnabled(FindControl(root, kIdApplyButton)));
    EXPECT_FALSE(IsWindowEnabled(FindControl(root, kIdOkButton)));

    // The space after the folder, and the one before the address below, must reach the file: Apply
    // does not trim.
    Type(root, kIdEditRootUpload, "C:\\in\\ ");
    Type(root, kIdEditPhpUpload, " http://h/u.php");
    Type(root, kIdEditFormat, "*.csv");
    Click(root, kIdCbUploadEnableProxy);
    Type(root, kIdEdUploadProxyHost, "up.lan");
    Type(root, kIdEdUploadProxyPort, "3128");
    Type(root, kIdEdUploadProxyUsername, "ann");
    Type(root, kIdEdUploadProxyPassword, "pass word");
    Type(root, kIdEditRootDownload, "D:\\out\\");
    Type(root, kIdEditPhpDownload, "http://h/d.php");
    Click(root, kIdCbDownloadEnableProxy);
    // Not a number, so the file gets ProxyPort=0. The download host and user name are never typed
    // and are written as empty values.
    Type(root, kIdEdDownloadProxyPort, "12x");
    Type(root, kIdEdDownloadProxyPassword, "two");
    ASSERT_TRUE(IsWindowEnabled(FindControl(root, kIdApplyButton)));
    Click(root, kIdApplyButton);

    EXPECT_FALSE(IsWindowEnabled(FindControl(root, kIdApplyButton)));
    EXPECT_FALSE(IsWindowEnabled(FindControl(root, kIdOkButton)));
    // Checks the raw file first, since the comparison that follows opens the passwords and could
    // not tell a plain one from a protected one.
    EXPECT_TRUE(PasswordsProtected(ReadFileBytes(folder.File("Options.ini"))));
    EXPECT_EQ(WithPasswordsOpened(ReadFileBytes(folder.File("Options.ini"))),
        "[ZSR]\r\nPage=1\r\n"
        "[Upload]\r\nidHeadquarters=17\r\nRoot=C:\\in\\ \r\nPhp= http://h/u.php\r\nFormat=*.csv\r\n"
        "EnableProxy=1\r\nProxyServer=up.lan\r\nProxyPort=3128\r\nProxyUsername=ann\r\nProxyPassword=<pass word>\r\n"
        "[Download]\r\nRoot=D:\\out\\\r\nPhp=http://h/d.php\r\n"
        "EnableProxy=1\r\nProxyServer=\r\nProxyPort=0\r\nProxyUsername=\r\nProxyPassword=<two>\r\n");
    // Apply leaves the typed password in its box, readable by the program but drawn as asterisks.
    EXPECT_EQ(WindowText(FindControl(root, kIdEdUploadProxyPassword)), "pass word");
    EXPECT_EQ(SendMessageA(FindControl(root, kIdEdUploadProxyPassword), EM_GETPASSWORDCHAR, 0, 0), '*');
}

// The settings' page switched off and no valid page: no page shows, and
// Apply writes -1 until a tab is chosen.
TEST_F(ConfigWindow, PageFiveWithUploadsOffShowsNoPageUntilATabIsChosen)
{
    WriteFileBytes(folder.File("Options.ini"), "[ZSR]\r\nPage=5\r\n[Upload]\r\ndisable=1\r\n");
    auto window = Open();
    ASSERT_TRUE(window);
    const HWND root = window->Handle();
    const HWND pages = FindControl(root, kIdPageControl);
    // With uploads off, the Download tab is the only one and has index 0.
    EXPECT_EQ(TabCtrl_GetItemCount(pages), 1);
    EXPECT_EQ(TabCtrl_GetCurSel(pages), -1);
    EXPECT_FALSE(IsWindowVisible(FindControl(root, kIdInnerTabsUpload)));
    EXPECT_FALSE(IsWindowVisible(FindControl(root, kIdInnerTabsDownload)));
    // Apply is grey until something tracked changes, so an edit has to come before the click.
    Type(root, kIdEditPhpDownload, "http://h/d.php");
    Click(root, kIdApplyButton);
    EXPECT_EQ(ReadSettings(folder.File("Options.ini")).Page, -1);

    // A click on the one tab, "Download".
    RECT tab {};
    // The tab is clicked with the mouse because selecting it by TCM_SETCURSEL sends the parent no
    // change notification, and the page would not be shown. The rectangle is in the tab control's
    // own client coordinates, which are also what the mouse messages expect.
    TabCtrl_GetItemRect(pages, 0, &tab);
    const LPARAM centre = MAKELPARAM((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
    SendMessageA(pages, WM_LBUTTONDOWN, MK_LBUTTON, centre);
    SendMessageA(pages, WM_LBUTTONUP, 0, centre);
    EXPECT_TRUE(IsWindowVisible(FindControl(root, kIdInnerTabsDownload)));
    Type(root, kIdEditPhpDownload, "http://h/d2.php");
    Click(root, kIdApplyButton);
    // Page names the page, not the tab's position: Download is written as 1 although its tab has
    // index 0 here.
    EXPECT_EQ(ReadSettings(folder.File("Options.ini")).Page, 1);
}

TEST_F(ConfigWindow, OnlyTrackedControlsEnableApply)
{
    auto window = Open();
    ASSERT_TRUE(window);
    const HWND root = window->Handle();
    // Three changes to the download proxy controls leave Apply grey, while one click on the upload
    // check box enables it. Untracked boxes are still saved once Apply runs, as the first test
    // shows with the download password.
    Type(root, kIdEdDownloadProxyHost, "down.lan");
    Type(root, kIdEdDownloadProxyPort, "8080");
    Click(root, kIdCbDownloadEnableProxy);
    EXPECT_FALSE(IsWindowEnabled(FindControl(root, kIdApplyButton)));
    Click(root, kIdCbUploadEnableProxy);
    EXPECT_TRUE(IsWindowEnabled(FindControl(root, kIdApplyButton)));
    EXPECT_TRUE(IsWindowEnabled(FindControl(root, kIdOkButton)));
}

TEST_F(ConfigWindow, LayoutMenusAndStartingState)
{
    auto window = Open();
    ASSERT_TRUE(window);
    const HWND root = window->Handle();
    RECT client {};
    // The client area is measured because the outer size also depends on the system's frame and
    // caption.
    GetClientRect(root, &client);
    EXPECT_EQ(client.right, 454);
    EXPECT_EQ(client.bottom, 273);
    const auto style = static_cast<DWORD>(GetWindowLongA(root, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongA(root, GWL_EXSTYLE));
    EXPECT_TRUE(style & WS_SYSMENU);
    // None of the three bits may be set: the window can be neither resized, minimized nor
    // maximized.
    EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    EXPECT_TRUE(exStyle & WS_EX_CONTEXTHELP);
    EXPECT_EQ(WindowText(FindControl(root, kIdStatusGroup)), " Service status ");
    EXPECT_EQ(WindowText(FindControl(root, kIdVersion1)), "v1.2.1 ");
    // No Options.ini exists in this test, so this is the default format.
    EXPECT_EQ(WindowText(FindControl(root, kIdEditFormat)), "*.txt");

    HMENU menu = GetMenu(root);
    ASSERT_EQ(GetMenuItemCount(menu), 3);
    char text[64] {};
    const char* const tops[] = {"&File", "&Service", "&Language"};
    for (int i = 0; i < 3; ++i) {
        // By position, because the top entries are submenus and have no command identifiers to
        // look them up by.
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, tops[i]);
    }
    EXPECT_TRUE(GetMenuState(menu, kIdMenuEnglish, MF_BYCOMMAND) & MF_CHECKED);
    // Until the service has been asked for the first time, all four commands are grey and the
    // label is empty.
    for (int id : {kIdMenuStart, kIdMenuStop, kIdMenuInstall, kIdMenuUninstall})
        EXPECT_FALSE(MenuItemEnabled(root, id)) << id;
    EXPECT_EQ(WindowText(FindControl(root, kIdInfoLabel)), "");

    // The first tick (sent here rather than waited for) finds no service.
    SendMessageA(root, WM_TIMER, kServiceTimerId, 0);
    EXPECT_EQ(WindowText(FindControl(root, kIdInfoLabel)), "The service is not installed");
    // Install becomes available only once the tick has found that there is no service.
    EXPECT_TRUE(MenuItemEnabled(root, kIdMenuInstall));
}

TEST_F(ConfigWindow, NumberAndFolderBoxesFilterWhatTheyGet)
{
    auto window = Open();
    ASSERT_TRUE(window);
    const HWND root = window->Handle();
    const HWND port = FindControl(root, kIdEdUploadProxyPort);
    // The box starts at "0" and must drop the letter.
    SendMessageA(port, WM_CHAR, 'a', 0);
    EXPECT_EQ(WindowText(port), "0");
    // Up, up, down counts 0, 1, 2, 1.
    SendMessageA(port, WM_KEYDOWN, VK_UP, 0);
    SendMessageA(port, WM_KEYDOWN, VK_UP, 0);
    SendMessageA(port, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(WindowText(port), "1");

    const HWND rootBox = FindControl(root, kIdEditRootUpload);
    Type(root, kIdEditRootUpload, "C:\\typed\\");
    // Puts known text on the clipboard, so that a paste which got through would show.
    if (OpenClipboard(root)) {
        EmptyClipboard();
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 8);
        // Seven bytes: the six letters and the terminating null that CF_TEXT needs.
        memcpy(GlobalLock(memory), "pasted", 7);
        GlobalUnlock(memory);
        // On success the memory belongs to the system, so it is not freed here.
        SetClipboardData(CF_TEXT, memory);
        CloseClipboard();
    }
    // With everything selected, a paste, cut or clear that was let through would change the text.
    SendMessageA(rootBox, EM_SETSEL, 0, -1);
    for (UINT message : {WM_PASTE, WM_CUT, WM_CLEAR, WM_UNDO})
        SendMessageA(rootBox, message, 0, 0);
    EXPECT_EQ(WindowText(rootBox), "C:\\typed\\");
    // The same messages reach an ordinary box.
    const HWND php = FindControl(root, kIdEditPhpUpload);
    SendMessageA(php, EM_SETSEL, 0, -1);
    SendMessageA(php, WM_PASTE, 0, 0);
    // Also shows that the clipboard really held text, so the folder box kept its content by
    // refusing the paste and not for want of anything to paste.
    EXPECT_EQ(WindowText(php), "pasted");
}

TEST_F(ConfigWindow, EscClosesTheWindow)
{
    auto window = Open();
    ASSERT_TRUE(window);
    const HWND root = window->Handle();
    const HWND box = FindControl(root, kIdEditPhpUpload);
    // The key is posted and not sent, as a sent message would go straight to the box and bypass
    // the loop under test.
    SetFocus(box);
    PostMessageA(box, WM_KEYDOWN, VK_ESCAPE, 0);
    // The program's own loop: Esc reaches the dialog manager there.
    const UINT_PTR guard = SetTimer(nullptr, 0, 10000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(1); });
    // Returns the code of the quit message: 0 from the closing window, or 1 from the guard timer,
    // which stops a window that stays open from hanging the test after 10 seconds.
    const int exitCode = RunMessageLoop(root);
    KillTimer(nullptr, guard);
    EXPECT_EQ(exitCode, 0) << "the window did not close";
    EXPECT_FALSE(IsWindow(root));
}

TEST_F(ConfigWindow, TabAndTheAmpersandKeysWorkAsInADialog)
{
    auto window = Open();
    ASSERT_TRUE(window);
    const HWND root = window->Handle();
    EXPECT_EQ(GetFocus(), FindControl(root, kIdEditRootUpload));
    // Does by hand what a dialog's message loop does: the dialog manager gets the message first,
    // and only what it declines is translated and dispatched. GetFocus is asked anew on each call,
    // so a second Tab starts from the control the first one reached.
    const auto press = [&](UINT message, WPARAM key) {
        MSG sent {GetFocus(), message, key, 0, 0, {}};
        if (!IsDialogMessageA(root, &sent)) {
            TranslateMessage(&sent);
            DispatchMessageA(&sent);
        }
    };
    press(WM_KEYDOWN, VK_TAB);
    EXPECT_EQ(GetFocus(), FindControl(root, kIdBrowseRootUpload));
    press(WM_KEYDOWN, VK_TAB);
    EXPECT_EQ(GetFocus(), FindControl(root, kIdEditPhpUpload));
    // Alt+C is "&Cancel".
    press(WM_SYSCHAR, 'c');
    // The window need not be gone when the key press returns, so messages are pumped for up to 5
    // seconds.
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(root); }, 5000));
}

TEST_F(ConfigWindow, AMillionLineLogOpensAsAVirtualList)
{
    std::string log;
    log.reserve(40'000'000);
    for (int i = 0; i < 1'000'000; ++i)
        log += "[16.12.2026 10:00:00]Succes>file" + std::to_string(i) + ".txt\r\n";
    WriteFileBytes(folder.File("Upload.log"), log);
    auto window = Open();
    ASSERT_TRUE(window);
    const HWND root = window->Handle();
    const HWND list = FindControl(root, kIdLogListUpload);
    // Exactly one row per line: the line end after the last one adds no empty row.
    EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 1'000'000);
    EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 0) << "creation shows the first lines";
    char text[256] {};
    // Zeroed, so iSubItem is 0 and the first column's text is returned. Rows count from 0, which
    // makes 999,999 the last.
    LVITEMA item {};
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, 999'999, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(text, "[16.12.2026 10:00:00]Succes>file999999.txt");

    Click(root, kIdRefreshUpload);
    const auto top = SendMessageA(list, LVM_GETTOPINDEX, 0, 0);
    const auto perPage = SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0);
    // The sum is one past the last row that is fully in view. With 10 rows per page and the list
    // at its end, top is 999,990 and the sum 1,000,000; the bound leaves one row of slack.
    EXPECT_GE(top + perPage, 999'999) << "Refresh scrolls to the last line";
}

TEST_F(ConfigWindow, ALogThatCannotBeOpenedIsReportedInTheStatusBar)
{
    WriteFileBytes(folder.File("Download.log"), "line\r\n");
    // Held without any sharing, as a program that locks the file would.
    const HANDLE locked = CreateFileA(folder.File("Download.log").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    // Without the lock the window would simply read the file, so the test must not go on.
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    auto window = Open();
    ASSERT_TRUE(window);
    const HWND root = window->Handle();
    char status[512] {};
    SendMessageA(FindControl(root, kIdLogStatusDownload), SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(status));
    // Compares only the beginning, since the reason after the colon comes from the failed open and
    // its wording may differ.
    EXPECT_EQ(std::string(status).rfind("Unable to read Download.log: ", 0), 0u) << status;
    EXPECT_EQ(SendMessageA(FindControl(root, kIdLogListDownload), LVM_GETITEMCOUNT, 0, 0), 0);

    // With the lock gone, Refresh alone has to recover: the message disappears and the one line is
    // listed, without opening the window again.
    CloseHandle(locked);
    Click(root, kIdRefreshDownload);
    SendMessageA(FindControl(root, kIdLogStatusDownload), SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(status));
    EXPECT_STREQ(status, "");
    EXPECT_EQ(SendMessageA(FindControl(root, kIdLogListDownload), LVM_GETITEMCOUNT, 0, 0), 1);
}

TEST_F(ConfigWindow, ReadingTheLogLeavesTheServiceFreeToRewriteIt)
{
    WriteFileBytes(folder.File("Upload.log"), "a\r\n");
    auto window = Open();
    ASSERT_TRUE(window);
    // A writer that shares nothing, as the service's log rewrite may be.
    const HANDLE writer = CreateFileA(folder.File("Upload.log").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    // Opening with no sharing fails while any other handle to the file is open, so this succeeds
    // only if the window closed the log after reading it, although it still shows the lines.
    EXPECT_NE(writer, INVALID_HANDLE_VALUE) << "the window kept the log open";
    CloseHandle(writer);
}

// The link test against PHP's built-in server, whose address the test's
// wrapper script passes in ZSR_TEST_PHP_URL, and a closed port in
// ZSR_TEST_CLOSED_PORT.
TEST_F(ConfigWindow, LinkTestBoxes)
{
    const char* server = std::getenv("ZSR_TEST_PHP_URL");
    const char* closedPort = std::getenv("ZSR_TEST_CLOSED_PORT");
    // Both variables are needed. The server address must end in a slash, because the script names
    // are appended to it directly.
    if (!server || !closedPort)
        GTEST_SKIP() << "run through with-php.sh";
    auto window = Open();
    ASSERT_TRUE(window);
    const HWND root = window->Handle();
    const std::string caption = "ZOFA - Sentrel - by Kelbrook";
    struct Row {
        int php, button;
        std::string address, text;
    };
    // Nothing listens on this port, so the connection itself fails and there is no HTTP answer to
    // quote.
    const std::string closed = "http://127.0.0.1:" + std::string(closedPort) + "/upload.php";
    // Covers a script that answers, a 404 whose status line and code are quoted, and a refused
    // connection, which gives an empty message and code -1 from either button. The lines of the
    // box are separated by a bare CR.
    const Row rows[] = {
        {kIdEditPhpUpload, kIdTestPhpUpload, std::string(server) + "upload.php", "The PHP script is accesible !"},
        {kIdEditPhpDownload, kIdTestPhpDownload, std::string(server) + "missing.php",
            "The PHP script is NOT accesible !\rError message: HTTP/1.1 404 Not Found\rCode: 404"},
        {kIdEditPhpDownload, kIdTestPhpDownload, closed,
            "The PHP script is NOT accesible !\rError message: \rCode: -1"},
        {kIdEditPhpUpload, kIdTestPhpUpload, closed, "The PHP script is NOT accesible !\rError message: \rCode: -1"},
    };
    for (const Row& row : rows) {
        Type(root, row.php, row.address);
        // Has to be set up before the click: the message box is modal, so Click does not return
        // until something closes it. The result then delivers the text the box showed.
        auto box = CloseNextMessageBox(caption);
        Click(root, row.button);
        EXPECT_EQ(box.get(), row.text) << row.address;
    }
}

}  // namespace
}  // namespace zsr::config::win32::test
