// Publishing and reading the service state file.
#include "common/state/ServiceStateChannel.h"

#include "common/ProgramFolder.h"
#include "platform/safe_file.h"

namespace zsr {

std::string ServiceStatePath(const std::string& programFolder) { return programFolder + kServiceStateFileName; }

ServiceStatePublisher::ServiceStatePublisher(std::string programFolder, const platform::ProcessIdentity& publisher)
    : m_path(ServiceStatePath(programFolder)), m_publisher(publisher)
{
}

void ServiceStatePublisher::Publish(const ServiceState& state)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    if (m_written == state)
        return;
    // Not flushed: the next change rewrites it anyway, and after a power cut
    // the process it names is gone, so its readers show the service stopped
    // whatever it holds (an empty file too).
    if (platform::ReplaceWholeFile(m_path, FormatServiceState({state, m_publisher}), platform::FileRights::EveryoneReads,
            platform::Durability::WhileRunning)
            .status
        == platform::FileStatus::Ok)
        m_written = state;
    else
        m_written.reset();
}

ServiceState ReadServiceState(const std::string& programFolder, const ProcessAliveCheck& processAlive)
{
    std::string bytes;
    if (platform::ReadWholeFile(ServiceStatePath(programFolder), bytes, platform::ReadSharing::AllowAll).status
        != platform::FileStatus::Ok)
        return {};
    const std::optional<PublishedServiceState> published = ParseServiceState(bytes);
    if (!published || !published->State.Running || !processAlive(published->Publisher))
        return {};
    return published->State;
}

ServiceState ReadServiceState(const std::string& programFolder)
{
    return ReadServiceState(programFolder, [](const platform::ProcessIdentity& publisher) {
        return platform::ServiceProcessAlive(kServiceName, publisher);
    });
}

}  // namespace zsr
