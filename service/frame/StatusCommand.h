// /status: how the service of this program's folder is doing, for monitoring
// agents and for people at a prompt. It reads the state file and the health
// file of the folder and nothing else, writes nothing and takes no lock, so
// any local account may run it beside the running service.
#pragma once

#include <string>

#include "service/frame/CommandLine.h"
#include "service/health/StatusReport.h"

namespace zsr {

// The health file of `programFolder` as the report takes it.
HealthRead ReadHealthFile(const std::string& programFolder);

// Writes the report's lines to the caller's console or standard output and
// returns its exit code: 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN.
int RunStatusCommand(const std::string& programFolder, const CommandLine& commandLine);

}  // namespace zsr
