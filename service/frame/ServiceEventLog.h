// The service program's event-log entries, each under the source of the part
// it comes from: "ZSRService" for the service's own routines (its start, the
// manager's requests, the wait for an earlier process), the program's file
// name for the main thread (errors that escape a tick) and the dispatcher.
// The numbered entries of what the service does (a direction paused or
// working again, files waiting...) all come under "ZSRService", the one
// source a monitoring agent selects on.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/event_log.h"

namespace zsr {

namespace platform {
class EventLoop;
}
class TZSRService;

// "Service failed on <operation>: <message>", the entry of a failed start,
// stop, pause or continue.
std::string ServiceFailedOnText(const std::string& operation, const std::string& message);

// The sources the program at `programPath` (its full path) writes under:
// "ZSRService" and the program's file name.
std::vector<std::string> EventLogSourcesOf(const std::string& programPath);

class ServiceEventLog {
public:
    // Writes one error entry under a source.
    using Writer = std::function<void(const std::string& source, const std::string& text)>;
    // Writes one numbered entry under a source.
    using EntryWriter = std::function<void(const std::string& source, const platform::EventEntry& entry)>;

    // `programPath`: the running program's full path. Entries go to the
    // system's event log unless `writer` and `entryWriter` take them.
    explicit ServiceEventLog(const std::string& programPath, Writer writer = {}, EntryWriter entryWriter = {});

    void ServiceFailed(const std::string& text) const;
    void ProgramFailed(const std::string& text) const;
    // Any thread.
    void Report(const platform::EventEntry& entry) const;

private:
    std::string m_programFileName;
    Writer m_writer;
    EntryWriter m_entryWriter;
};

// Sends to `eventLog` what the running service reports: its failures, its
// numbered entries, and the errors that escape a tick of `loop`.
void RouteServiceEvents(TZSRService& service, platform::EventLoop& loop, const ServiceEventLog& eventLog);

}  // namespace zsr
