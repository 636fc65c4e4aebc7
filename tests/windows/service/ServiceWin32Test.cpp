// The service program under Wine's Service Control Manager, copied into a
// folder of the test's own so its settings, logs and state stay there.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/paths.h"
#include "platform/service_process_guard.h"
#include "platform/win32/system_error_text.h"
#include "service/tray/ServiceStateChannel.h"
#include "tests/support/TempDir.h"

namespace zsr {
namespace {

using namespace std::chrono_literals;

template <typename Condition>
bool Eventually(Condition condition, int tries = 200)
{
    for (int i = 0; i < tries; ++i) {
        if (condition())
            return true;
        Sleep(50);
    }
    return condition();
}

std::string BuiltServiceProgram()
{
    return platform::RunningProgramFolder() + "..\\..\\..\\apps\\ZOFASentrelService.exe";
}

// Starts the program with `arguments`; the caller waits.
HANDLE Launch(const std::string& program, const std::string& arguments)
{
    std::string commandLine = "\"" + program + "\" " + arguments;
    STARTUPINFOA startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

DWORD WaitForExit(HANDLE process)
{
    WaitForSingleObject(process, 60000);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code;
}

DWORD Run(const std::string& program, const std::string& arguments) { return WaitForExit(Launch(program, arguments)); }

DWORD StateOf(const char* name)
{
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE service = manager ? OpenServiceA(manager, name, SERVICE_QUERY_STATUS) : nullptr;
    SERVICE_STATUS status {};
    const bool known = service && QueryServiceStatus(service, &status);
    if (service)
        CloseServiceHandle(service);
    if (manager)
        CloseServiceHandle(manager);
    return known ? status.dwCurrentState : 0;
}

bool Control(const char* name, DWORD access, const std::function<BOOL(SC_HANDLE)>& action)
{
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE service = OpenServiceA(manager, name, access);
    const bool done = service && action(service);
    if (service)
        CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return done;
}

bool SendControl(DWORD code)
{
    return Control("ZSRService", SERVICE_PAUSE_CONTINUE | SERVICE_STOP, [code](SC_HANDLE service) {
        SERVICE_STATUS status {};
        return ControlService(service, code, &status);
    });
}

// The box a program shows: its text from the static control 0xFFFF.
std::string BoxText(const char* caption, HWND& box)
{
    if (!Eventually([&] { return (box = FindWindowA("#32770", caption)) != nullptr && GetDlgItem(box, 0xFFFF); }))
        return "";
    char text[2048] {};
    GetWindowTextA(GetDlgItem(box, 0xFFFF), text, sizeof text);
    return text;
}

class ServiceWin32Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_program = m_folder.File("ZOFASentrelService.exe");
        ASSERT_TRUE(CopyFileA(BuiltServiceProgram().c_str(), m_program.c_str(), FALSE)) << BuiltServiceProgram();
        // Both directions off: the service runs and does nothing.
        test::WriteFileBytes(m_folder.File("Options.ini"), "[Upload]\r\ndisable=1\r\n[Download]\r\ndisable=1\r\n");
    }
    void TearDown() override
    {
        SendControl(SERVICE_CONTROL_STOP);
        Eventually([] { return StateOf("ZSRService") == SERVICE_STOPPED || StateOf("ZSRService") == 0; });
        Run(m_program, "/uninstall /silent");
        Eventually([] { return StateOf("ZSRService") == 0; });
    }

