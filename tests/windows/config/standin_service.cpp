// A stand-in for the service program in the status-poll test: with "/install"
// it enters itself as "ZSRService", with "/uninstall" it removes that entry,
// and started by the Service Control Manager it runs until told to stop.
#include <windows.h>

#include <cstring>

namespace {

constexpr char kName[] = "ZSRService";

SERVICE_STATUS_HANDLE g_status = nullptr;
HANDLE g_stop = nullptr;

void Report(DWORD state)
{
    SERVICE_STATUS status {};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    // A stop is accepted only while running, so no second one arrives once the stop is pending.
    status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
    SetServiceStatus(g_status, &status);
}

DWORD WINAPI Handler(DWORD control, DWORD, void*, void*)
{
    if (control == SERVICE_CONTROL_STOP) {
        Report(SERVICE_STOP_PENDING);
        // Only wakes ServiceMain, which reports the stopped state itself.
        SetEvent(g_stop);
    }
    return NO_ERROR;
}

void WINAPI ServiceMain(DWORD, char**)
{
    g_status = RegisterServiceCtrlHandlerExA(kName, Handler, nullptr);
    // The event must exist before RUNNING is reported, since a stop may arrive from then on. Once
    // set it stays set, so a stop that comes before the wait is not lost.
    g_stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    Report(SERVICE_RUNNING);
    WaitForSingleObject(g_stop, INFINITE);
    Report(SERVICE_STOPPED);
}

int Install()
{
    char path[MAX_PATH] {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    // Started on demand, so the new entry stays stopped until someone starts it. An existing entry
    // of this name makes the call fail and the exit code 1.
    SC_HANDLE service = CreateServiceA(manager, kName, kName, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
        SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, path, nullptr, nullptr, nullptr, nullptr, nullptr);
    const int result = service ? 0 : 1;
    if (service)
        CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return result;
}

int Uninstall()
{
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    SC_HANDLE service = OpenServiceA(manager, kName, SERVICE_ALL_ACCESS);
    // DeleteService only marks the entry; it goes once the service has stopped and its open
    // handles are closed.
    const int result = service && DeleteService(service) ? 0 : 1;
    if (service)
        CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "/install") == 0)
        return Install();
    if (argc > 1 && std::strcmp(argv[1], "/uninstall") == 0)
        return Uninstall();
    SERVICE_TABLE_ENTRYA table[] = {{const_cast<char*>(kName), ServiceMain}, {nullptr, nullptr}};
    // Blocks until the service has stopped; fails, giving 1, when the Service Control Manager did
    // not start the program.
    return StartServiceCtrlDispatcherA(table) ? 0 : 1;
}
