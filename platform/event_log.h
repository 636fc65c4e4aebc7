// The system's log for errors of a program without a window: the Windows
// application event log; syslog on Linux (echoed to stderr when the program
// was not started by systemd, so a run by hand shows it too).
#pragma once

#include <string>

namespace zsr::platform {

// One error entry under the source name `source`, with `text` as its one string.
void ReportEventLogError(const std::string& source, const std::string& text);

}  // namespace zsr::platform