    test::TempDir m_folder;
    std::string m_program;
};

TEST_F(ServiceWin32Test, InstallTwiceShowsTheSystemsError1073InABox)
{
    EXPECT_EQ(Run(m_program, "/install /silent"), 0u);
    EXPECT_EQ(FindWindowA("#32770", "Information"), nullptr) << "/silent shows nothing on success";
    EXPECT_EQ(StateOf("ZSRService"), static_cast<DWORD>(SERVICE_STOPPED));

    HANDLE second = Launch(m_program, "-INSTALL ");
    HWND box = nullptr;
    const std::string text = BoxText("Error", box);
    EXPECT_EQ(text, "Service \"ZSRService\" failed to install with error: \"System Error.  Code: 1073.\r\n"
            + platform::SystemErrorText(1073) + "\"");
    if (box)
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(WaitForExit(second), 1u);
}

TEST_F(ServiceWin32Test, StartPauseContinueStopAndTheStateChannel)
{
    test::WriteFileBytes(m_folder.File("Options.ini"), "[Upload]\r\ndisable=1\r\n[Download]\r\nPhp=\r\n");
    ASSERT_EQ(Run(m_program, "/install /silent"), 0u);
    ASSERT_TRUE(Control("ZSRService", SERVICE_START, [](SC_HANDLE s) { return StartServiceA(s, 0, nullptr); }));
    ASSERT_TRUE(Eventually([] { return StateOf("ZSRService") == SERVICE_RUNNING; }));
    EXPECT_TRUE(Eventually([&] { return ReadServiceState(m_folder.Folder()).Running; }));
    EXPECT_EQ(ReadServiceState(m_folder.Folder()), (ServiceState {true, {false, 2}, {true, 2}}));

    ASSERT_TRUE(SendControl(SERVICE_CONTROL_PAUSE));
    EXPECT_TRUE(Eventually([] { return StateOf("ZSRService") == SERVICE_PAUSED; }));
    EXPECT_TRUE(ReadServiceState(m_folder.Folder()).Running) << "paused changes only the reported state";
    ASSERT_TRUE(SendControl(SERVICE_CONTROL_CONTINUE));
    EXPECT_TRUE(Eventually([] { return StateOf("ZSRService") == SERVICE_RUNNING; }));

    // Removed while it runs: the manager keeps it until it stops.
    EXPECT_EQ(Run(m_program, "/uninstall /silent"), 0u);
    EXPECT_EQ(StateOf("ZSRService"), static_cast<DWORD>(SERVICE_RUNNING));
    ASSERT_TRUE(SendControl(SERVICE_CONTROL_STOP));
    EXPECT_TRUE(Eventually([] { return StateOf("ZSRService") != SERVICE_RUNNING && StateOf("ZSRService") != SERVICE_STOP_PENDING; }));
    EXPECT_TRUE(Eventually([&] { return !platform::ServiceProcessRunning(m_folder.Folder()); })) << "the program ended";
    EXPECT_FALSE(ReadServiceState(m_folder.Folder()).Running);
    EXPECT_TRUE(Eventually([] { return StateOf("ZSRService") == 0; })) << "gone once stopped";
}

TEST_F(ServiceWin32Test, AStartWaitsWhileAnEarlierProcessHoldsTheFolder)
{
    ASSERT_EQ(Run(m_program, "/install /silent"), 0u);
    auto earlier = std::make_unique<platform::ServiceProcessGuard>(m_folder.Folder());
    ASSERT_TRUE(earlier->Acquire(5s, 1s, [] {}));
    ASSERT_TRUE(Control("ZSRService", SERVICE_START, [](SC_HANDLE s) { return StartServiceA(s, 0, nullptr); }));
    Sleep(3000);
    EXPECT_EQ(StateOf("ZSRService"), static_cast<DWORD>(SERVICE_START_PENDING)) << "still waiting for the earlier process";
    earlier.reset();
    EXPECT_TRUE(Eventually([] { return StateOf("ZSRService") == SERVICE_RUNNING; }));
}

TEST_F(ServiceWin32Test, StartedByHandTheProgramEndsAndWritesTheSystemsText)
{
    EXPECT_EQ(Run(m_program, ""), 1u);
    // The event log is seen through Wine's "eventlog" channel, which
    // scripts/test.sh sends to this file.
    const std::string channel = std::string("Z:") + ZSR_SOURCE_DIR + "/build/windows/wine-session.log";
    if (!std::filesystem::exists(channel))
        GTEST_SKIP() << "no event-log channel: run through scripts/test.sh";
    std::ifstream file(channel, std::ios::binary);
    const std::string seen((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string expected = platform::SystemErrorText(1063);
    EXPECT_NE(seen.find(expected.substr(0, 40)), std::string::npos) << expected;
}

}  // namespace
}  // namespace zsr
