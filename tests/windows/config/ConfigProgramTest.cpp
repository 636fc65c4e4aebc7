// ZOFASentrelConfig.exe as a program under Wine: one copy per logon (a second
// start ends at once without a window), a start with SW_HIDE still shows the
// window, Esc ends the program, both directions off end it at start, /set
// writes while a window is open and answers through its standard output, and
// the program file carries its manifest, icon and version.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "config/win32/ControlIds.h"
#include "tests/support/PasswordsOpened.h"
#include "tests/support/TempDir.h"
#include "tests/windows/config/WindowDriver.h"

namespace zsr::config::win32::test {
namespace {

using zsr::test::ReadFileBytes;
using zsr::test::TempDir;
using zsr::test::WithPasswordsOpened;
using zsr::test::WriteFileBytes;

// The fixture copies this file for each test; only the resource and header test at the end reads
// it in place.
const std::string kProgram = WindowsPath(ZSR_CONFIG_EXE);

// Finds top-level windows of any process by class name, hidden ones included, so callers that need
// a visible window must check that themselves.
std::vector<HWND> ConfigWindows()
{
    std::vector<HWND> found;
    EnumWindows(
        [](HWND window, LPARAM data) {
            char name[64] {};
            GetClassNameA(window, name, sizeof name);
            if (std::string(name) == kMainWindowClass)
                reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
            // TRUE keeps the enumeration going past a match, so a wrongly opened second window is
            // counted too.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Owns one started process. Being a local of the test body, it is destroyed before the fixture's
// folder, so a test that stops at a failed assertion leaves neither a running program nor an open
// window for the next test's SetUp to trip over.
class Started {
public:
    Started(const std::string& program, WORD show = SW_SHOWNORMAL, bool setShow = false)
    {
        STARTUPINFOA startup {};
        startup.cb = sizeof startup;
        // Windows ignores wShowWindow unless this flag is set, so `show` has an effect only
        // together with `setShow`.
        if (setShow) {
            startup.dwFlags = STARTF_USESHOWWINDOW;
            startup.wShowWindow = show;
        }
        // The quotes keep a path with spaces together as the first argument. The string is a local
        // variable because CreateProcessA takes a writable command line.
        std::string commandLine = "\"" + program + "\"";
        ok = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                 &startup, &info) != FALSE;
    }
    ~Started()
    {
        // After a failed start there are no handles to wait for or close.
        if (!ok)
            return;
        // A wait of 0 ms only asks whether the process still runs. TerminateProcess returns before
        // the process is gone, hence the second wait: the copied program file cannot be deleted
        // while it is still running.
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
        // The handles stay open until the destructor, so this may be called more than once for the
        // same process.
        if (WaitForSingleObject(info.hProcess, ms) != WAIT_OBJECT_0)
            return -1;
        DWORD code = 0;
        GetExitCodeProcess(info.hProcess, &code);
        return static_cast<long>(code);
    }

    bool ok = false;
    PROCESS_INFORMATION info {};
};

// A run of the program with its standard input and output on pipes: what it
// wrote, and its exit code.
struct PipedRun {
    // Stays -1 when the pipes or the process cannot be created, or when the program has not ended
    // 30 seconds after its output closed.
    long exitCode = -1;
    std::string output;
};

// Sends the whole input first, then reads the output to its end, and only then waits for the exit.
// Reading before waiting matters: a program that fills the output pipe blocks until someone reads
// it, and would never end. The input is meant to be short, as nothing is read while it is written.
PipedRun RunWithPipes(const std::string& program, const std::string& arguments, const std::string& input)
{
    // TRUE makes all four pipe ends inheritable; the two that stay on this side are taken out
    // again below.
    SECURITY_ATTRIBUTES inherited {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE inputRead = nullptr, inputWrite = nullptr, outputRead = nullptr, outputWrite = nullptr;
    PipedRun run;
    if (!CreatePipe(&inputRead, &inputWrite, &inherited, 0) || !CreatePipe(&outputRead, &outputWrite, &inherited, 0))
        return run;
    // If the child inherited the writing end of its own input, that pipe would stay open after
    // this side closes it, and the child would never see the end of its input.
    SetHandleInformation(inputWrite, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(outputRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inputRead;
    startup.hStdOutput = outputWrite;
    startup.hStdError = outputWrite;
    PROCESS_INFORMATION info {};
    std::string commandLine = "\"" + program + "\" " + arguments;
    // The standard handles in `startup` reach the child only with handle inheritance switched on,
    // the TRUE here.
    const bool started =
        CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info);
    // The child has its own copies by now. With outputWrite still open here, the read loop below
    // would never see the end of the output.
    CloseHandle(inputRead);
    CloseHandle(outputWrite);
    DWORD written = 0;
    WriteFile(inputWrite, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
    // Closing the writing end is what tells the child that its input is complete.
    CloseHandle(inputWrite);
    char buffer[4096];
    DWORD got = 0;
    // ReadFile fails once the last writing end is closed, which is the normal way out of this
    // loop. If the start failed, no writer is left and it ends on the first call.
    while (ReadFile(outputRead, buffer, sizeof buffer, &got, nullptr) && got > 0)
        run.output.append(buffer, got);
    CloseHandle(outputRead);
    if (!started)
        return run;
    if (WaitForSingleObject(info.hProcess, 30000) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(info.hProcess, &code);
        run.exitCode = static_cast<long>(code);
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return run;
}

// Each test runs its own copy of the program in a fresh folder, so the Options.ini beside it
// belongs to that test alone.
class ConfigProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program runs once per logon, so with a window left open the copy started by this
        // test would end at once, and the test would fail for a reason that is hard to see.
        ASSERT_TRUE(ConfigWindows().empty()) << "a configuration window of another test is open";
        program = folder.Folder() + "ZOFASentrelConfig.exe";
        ASSERT_TRUE(CopyFileA(kProgram.c_str(), program.c_str(), FALSE)) << kProgram;
    }

    // Returns null when no configuration window has turned up after 30 seconds.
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
    // The second copy ends with 0, as a normal end does, and the one window still counted is the
    // first copy's.
    EXPECT_EQ(second.EndsWithin(30000), 0);
    EXPECT_EQ(ConfigWindows().size(), 1u);

    // Posted rather than sent, so the test does not block inside the other process while the
    // window closes.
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
    // Goes to an edit box through the queue, the way a real key press arrives, so the program's
    // own message loop gets to see it.
    PostMessageA(FindControl(window, kIdEditPhpUpload), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(started.EndsWithin(30000), 0);
}

TEST_F(ConfigProgram, BothDirectionsOffEndsAtStartWithoutAWindow)
{
    // Must be written before the start, as the program decides at start whether to open a window.
    WriteFileBytes(folder.File("Options.ini"), "[Upload]\r\ndisable=1\r\n[Download]\r\ndisable=1\r\n");
    Started started(program);
    ASSERT_TRUE(started.ok);
    EXPECT_EQ(started.EndsWithin(30000), 0);
    EXPECT_TRUE(ConfigWindows().empty());
}

TEST_F(ConfigProgram, SetWritesWhileAWindowIsOpenAndAnswersThroughItsOutput)
{
    WriteFileBytes(folder.File("Options.ini"), "[Upload]\r\nPhp=http://old/u.php\r\n");
    Started window(program);
    ASSERT_TRUE(window.ok);
    const HWND shown = WaitForWindow();
    ASSERT_TRUE(shown);

    // SITEID alone would be valid, but one unknown name refuses the whole call: the file must stay
    // the same byte for byte.
    const PipedRun refused = RunWithPipes(program, "/set SITEID=0421 SERVER=x", "");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.output, "SERVER: not a setting name\nNothing was written.\n");
    EXPECT_EQ(ReadFileBytes(folder.File("Options.ini")), "[Upload]\r\nPhp=http://old/u.php\r\n");

    // The program receives "UPLOADDIR=C:\Data In\\" in quotes. Two backslashes before a closing
    // quote stand for one, so the value ends in a single backslash; with just one, the quote would
    // become part of the value. The "-" takes the password from standard input, without its line
    // end.
    const PipedRun written =
        RunWithPipes(program, "/set \"UPLOADDIR=C:\\Data In\\\\\" SITEID=0421 UPLOADPROXYPASSWORD=-", "secret\r\n");
    EXPECT_EQ(written.exitCode, 0);
    EXPECT_EQ(written.output, "");
    // The Php line that was there stays first and the new keys follow it within the section. The
    // password is opened for the comparison because the file does not hold it in plain form.
    EXPECT_EQ(WithPasswordsOpened(ReadFileBytes(folder.File("Options.ini"))),
        "[Upload]\r\nPhp=http://old/u.php\r\nRoot=C:\\Data In\\\r\nidHeadquarters=0421\r\nProxyPassword=<secret>\r\n");
    EXPECT_TRUE(IsWindow(shown)) << "the window stays open";

    PostMessageA(shown, WM_CLOSE, 0, 0);
    EXPECT_EQ(window.EndsWithin(30000), 0);
}

TEST(ConfigProgramFile, CarriesManifestIconAndVersion)
{
    // Loaded as data only: the resources can be read, but no code of the program runs.
    const HMODULE file = LoadLibraryExA(kProgram.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(file);
    const HRSRC manifest = FindResourceA(file, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    ASSERT_TRUE(manifest);
    // Resource data has no terminating null, so the length comes from SizeofResource.
    const std::string text(static_cast<const char*>(LockResource(LoadResource(file, manifest))),
        SizeofResource(file, manifest));
    // Administrators are elevated; a standard user opens the window with their own rights.
    EXPECT_NE(text.find("<requestedExecutionLevel level=\"highestAvailable\" uiAccess=\"false\"/>"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("requireAdministrator"), std::string::npos) << text;
    EXPECT_TRUE(FindResourceA(file, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(14))) << "no icon group";
    FreeLibrary(file);

    DWORD ignored = 0;
    // The size is 0 when the file has no version resource, which the next assertion reports.
    std::vector<char> version(GetFileVersionInfoSizeA(kProgram.c_str(), &ignored));
    ASSERT_FALSE(version.empty());
    ASSERT_TRUE(GetFileVersionInfoA(kProgram.c_str(), 0, static_cast<DWORD>(version.size()), version.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // `fixed` points into the `version` buffer, so that must outlive every use of it.
    ASSERT_TRUE(VerQueryValueA(version.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    // Each DWORD holds two parts, the high word first: 0x00010002 reads as "1.2".
    const std::string text4 = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
        std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." + std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
        std::to_string(LOWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(text4, ZSR_PROJECT_VERSION);

    // Reads the header from the file itself: the DOS header at the start gives the offset of the
    // NT headers, which hold the subsystem.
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
    // A GUI program gets no console window of its own, so the answers to /set depend on the
    // standard handles its caller passes.
    EXPECT_EQ(subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

}  // namespace
}  // namespace zsr::config::win32::test
