// The service program under Wine's Service Control Manager: registering,
// starting, pausing and stopping it, its state channel and its one-process
// guard; started by hand, its event-log entry.
#include <windows.h>

#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "platform/paths.h"
#include "platform/process_identity.h"
#include "platform/service_process_guard.h"
#include "platform/system_error_text.h"
#include "common/ProgramFolder.h"
#include "common/state/ServiceState.h"
#include "common/state/ServiceStateChannel.h"
#include "tests/windows/service/ServiceProgramFixture.h"

namespace zsr::test {
namespace {

using namespace std::chrono_literals;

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
    EXPECT_TRUE(Eventually([&] { return !GuardHeld(m_folder.Folder()); })) << "the program ended";
    EXPECT_FALSE(ReadServiceState(m_folder.Folder()).Running);
    EXPECT_TRUE(Eventually([] { return StateInManager() == 0; })) << "gone once stopped";
}

TEST_F(ServiceProgramTest, AStartWaitsWhileAnEarlierProcessHoldsTheFolder)
{
    ASSERT_EQ(RunProgram(m_program, "/install /silent"), 0u);
    auto earlier = std::make_unique<platform::ServiceProcessGuard>(m_folder.Folder() + kServiceLockFileName);
    ASSERT_TRUE(earlier->Acquire(5s, 1s, [] {}));
    ASSERT_TRUE(StartTheService());
    Sleep(3000);
    EXPECT_EQ(StateInManager(), static_cast<DWORD>(SERVICE_START_PENDING)) << "still waiting for the earlier process";
    earlier.reset();
    EXPECT_TRUE(Eventually([] { return StateInManager() == SERVICE_RUNNING; }));
}

// The SIDs of ordinary users, in any combination.
bool OrdinaryUsers(PSID sid)
{
    for (const char* text : {"S-1-1-0", "S-1-5-32-545", "S-1-5-4", "S-1-5-11"}) {
        PSID users = nullptr;
        ConvertStringSidToSidA(text, &users);
        const bool same = EqualSid(sid, users);
        LocalFree(users);
        if (same)
            return true;
    }
    return false;
}

// Under Wine everything runs as an administrator, so the proof is what the
// guard's rights say: read back from the file the running service holds,
// no entry lets Everyone, Users, Interactive or Authenticated Users in.
TEST_F(ServiceProgramTest, NoOrdinaryUserMayOpenTheGuard)
{
    ASSERT_EQ(RunProgram(m_program, "/install /silent"), 0u);
    ASSERT_TRUE(StartTheService());
    ASSERT_TRUE(Eventually([] { return StateInManager() == SERVICE_RUNNING; }));
    EXPECT_TRUE(GuardHeld(m_folder.Folder())) << "held open without sharing";

    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL dacl = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoA(m_folder.File("ZSRService.lock").c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                  nullptr, nullptr, &dacl, nullptr, &descriptor),
        static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_NE(dacl, nullptr) << "a missing DACL lets everyone in";
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACE_HEADER* header = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, reinterpret_cast<void**>(&header)));
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE)
            continue;
        const auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
        EXPECT_FALSE(OrdinaryUsers(const_cast<DWORD*>(&ace->SidStart))) << "entry " << i << " mask " << ace->Mask;
    }
    LocalFree(descriptor);
}

// What the tray asks (the manager's state and process) holds nothing: a tray
// companion of the folder and a thread asking all the time cannot keep the
// service from starting, and the answer tells running from stopped and killed.
TEST_F(ServiceProgramTest, WhatTheTrayAsksHoldsNothingAndTellsRunningFromStoppedAndKilled)
{
    const std::string tray = m_folder.File("ZOFASentrelTray.exe");
    ASSERT_TRUE(CopyFileA((platform::RunningProgramFolder() + "..\\..\\..\\apps\\ZOFASentrelTray.exe").c_str(), tray.c_str(), FALSE));
    struct Askers {
        HANDLE companion;
        std::atomic<bool> asking {true};
        std::thread asker;
        ~Askers()
        {
            asking = false;
            asker.join();
            TerminateProcess(companion, 0);
            WaitForExit(companion);
        }
    };
    Askers askers {Launch(tray, "")};
    ASSERT_NE(askers.companion, nullptr);
    askers.asker = std::thread([&] {
        while (askers.asking)
            ReadServiceState(m_folder.Folder());
    });
    // Whether the process that the state file names lives, as the companion asks.
    const auto publisher = [&]() -> platform::ProcessIdentity {
        const auto published = ParseServiceState(ReadFileBytes(ServiceStatePath(m_folder.Folder())));
        return published ? published->Publisher : platform::ProcessIdentity {};
    };
    const auto running = [&] { return platform::ServiceProcessAlive(kServiceName, publisher()); };

    ASSERT_EQ(RunProgram(m_program, "/install /silent"), 0u);
    EXPECT_FALSE(running()) << "installed, not started";
    ASSERT_TRUE(StartTheService());
    EXPECT_TRUE(Eventually([] { return StateInManager() == SERVICE_RUNNING; }, 100)) << "started within five seconds";
    EXPECT_TRUE(running());
    EXPECT_EQ(publisher().Id, ProcessInManager()) << "the service names its own process";
    EXPECT_NE(publisher().Start, 0u);
    EXPECT_FALSE(platform::ServiceProcessAlive(kServiceName, {publisher().Id + 4, publisher().Start}))
        << "another process than the one the manager names";
    ASSERT_TRUE(SendControl(SERVICE_CONTROL_PAUSE));
    EXPECT_TRUE(Eventually([] { return StateInManager() == SERVICE_PAUSED; }));
    EXPECT_TRUE(running()) << "paused";
    ASSERT_TRUE(SendControl(SERVICE_CONTROL_STOP));
    EXPECT_TRUE(Eventually([&] { return !running(); })) << "stopped";

    ASSERT_TRUE(Eventually([&] { return StateInManager() == SERVICE_STOPPED && !GuardHeld(m_folder.Folder()); }));
    ASSERT_TRUE(StartTheService());
    ASSERT_TRUE(Eventually([&] { return running(); }));
    HANDLE service = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, ProcessInManager());
    ASSERT_NE(service, nullptr);
    TerminateProcess(service, 1);
    WaitForSingleObject(service, 10000);
    CloseHandle(service);
    EXPECT_FALSE(running()) << "killed, though Wine's manager still reports it running";
    // Wine's manager starts a killed service again, so the fixture can stop it.
    EXPECT_TRUE(StartTheService());
    EXPECT_TRUE(Eventually([&] { return running(); }));
}

}  // namespace
}  // namespace zsr::test
