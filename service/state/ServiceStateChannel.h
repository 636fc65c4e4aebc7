// The channel from the service to its tray companions: the file
// "ZSRService.state" in the program folder, replaced whole (atomically) only
// when the state changes, and the service process guard, which tells whether
// the process that wrote it still lives. Nothing goes out per tick unless
// the state changed; a companion started late reads the current state; a
// dead service shows as not running at the companion's next look.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "service/state/ServiceState.h"

namespace zsr {

std::string ServiceStatePath(const std::string& programFolder);

class ServiceStatePublisher {
public:
    // `programFolder` ends in a path separator.
    explicit ServiceStatePublisher(std::string programFolder);

    // Any thread. Writes the state when it differs from the last one written;
    // a failed write is tried again with the next change. Whether anyone reads
    // it is no concern of the service, so a failure is not raised.
    void Publish(const ServiceState& state);

private:
    std::string m_path;
    std::mutex m_lock;
    std::optional<ServiceState> m_written;
};

// The state as a companion sees it: not running unless the service's process
// is alive (`processAlive`, asked only when the published state says running)
// and its published state says running.
ServiceState ReadServiceState(const std::string& programFolder, const std::function<bool()>& processAlive);
// The same, the process asked of the system in a way that grants the
// companion nothing (platform::ServiceProcessRunning).
ServiceState ReadServiceState(const std::string& programFolder);

}  // namespace zsr
