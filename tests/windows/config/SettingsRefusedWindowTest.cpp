// The real window for a standard user: the Service Control Manager refuses
// all access (a stand-in that opens nothing) and Options.ini can be neither
// read nor written (its DACL denies everyone). One box says the settings need
// administrator rights; then the window shows the service's state and the
// logs, with the settings boxes empty and nothing to apply.
//
// Wine runs every program as an administrator whom nothing is refused, so
// this test runs through scripts/lib/wine-run-permissions-bind.sh, in a session
// where the Unix mode Wine makes of a DACL binds (and which removes the
// file this session cannot).
#include <windows.h>
#include <commctrl.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include "config/win32/ControlIds.h"
#include "config/win32/MainWindow.h"
#include "tests/support/NoServices.h"
#include "tests/support/TempDir.h"
#include "tests/windows/config/WindowDriver.h"

namespace zsr::config::win32::test {
namespace {

using zsr::test::NoRuns;
using zsr::test::NoServices;
using zsr::test::TempDir;
using zsr::test::WriteFileBytes;

// What an administrator's Options.ini is to a standard user.
bool DenyEveryone(const std::string& path)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA("D:P(D;;FA;;;WD)", SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    const bool set = SetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, descriptor);
    LocalFree(descriptor);
    return set;
}

// The error a fresh open for `access` meets, 0 when it opens.
DWORD OpenError(const std::string& path, DWORD access)
{
    const HANDLE file = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError();
    CloseHandle(file);
    return 0;
}

std::string TabCaption(HWND tabs, int index)
{
    char text[64] {};
    TCITEMA item {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(tabs, TCM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return text;
}

TEST(SettingsRefusedWindow, OneBoxThenStatusAndLogsWithEmptyBoxesAndNothingToApply)
{
    TempDir folder;
    const std::string settings = folder.File("Options.ini");
    WriteFileBytes(settings, "[ZSR]\r\nPage=1\r\n[Upload]\r\nFormat=*.csv\r\nidHeadquarters=17\r\nProxyPort=3128\r\n"
                             "EnableProxy=1\r\n[Download]\r\nPhp=http://h/d.php\r\n");
    WriteFileBytes(folder.File("Upload.log"), "[16.12.2026 10:00:00]Incearca>a.txt\r\n[16.12.2026 10:00:01]Succes>a.txt\r\n");
    ASSERT_TRUE(DenyEveryone(settings));
    ASSERT_EQ(OpenError(settings, GENERIC_READ), static_cast<DWORD>(ERROR_ACCESS_DENIED))
        << "file permissions do not bind here: run through scripts/lib/wine-run-permissions-bind.sh";
    ASSERT_EQ(OpenError(settings, GENERIC_WRITE), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    NoServices services;
    NoRuns runs;
    auto box = CloseNextMessageBox("ZOFASentrelConfig");
    auto window = MainWindow::Create(GetModuleHandleA(nullptr), {folder.Folder(), "1.2.1", services, runs});
    ASSERT_TRUE(window);
    EXPECT_EQ(box.get(), "The settings need administrator rights !");
    window->Show();
    const HWND root = window->Handle();

    for (int id = kIdEditRootUpload; id <= kIdEdDownloadProxyPassword; ++id) {
        const HWND control = FindControl(root, id);
        if (id == kIdCbUploadEnableProxy || id == kIdCbDownloadEnableProxy)
            EXPECT_EQ(SendMessageA(control, BM_GETCHECK, 0, 0), BST_UNCHECKED) << id;
        else
            EXPECT_EQ(WindowText(control), "") << id;
    }
    const HWND pages = FindControl(root, kIdPageControl);
    ASSERT_EQ(TabCtrl_GetItemCount(pages), 2);
    EXPECT_EQ(TabCaption(pages, 0), "Upload []");
    EXPECT_EQ(TabCaption(pages, 1), "Download");
    EXPECT_EQ(TabCtrl_GetCurSel(pages), 0);
    EXPECT_EQ(SendMessageA(FindControl(root, kIdLogListUpload), LVM_GETITEMCOUNT, 0, 0), 2);

    Type(root, kIdEditFormat, "*.txt");
    Click(root, kIdCbUploadEnableProxy);
    EXPECT_FALSE(IsWindowEnabled(FindControl(root, kIdApplyButton)));
    EXPECT_FALSE(IsWindowEnabled(FindControl(root, kIdOkButton)));

    SendMessageA(root, WM_TIMER, kServiceTimerId, 0);
    EXPECT_EQ(WindowText(FindControl(root, kIdInfoLabel)), "The service is not installed");
    EXPECT_TRUE(MenuItemEnabled(root, kIdMenuInstall));
    EXPECT_FALSE(MenuItemEnabled(root, kIdMenuStart));
}

}  // namespace
}  // namespace zsr::config::win32::test
