/*
 * Drives one registered service from outside: child processes install and remove it, short manager
 * connections start, control and query it, and the lock file in its folder shows whether a process
 * still holds that folder. A start or control request can return before the service reaches its
 * new state, so callers follow it with Eventually on StateInManager. The service name is the same
 * for every test, so TearDown has to free it before the next install.
 */
#include "tests/windows/service/ServiceProgramFixture.h"

#include <cstdlib>
#include <filesystem>

#include "platform/paths.h"

namespace zsr::test {

namespace {

constexpr char kServiceName[] = "ZSRService";

std::string BuiltServiceProgram()
{
    return platform::RunningProgramFolder() + "..\\..\\..\\apps\\ZOFASentrelService.exe";
}

// Opens both handles for a single action and closes them before returning. This matters on
// removal: the manager drops a deleted service only once its open handles are closed. An
// unregistered service, a refused right and a failed action all come back as false.
bool Control(DWORD access, const std::function<BOOL(SC_HANDLE)>& action)
{
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE service = manager ? OpenServiceA(manager, kServiceName, access) : nullptr;
    const bool done = service && action(service);
    if (service)
        CloseServiceHandle(service);
    if (manager)
        CloseServiceHandle(manager);
    return done;
}

}  // namespace

std::string FromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool Eventually(const std::function<bool()>& condition, int tries)
{
    for (int i = 0; i < tries; ++i) {
        if (condition())
            return true;
        Sleep(50);
    }
    // One last look after the final sleep, so 200 tries give the condition about ten seconds, and
    // zero tries still check once.
    return condition();
}

HANDLE Launch(const std::string& program, const std::string& arguments, HANDLE errorOutput)
{
    std::string commandLine = "\"" + program + "\" " + arguments;
    STARTUPINFOA startup {};
    startup.cb = sizeof startup;
    if (errorOutput) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdError = errorOutput;
        startup.hStdOutput = errorOutput;
    }
    PROCESS_INFORMATION process {};
    // Handles are inherited only when output is redirected, and `errorOutput` must itself be
    // inheritable.
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, errorOutput != nullptr, 0, nullptr, nullptr,
            &startup, &process))
        return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

DWORD WaitForExit(HANDLE process)
{
    // A timeout does not end the process, but its handle is closed all the same, so the caller
    // must not use it again. For the null handle of a failed launch the code stays STILL_ACTIVE,
    // which RunProgram's callers see as a nonzero result.
    WaitForSingleObject(process, 60000);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code;
}

DWORD RunProgram(const std::string& program, const std::string& arguments) { return WaitForExit(Launch(program, arguments)); }

ProgramOutput RunReadingOutput(const std::string& program, const std::string& arguments)
{
    ProgramOutput run;
    SECURITY_ATTRIBUTES inherited {sizeof inherited, nullptr, TRUE};
    HANDLE reader = nullptr;
    HANDLE writer = nullptr;
    if (!CreatePipe(&reader, &writer, &inherited, 0))
        return run;
    // The child should inherit only the writing end.
    SetHandleInformation(reader, HANDLE_FLAG_INHERIT, 0);
    const HANDLE process = Launch(program, arguments, writer);
    // Only the child holds the writing end now: the reads end with its exit.
    CloseHandle(writer);
    char buffer[4096];
    DWORD got = 0;
    // Reading comes before waiting for the exit, since a child that fills the pipe would block
    // until someone drains it.
    while (process && ReadFile(reader, buffer, sizeof buffer, &got, nullptr) && got > 0)
        run.output.append(buffer, got);
    CloseHandle(reader);
    if (process)
        run.code = WaitForExit(process);
    return run;
}

DWORD StateInManager()
{
    // Real states start at 1 (SERVICE_STOPPED), which leaves 0 free for a failed query.
    SERVICE_STATUS status {};
    return Control(SERVICE_QUERY_STATUS, [&](SC_HANDLE service) { return QueryServiceStatus(service, &status); })
        ? status.dwCurrentState
        : 0;
}

