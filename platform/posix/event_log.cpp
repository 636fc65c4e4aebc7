// POSIX: syslog under the source name as its identity, at the entry's
// priority. Under systemd (INVOCATION_ID set) the journal takes syslog
// already; otherwise the entry is echoed to stderr.
#include "platform/event_log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <syslog.h>

namespace zsr::platform {
namespace {

int PriorityOf(EventKind kind)
{
    switch (kind) {
    case EventKind::Warning: return LOG_WARNING;
    case EventKind::Information: return LOG_INFO;
    case EventKind::Error: break;
    }
    return LOG_ERR;
}

void WriteToSyslog(const std::string& source, int priority, const std::string& text)
{
    // openlog keeps the identity pointer until closelog, so both stay together
    // here; and the identity is the process's, so two threads with different
    // sources (the stop's and a tick's) take turns, each entry under its own.
    {
        static std::mutex turn;
        const std::lock_guard<std::mutex> guard(turn);
        ::openlog(source.c_str(), LOG_PID, LOG_DAEMON);
        ::syslog(priority, "%s", text.c_str());
        ::closelog();
    }
    if (!std::getenv("INVOCATION_ID")) {
        std::fprintf(stderr, "%s: %s\n", source.c_str(), text.c_str());
        std::fflush(stderr);
    }
}

}  // namespace

void ReportEventLogEntry(const std::string& source, const EventEntry& entry)
{
    WriteToSyslog(source, PriorityOf(DescriptionOf(entry.Number).Kind), entry.Text);
}

void ReportEventLogError(const std::string& source, const std::string& text) { WriteToSyslog(source, LOG_ERR, text); }

}  // namespace zsr::platform
