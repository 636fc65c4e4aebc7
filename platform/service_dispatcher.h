// The program's connection to the Windows Service Control Manager for one
// own-process service: the dispatcher, the service main routine, the control
// handler and a worker thread with its own message queue that serves the
// requests one at a time. Windows only; on Linux systemd runs the program in
// the foreground instead (service_notify.h, stop_request.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zsr::platform {

// Reports a state (the manager's number) with a wait hint; pending states
// count their check point up. Throws zsr::Error with the system's text when
// the manager refuses the report.
using ServiceStatusReport = std::function<void(uint32_t state, bool acceptsControls, uint32_t waitHintMs)>;

// What the worker thread runs: the start (false: the worker ends at once),
// then each control request (true: the worker ends with it). An error that
// escapes the worker's loop goes to `Failed` with its message, and the
// worker ends.
struct ServiceWorker {
    std::function<bool()> Start;
    std::function<bool(uint32_t code)> Control;
    std::function<void(const std::string& message)> Failed;
};

// Connects the calling thread to the manager as the dispatcher of
// `serviceName` and returns when the manager is done with the program. Each
// start of the service calls `onServiceMain` on the service main thread to
// get the worker's calls; after the worker has ended, stopped is reported.
// Throws zsr::Error with the system's text when the dispatcher cannot connect
// (1063 for a program started by hand).
void RunServiceDispatcher(
    const std::string& serviceName, std::function<ServiceWorker(const ServiceStatusReport& report)> onServiceMain);

}  // namespace zsr::platform