DWORD ProcessInManager()
{
    SERVICE_STATUS_PROCESS status {};
    DWORD size = 0;
    return Control(SERVICE_QUERY_STATUS,
               [&](SC_HANDLE service) {
                   return QueryServiceStatusEx(
                       service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status), sizeof status, &size);
               })
        ? status.dwProcessId
        : 0;
}

bool StartTheService()
{
    return Control(SERVICE_START, [](SC_HANDLE service) { return StartServiceA(service, 0, nullptr); });
}

bool SendControl(DWORD code)
{
    // Both rights are requested together so that one open serves pause, continue and stop.
    return Control(SERVICE_PAUSE_CONTINUE | SERVICE_STOP, [code](SC_HANDLE service) {
        SERVICE_STATUS status {};
        return ControlService(service, code, &status);
    });
}

bool GuardHeld(const std::string& folder)
{
    HANDLE lock = CreateFileA((folder + "ZSRService.lock").c_str(), GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    // Only a sharing violation counts as held; a missing lock file means no holder.
    if (lock == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(lock);
    return false;
}

void ClearDemoData(const std::string& dataFolder)
{
    std::error_code ignored;
    for (const char* folder : {"outbox", "delivered", "received", "control"})
        std::filesystem::remove_all(dataFolder + folder, ignored);
    std::filesystem::remove(dataFolder + "journal.log", ignored);
}

std::string BoxText(const char* caption, HWND& box)
{
    // Waits for the text control as well as the window, and leaves the window in `box` so the
    // caller can close it.
    if (!Eventually([&] { return (box = FindWindowA("#32770", caption)) != nullptr && GetDlgItem(box, 0xFFFF); }))
        return "";
    char text[2048] {};
    GetWindowTextA(GetDlgItem(box, 0xFFFF), text, sizeof text);
    return text;
}

std::string TracedLine(const std::string& trace, const std::string& part, size_t from)
{
    const size_t at = trace.find(part, from);
    if (at == std::string::npos)
        return "";
    // In "ab\ncd\nef" the part "d" is found at 4, the line starts at 3 and ends at 5, giving "cd".
    // A last line without a newline runs to the end of the trace.
    const size_t start = trace.rfind('\n', at) == std::string::npos ? 0 : trace.rfind('\n', at) + 1;
    return trace.substr(start, trace.find('\n', at) - start);
}

void ServiceProgramTest::SetUp()
{
    m_program = m_folder.File("ZOFASentrelService.exe");
    ASSERT_TRUE(CopyFileA(BuiltServiceProgram().c_str(), m_program.c_str(), FALSE)) << BuiltServiceProgram();
    // Tests that need other settings overwrite this file before InstallAndStart.
    WriteFileBytes(m_folder.File("Options.ini"), "[Upload]\r\ndisable=1\r\n[Download]\r\ndisable=1\r\n");
}

void ServiceProgramTest::InstallAndStart()
{
    // A failed ASSERT leaves this method only; the calling test carries on.
    ASSERT_EQ(RunProgram(m_program, "/install /silent"), 0u);
    ASSERT_TRUE(StartTheService());
    ASSERT_TRUE(Eventually([] { return StateInManager() == SERVICE_RUNNING; }));
}

// /uninstall of a missing service would wait for its error box to be closed,
// so it runs only while the service is registered.
void ServiceProgramTest::TearDown()
{
    if (StateInManager() == 0)
        return;
    SendControl(SERVICE_CONTROL_STOP);
    Eventually([] { return StateInManager() == SERVICE_STOPPED || StateInManager() == 0; });
    // Asked again because a service already uninstalled while running disappears once it stops.
    if (StateInManager() != 0)
        RunProgram(m_program, "/uninstall /silent");
    Eventually([] { return StateInManager() == 0; });
}

}  // namespace zsr::test
