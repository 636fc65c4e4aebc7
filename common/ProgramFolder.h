// What the programs of one folder share: the files they meet in it and the
// names they are known by. The files keep these names and this folder from
// release to release: a tray companion that runs through an upgrade goes on
// reading what the new service writes.
#pragma once

#include <string>

#include "platform/paths.h"

namespace zsr {

// The settings, written by the configuration program, read by the service at its start.
inline constexpr char kSettingsFileName[] = "Options.ini";
// The service's logs; the tray companion and the configuration program show the first two.
inline constexpr char kUploadLogFileName[] = "Upload.log";
inline constexpr char kDownloadLogFileName[] = "Download.log";
inline constexpr char kErrorLogFileName[] = "Error.log";
// What the service publishes for its tray companions (common/state).
inline constexpr char kServiceStateFileName[] = "ZSRService.state";
// How the service is doing, for monitoring agents and the /status command (service/health).
inline constexpr char kServiceHealthFileName[] = "ZSRService.health";
// Held by the running service, so that one service process works in the folder at a time.
inline constexpr char kServiceLockFileName[] = "ZSRService.lock";

// The service's name with the system's service manager and in the event log.
inline constexpr char kServiceName[] = "ZSRService";

// The three programs. Each one's file is its name with the platform's ending
// (ProgramFileName).
inline constexpr char kServiceProgram[] = "ZOFASentrelService";
inline constexpr char kConfigProgram[] = "ZOFASentrelConfig";
inline constexpr char kTrayProgram[] = "ZOFASentrelTray";

// A program's file name on this platform: "ZOFASentrelConfig.exe" on Windows,
// "ZOFASentrelConfig" on Linux.
inline std::string ProgramFileName(const char* program) { return program + std::string(platform::kProgramFileEnding); }

}  // namespace zsr
