// Tells systemd, which runs the service program in the foreground, how the
// service is doing: "READY=1" once the start handler has run, "STOPPING=1"
// when a stop begins. The datagram goes to the socket named in NOTIFY_SOCKET;
// without it nothing happens. POSIX only: on Windows the frame reports to the
// Service Control Manager instead.
#pragma once

#include <string>

namespace zsr::platform {

void NotifyServiceManager(const std::string& state);

}  // namespace zsr::platform
