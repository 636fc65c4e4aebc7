// ZOFASentrelConfig.exe as a program under Wine: one copy per logon (a second
// start ends at once without a window), a start with SW_HIDE still shows the
// window, Esc ends the program, both directions off end it at start, and the
// program file carries its manifest, icon and version.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "config/win32/ControlIds.h"
#include "tests/support/TempDir.h"
#include "tests/windows/config/WindowDriver.h"

namespace zsr::config::win32::test {
namespace {

using zsr::test::TempDir;
using zsr::test::WriteFileBytes;

const std::string kProgram = WindowsPath(ZSR_CONFIG_EXE);

std::vector<HWND> ConfigWindows()
{
    std::vector<HWND> found;
    EnumWindows(
        [](HWND window, LPARAM data) {
            char name[64] {};
            GetClassNameA(window, name, sizeof name);
            if (std::string(name) == kMainWindowClass)
                reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

class Started {
public:
    Started(const std::string& program, WORD show = SW_SHOWNORMAL, bool setShow = false)
    {
        STARTUPINFOA startup {};
        startup.cb = sizeof startup;
        if (setShow) {
            startup.dwFlags = STARTF_USESHOWWINDOW;
            startup.wShowWindow = show;
        }
        std::string commandLine = "\"" + program + "\"";
        ok = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                 &startup, &info) != FALSE;
    }
    ~Started()
    {
        if (!ok)
            return;
        if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(info.hProcess, 9);
            WaitForSingleObject(info.hProcess, 10000);
        }
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    // The exit code, or -1 while it still runs after `ms`.
    long EndsWithin(DWORD ms)
    {
        if (WaitForSingleObject(info.hProcess, ms) != WAIT_OBJECT_0)
            return -1;
        DWORD code = 0;
        GetExitCodeProcess(info.hProcess, &code);
        return static_cast<long>(code);
    }

    bool ok = false;
    PROCESS_INFORMATION info {};
};

class ConfigProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ConfigWindows().empty()) << "a configuration window of another test is open";
        program = folder.Folder() + "ZOFASentrelConfig.exe";
        ASSERT_TRUE(CopyFileA(kProgram.c_str(), program.c_str(), FALSE)) << kProgram;
    }

    HWND WaitForWindow()
    {
        HWND window = nullptr;
        PumpUntil(
            [&] {
                const auto windows = ConfigWindows();
                window = windows.empty() ? nullptr : windows[0];
                return window && IsWindowVisible(window);
            },
            30000);
        return window;
    }

    TempDir folder;
    std::string program;
};

TEST_F(ConfigProgram, ASecondStartEndsAtOnceWithoutAWindow)
{
    Started first(program);
    ASSERT_TRUE(first.ok);
    const HWND window = WaitForWindow();
    ASSERT_TRUE(window);

    Started second(program);
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(second.EndsWithin(30000), 0);
    EXPECT_EQ(ConfigWindows().size(), 1u);

    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(first.EndsWithin(30000), 0);
}

TEST_F(ConfigProgram, AStartWithSwHideStillShowsTheWindow)
{
    Started hidden(program, SW_HIDE, true);
    ASSERT_TRUE(hidden.ok);
    const HWND window = WaitForWindow();
    ASSERT_TRUE(window) << "no visible window after a start with SW_HIDE";
    EXPECT_EQ(WindowText(window), "ZOFA - Sentrel - by Kelbrook");
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(hidden.EndsWithin(30000), 0);
}

TEST_F(ConfigProgram, EscEndsTheProgram)
{
    Started started(program);
    ASSERT_TRUE(started.ok);
    const HWND window = WaitForWindow();
    ASSERT_TRUE(window);
    PostMessageA(FindControl(window, kIdEditPhpUpload), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(started.EndsWithin(30000), 0);
}

TEST_F(ConfigProgram, BothDirectionsOffEndsAtStartWithoutAWindow)
{
    WriteFileBytes(folder.File("Options.ini"), "[Upload]\r\ndisable=1\r\n[Download]\r\ndisable=1\r\n");
    Started started(program);
    ASSERT_TRUE(started.ok);
    EXPECT_EQ(started.EndsWithin(30000), 0);
    EXPECT_TRUE(ConfigWindows().empty());
}

TEST(ConfigProgramFile, CarriesManifestIconAndVersion)
{
    const HMODULE file = LoadLibraryExA(kProgram.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(file);
    const HRSRC manifest = FindResourceA(file, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    ASSERT_TRUE(manifest);
    const std::string text(static_cast<const char*>(LockResource(LoadResource(file, manifest))),
        SizeofResource(file, manifest));
    // Administrators are elevated; a standard user opens the window with their own rights.
    EXPECT_NE(text.find("<requestedExecutionLevel level=\"highestAvailable\" uiAccess=\"false\"/>"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("requireAdministrator"), std::string::npos) << text;
    EXPECT_TRUE(FindResourceA(file, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(14))) << "no icon group";
    FreeLibrary(file);

    DWORD ignored = 0;
    std::vector<char> version(GetFileVersionInfoSizeA(kProgram.c_str(), &ignored));
    ASSERT_FALSE(version.empty());
    ASSERT_TRUE(GetFileVersionInfoA(kProgram.c_str(), 0, static_cast<DWORD>(version.size()), version.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(version.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    const std::string text4 = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
        std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." + std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
        std::to_string(LOWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(text4, ZSR_PROJECT_VERSION);

    const auto subsystem = [&] {
        const HANDLE image = CreateFileA(kProgram.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        IMAGE_DOS_HEADER dos {};
        IMAGE_NT_HEADERS64 nt {};
        DWORD got = 0;
        ReadFile(image, &dos, sizeof dos, &got, nullptr);
        SetFilePointer(image, dos.e_lfanew, nullptr, FILE_BEGIN);
        ReadFile(image, &nt, sizeof nt, &got, nullptr);
        CloseHandle(image);
        return nt.OptionalHeader.Subsystem;
    }();
    EXPECT_EQ(subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

}  // namespace
}  // namespace zsr::config::win32::test
