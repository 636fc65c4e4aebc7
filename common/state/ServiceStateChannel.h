// The channel from the service to its tray companions: the file
// "ZSRService.state" (kServiceStateFileName) in the program folder, replaced
// whole (atomically) only when the state changes, and naming the process that
// wrote it, so that a companion tells whether that process still lives. Nothing goes out per tick
// unless the state changed; a companion started late reads the current state;
// a dead service shows as not running at the companion's next look.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "common/state/ServiceState.h"

namespace zsr {

std::string ServiceStatePath(const std::string& programFolder);

class ServiceStatePublisher {
public:
    // `programFolder` ends in a path separator. Each state goes out with
    // `publisher` as the process that wrote it.
    explicit ServiceStatePublisher(
        std::string programFolder, const platform::ProcessIdentity& publisher = platform::CurrentProcessIdentity());

    // Any thread. Writes the state when it differs from the last one written;
    // a failed write is tried again with the next change. Whether anyone reads
    // it is no concern of the service, so a failure is not raised.
    void Publish(const ServiceState& state);

private:
    std::string m_path;
    platform::ProcessIdentity m_publisher;
    std::mutex m_lock;
    std::optional<ServiceState> m_written;
};

// Whether the process that published a state still lives.
using ProcessAliveCheck = std::function<bool(const platform::ProcessIdentity& publisher)>;

// The state as a companion sees it: not running unless its published state
// says running and the process that published it is alive (`processAlive`,
// asked only then).
ServiceState ReadServiceState(const std::string& programFolder, const ProcessAliveCheck& processAlive);
// The same, the process asked of the system in a way that grants the
// companion nothing and needs nothing of the service's own account
// (platform::ServiceProcessAlive).
ServiceState ReadServiceState(const std::string& programFolder);

}  // namespace zsr
