// Windows: StartServiceCtrlDispatcherA on the caller's thread; the service
// main routine registers the handler, starts the worker and waits for it; the
// handler only posts the request to the worker's queue.
#include "platform/service_dispatcher.h"

#include <windows.h>

#include <exception>
#include <mutex>
#include <thread>

#include "base/Error.h"
#include "platform/system_error_text.h"

namespace zsr::platform {
namespace {

// Runs the process as a single Windows service. RunServiceDispatcher publishes a stack-held
// Dispatch through g_dispatch and blocks in the manager's dispatcher, which calls ServiceMain on
// another thread; that one starts the worker thread and waits for it. Control requests travel from
// ControlHandler as thread messages to the worker's loop. Status goes back through SetStatus,
// whose lock keeps the check point and the report in step when threads report at once.
constexpr UINT kControlMessage = WM_USER + 1;

// One service per process, so the routines the manager calls find it here.
struct Dispatch {
    std::string name;
    std::function<ServiceWorker(const ServiceStatusReport&)> onServiceMain;
    SERVICE_STATUS_HANDLE statusHandle = nullptr;
    std::mutex statusLock;
    DWORD checkPoint = 0;
    DWORD workerThreadId = 0;
};
Dispatch* g_dispatch = nullptr;

bool IsPending(DWORD state)
{
    return state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING || state == SERVICE_CONTINUE_PENDING
        || state == SERVICE_PAUSE_PENDING;
}

void SetStatus(DWORD state, bool acceptsControls, DWORD waitHint)
{
    const std::lock_guard<std::mutex> guard(g_dispatch->statusLock);
    SERVICE_STATUS status {};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS;
    status.dwCurrentState = state;
    status.dwControlsAccepted
        = acceptsControls ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_PAUSE_CONTINUE | SERVICE_ACCEPT_SHUTDOWN : 0;
    status.dwWin32ExitCode = 0;
    status.dwServiceSpecificExitCode = 0;
    // Each pending report raises the check point so that the manager sees progress, and a settled
    // state resets it: start pending twice, then running, gives 1, 2, 0.
    status.dwCheckPoint = IsPending(state) ? ++g_dispatch->checkPoint : (g_dispatch->checkPoint = 0);
    status.dwWaitHint = waitHint;
    if (!SetServiceStatus(g_dispatch->statusHandle, &status))
        throw Error(SystemErrorText(GetLastError()));
}

DWORD WINAPI ControlHandler(DWORD code, DWORD, void*, void*)
{
    PostThreadMessageA(g_dispatch->workerThreadId, kControlMessage, code, 0);
    return NO_ERROR;
}

void WINAPI ServiceMain(DWORD, char**)
{
    g_dispatch->statusHandle = RegisterServiceCtrlHandlerExA(g_dispatch->name.c_str(), ControlHandler, nullptr);
    if (!g_dispatch->statusHandle)
        return;
    const ServiceStatusReport report = [](uint32_t state, bool accepts, uint32_t waitHint) { SetStatus(state, accepts, waitHint); };
    ServiceWorker worker = g_dispatch->onServiceMain(report);

    HANDLE queueReady = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread thread([&] {
        MSG message;
        // PostThreadMessageA fails for a thread that has no message queue, so the queue must exist
        // before the thread id is stored.
        PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // makes the queue
        g_dispatch->workerThreadId = GetCurrentThreadId();
        SetEvent(queueReady);
        try {
            // A false Start ends the thread without entering the loop, and ServiceMain then
            // reports the service stopped.
            if (!worker.Start())
                return;
            while (GetMessageA(&message, nullptr, 0, 0) > 0) {
                // wParam is the control code ControlHandler posted; a true result from Control
                // ends the loop and with it the service.
                if (message.message == kControlMessage && worker.Control(static_cast<uint32_t>(message.wParam)))
                    return;
            }
        } catch (const std::exception& failure) {
            worker.Failed(failure.what());
        }
    });
    WaitForSingleObject(queueReady, INFINITE);
    CloseHandle(queueReady);
    // The lambda borrows worker from this frame, so the frame must outlive the thread.
    thread.join();
    try {
        report(SERVICE_STOPPED, false, 5000);
    } catch (const Error&) {
        // The manager is gone; nobody is left to report to.
    }
}

}  // namespace

void RunServiceDispatcher(
    const std::string& serviceName, std::function<ServiceWorker(const ServiceStatusReport& report)> onServiceMain)
{
    Dispatch dispatch;
    dispatch.name = serviceName;
    dispatch.onServiceMain = std::move(onServiceMain);
    g_dispatch = &dispatch;
    SERVICE_TABLE_ENTRYA table[] = {{dispatch.name.data(), ServiceMain}, {nullptr, nullptr}};
    const BOOL connected = StartServiceCtrlDispatcherA(table);
    // Read at once, before another call can replace the code; it counts only when the dispatcher
    // failed.
    const DWORD error = GetLastError();
    g_dispatch = nullptr;
    if (!connected)
        throw Error(SystemErrorText(error));
}

}  // namespace zsr::platform
