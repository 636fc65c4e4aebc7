// The service program run by the Service Control Manager, through its
// dispatcher (platform/service_dispatcher.h): the Windows frame around
// TZSRService. The main thread serves TZSRService's ticks, the dispatcher's
// thread talks to the manager, and a worker thread serves its requests
// (ServiceControlFrame).
#pragma once

#include <string>

#include "service/frame/ServiceEventLog.h"

namespace zsr {

// Creates the event loop and TZSRService for `programFolder` and serves the
// ticks until the manager's stop has run. Errors that escape a tick, the
// manager's refusals and failures of the start and the stop go to
// `eventLog`. Returns the exit code: 1 when the dispatcher could not run.
int RunDispatchedService(const std::string& programFolder, const ServiceEventLog& eventLog);

}  // namespace zsr
