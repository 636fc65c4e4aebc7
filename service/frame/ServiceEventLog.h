// The service program's event-log entries, each under the source of the part
// it comes from: "ZSRService" for the service's own routines (its start, the
// manager's requests, the wait for an earlier process), the program's file
// name for the main thread (errors that escape a tick) and the dispatcher.
#pragma once

#include <functional>
#include <string>

namespace zsr {

// "Service failed on <operation>: <message>", the entry of a failed start,
// stop, pause or continue.
std::string ServiceFailedOnText(const std::string& operation, const std::string& message);

class ServiceEventLog {
public:
    // Writes one error entry under a source.
    using Writer = std::function<void(const std::string& source, const std::string& text)>;

    // `programPath`: the running program's full path. Entries go to the
    // system's event log unless `writer` takes them.
    explicit ServiceEventLog(const std::string& programPath, Writer writer = {});

    void ServiceFailed(const std::string& text) const;
    void ProgramFailed(const std::string& text) const;

private:
    std::string m_programFileName;
    Writer m_writer;
};

}  // namespace zsr
