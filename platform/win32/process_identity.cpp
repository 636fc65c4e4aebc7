// Windows: whether the service runs is asked of the Service Control Manager,
// which any user may query and which holds nothing a starting service waits
// for. The published process must be the one the manager names: a state file
// left by an earlier run of the service never shows a later run's process.
#include "platform/process_identity.h"

#include <windows.h>

#include <string>

namespace zsr::platform {
namespace {

uint64_t CreationTime(HANDLE process)
{
    FILETIME created {};
    FILETIME exited {};
    FILETIME kernel {};
    FILETIME user {};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user))
        return 0;
    return (static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// Whether the process `processId` has ended. Where the asker may not look at
// it (a standard user and a process of the system account), the manager's
// word stands.
bool ProcessEnded(DWORD processId)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (!process)
        return GetLastError() != ERROR_ACCESS_DENIED;
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

}  // namespace

ProcessIdentity CurrentProcessIdentity()
{
    return {GetCurrentProcessId(), CreationTime(GetCurrentProcess())};
}

bool ServiceProcessAlive(std::string_view serviceName, const ProcessIdentity& publisher)
{
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager)
        return false;
    SC_HANDLE service = OpenServiceA(manager, std::string(serviceName).c_str(), SERVICE_QUERY_STATUS);
    SERVICE_STATUS_PROCESS status {};
    DWORD size = 0;
    const bool queried = service
        && QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status), sizeof status, &size);
    if (service)
        CloseServiceHandle(service);
    CloseServiceHandle(manager);
    if (!queried || status.dwProcessId == 0 || status.dwProcessId != publisher.Id)
        return false;
    switch (status.dwCurrentState) {
    case SERVICE_RUNNING:
    case SERVICE_PAUSED:
    case SERVICE_PAUSE_PENDING:
    case SERVICE_CONTINUE_PENDING:
        // Wine's manager goes on naming a killed service's process.
        return !ProcessEnded(status.dwProcessId);
    default:
        return false;
    }
}

}  // namespace zsr::platform
