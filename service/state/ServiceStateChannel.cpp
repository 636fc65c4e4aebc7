// Publishing and reading the service state file.
#include "service/state/ServiceStateChannel.h"

#include "platform/safe_file.h"
#include "platform/service_process_guard.h"

namespace zsr {

std::string ServiceStatePath(const std::string& programFolder) { return programFolder + "ZSRService.state"; }

ServiceStatePublisher::ServiceStatePublisher(std::string programFolder) : m_path(ServiceStatePath(programFolder)) {}

void ServiceStatePublisher::Publish(const ServiceState& state)
{
    // Held over the comparison, the write and the update, so that m_written keeps matching the
    // file when several threads publish.
    const std::lock_guard<std::mutex> guard(m_lock);
    if (m_written == state)
        return;
    // After a failed write m_written is emptied, so the next call writes again even if the state
    // is unchanged.
    if (platform::ReplaceWholeFile(m_path, FormatServiceState(state)).status == platform::FileStatus::Ok)
        m_written = state;
    else
        m_written.reset();
}

// An unreadable or damaged file gives the default state: not running, both directions off,
// indication 2.
ServiceState ReadServiceState(const std::string& programFolder, const std::function<bool()>& processAlive)
{
    std::string bytes;
    if (platform::ReadWholeFile(ServiceStatePath(programFolder), bytes, platform::ReadSharing::AllowAll).status
        != platform::FileStatus::Ok)
        return {};
    std::optional<ServiceState> state = ParseServiceState(bytes);
    // A process that ended without publishing leaves "running=1" behind, so the file's word counts
    // only while the process lives; processAlive is asked last, and only then.
    if (!state || !state->Running || !processAlive())
        return {};
    return *state;
}

ServiceState ReadServiceState(const std::string& programFolder)
{
    return ReadServiceState(programFolder, [&] { return platform::ServiceProcessRunning(kServiceName, programFolder); });
}

}  // namespace zsr
