// The service program run as the service in the foreground of its process,
// as systemd runs it (or a user by hand): the Linux frame around TZSRService.
#pragma once

#include <string>

#include "service/frame/ServiceEventLog.h"

namespace zsr {

// Creates the event loop and TZSRService for `programFolder`, runs
// ServiceStart, reports readiness, and serves the ticks until a stop request;
// then the running tick ends and so does the program. Errors that escape a
// tick and failures of the start and the stop go to `eventLog`. Returns the
// exit code: 0 after a stop, 1 after a failed start.
int RunForegroundService(const std::string& programFolder, const ServiceEventLog& eventLog);

}  // namespace zsr
