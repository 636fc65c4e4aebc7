// The service program's run, whichever system runs it: with /install or
// /uninstall it registers or removes the service and tells the user in a box;
// with /status it tells how the running service is doing; without a switch it
// is the service, in the frame the system runs services in.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "service/frame/ServiceEventLog.h"

namespace zsr {

// Runs the service for the program's folder, its event-log entries going to
// `eventLog`; returns the program's exit code.
using ServiceFrame = std::function<int(const std::string& programFolder, const ServiceEventLog& eventLog)>;

// `arguments` without the program's own name. Returns the program's exit code.
int RunServiceProgram(const std::vector<std::string>& arguments, const ServiceFrame& runService);

}  // namespace zsr
