// The service program under Wine's Service Control Manager: registering,
// starting, pausing and stopping it, its state channel and its one-process
// guard; started by hand, its event-log entry.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/paths.h"
#include "platform/service_process_guard.h"
#include "platform/win32/system_error_text.h"
#include "service/state/ServiceStateChannel.h"
#include "tests/windows/service/ServiceProgramFixture.h"

namespace zsr::test {
namespace {

using namespace std::chrono_literals;

// The line of `trace` that holds `start`, without its end; empty if none.
std::string TracedLine(const std::string& trace, const std::string& start)
{
    const size_t at = trace.find(start);
    return at == std::string::npos ? "" : trace.substr(at, trace.find('\n', at) - at);
}

// First, while no "ZSRService" is registered. Wine cannot read its event log
// back, but its debug channels trace every call: the source's name
// (RegisterEventSource), the entry's type, category and event number
// (ReportEvent's arguments) and its text ("eventlog"). They go to the standard
// error that with-wine-stderr.sh catches.
TEST_F(ServiceProgramTest, StartedByHandTheProgramEndsAndLogsTheSystemsText1063)
{
    const char* traceFile = std::getenv("ZSR_TEST_WINE_STDERR");
    ASSERT_NE(traceFile, nullptr) << "run through with-wine-stderr.sh";
    char previous[256] {};
    const bool hadDebug = GetEnvironmentVariableA("WINEDEBUG", previous, sizeof previous) > 0;
    SetEnvironmentVariableA("WINEDEBUG", "-all,err+eventlog,fixme+advapi");
    HANDLE process = Launch(m_program, "");
    SetEnvironmentVariableA("WINEDEBUG", hadDebug ? previous : nullptr);
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(WaitForExit(process), 1u);
    EXPECT_FALSE(ReadServiceState(m_folder.Folder()).Running);

    const std::string trace = ReadFileBytes(traceFile);
    EXPECT_NE(TracedLine(trace, "fixme:advapi:RegisterEventSourceA ((null),\"ZOFASentrelService.exe\")"), "")
        << "the dispatcher's source is the program's file name\n" << trace;
    // Handle, then type (error), category 0, event 0, no user, one string.
    const std::string report = TracedLine(trace, "fixme:advapi:ReportEventA (");
    EXPECT_NE(report.find(",0x0001,0x0000,0x00000000,0000000000000000,0x0001,"), std::string::npos) << report;
    EXPECT_NE(TracedLine(trace, "err:eventlog:ReportEventW L\"" + platform::SystemErrorText(1063) + "\""), "") << trace;
}

TEST_F(ServiceProgramTest, InstallTwiceShowsTheSystemsError1073InABox)
{
    EXPECT_EQ(RunProgram(m_program, "/install /silent"), 0u);
    EXPECT_EQ(FindWindowA("#32770", "Information"), nullptr) << "/silent shows nothing on success";
    EXPECT_EQ(StateInManager(), static_cast<DWORD>(SERVICE_STOPPED));

    HANDLE second = Launch(m_program, "-INSTALL ");
    HWND box = nullptr;
    const std::string text = BoxText("Error", box);
    EXPECT_EQ(text, "Service \"ZSRService\" failed to install with error: \"System Error.  Code: 1073.\r\n"
            + platform::SystemErrorText(1073) + "\"");
    if (box)
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(WaitForExit(second), 1u);
}

TEST_F(ServiceProgramTest, StartPauseContinueStopAndTheStateChannel)
{
    WriteFileBytes(m_folder.File("Options.ini"), "[Upload]\r\ndisable=1\r\n[Download]\r\nPhp=\r\n");
    ASSERT_EQ(RunProgram(m_program, "/install /silent"), 0u);
    ASSERT_TRUE(StartTheService());
    ASSERT_TRUE(Eventually([] { return StateInManager() == SERVICE_RUNNING; }));
    EXPECT_TRUE(Eventually([&] { return ReadServiceState(m_folder.Folder()).Running; }));
    EXPECT_EQ(ReadServiceState(m_folder.Folder()), (ServiceState {true, {false, 2}, {true, 2}}));

    ASSERT_TRUE(SendControl(SERVICE_CONTROL_PAUSE));
    EXPECT_TRUE(Eventually([] { return StateInManager() == SERVICE_PAUSED; }));
    EXPECT_TRUE(ReadServiceState(m_folder.Folder()).Running) << "paused changes only the reported state";
    ASSERT_TRUE(SendControl(SERVICE_CONTROL_CONTINUE));
    EXPECT_TRUE(Eventually([] { return StateInManager() == SERVICE_RUNNING; }));

    // Removed while it runs: the manager keeps it until it stops.
    EXPECT_EQ(RunProgram(m_program, "/uninstall /silent"), 0u);
    EXPECT_EQ(StateInManager(), static_cast<DWORD>(SERVICE_RUNNING));
    ASSERT_TRUE(SendControl(SERVICE_CONTROL_STOP));
    EXPECT_TRUE(Eventually([] { return StateInManager() != SERVICE_RUNNING && StateInManager() != SERVICE_STOP_PENDING; }));
    EXPECT_TRUE(Eventually([&] { return !platform::ServiceProcessRunning(m_folder.Folder()); })) << "the program ended";
    EXPECT_FALSE(ReadServiceState(m_folder.Folder()).Running);
    EXPECT_TRUE(Eventually([] { return StateInManager() == 0; })) << "gone once stopped";
}

TEST_F(ServiceProgramTest, AStartWaitsWhileAnEarlierProcessHoldsTheFolder)
{
    ASSERT_EQ(RunProgram(m_program, "/install /silent"), 0u);
    auto earlier = std::make_unique<platform::ServiceProcessGuard>(m_folder.Folder());
    ASSERT_TRUE(earlier->Acquire(5s, 1s, [] {}));
    ASSERT_TRUE(StartTheService());
    Sleep(3000);
    EXPECT_EQ(StateInManager(), static_cast<DWORD>(SERVICE_START_PENDING)) << "still waiting for the earlier process";
    earlier.reset();
    EXPECT_TRUE(Eventually([] { return StateInManager() == SERVICE_RUNNING; }));
}

}  // namespace
}  // namespace zsr::test
