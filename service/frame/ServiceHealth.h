// What both frames give the health publisher of a running service: the health
// file beside the state file, the version, the backlog count and local times.
#pragma once

#include <functional>
#include <string>

#include "service/health/HealthPublisher.h"

namespace zsr {

// `statusLine`: where the status line goes (systemd's STATUS=); may be empty.
HealthOutlets ServiceHealthOutlets(
    const std::string& programFolder, std::function<void(const std::string& line)> statusLine = {});

}  // namespace zsr
