// POSIX: the journal's native socket where there is one, so an entry carries
// the fields a monitoring agent selects on; otherwise, or when the journal
// does not take it, syslog under the source name as its identity, at the
// entry's priority. When the program was not started by systemd
// (INVOCATION_ID unset) the entry is echoed to stderr as well, so a run by
// hand shows it.
//
// Error entries (number 0) take the same road: the journal gives them the
// same identifier, priority and facility that syslog does, and needs no
// process-wide identity that threads with different sources take turns over.
#include "platform/event_log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <syslog.h>

#include "platform/posix/journal_protocol.h"

namespace zsr::platform {
namespace {

void WriteToSyslog(const std::string& source, int priority, const std::string& text)
{
    // openlog keeps the identity pointer until closelog, so both stay together
    // here; and the identity is the process's, so two threads with different
    // sources (the stop's and a tick's) take turns, each entry under its own.
    static std::mutex turn;
    const std::lock_guard<std::mutex> guard(turn);
    ::openlog(source.c_str(), LOG_PID, LOG_DAEMON);
    ::syslog(priority, "%s", text.c_str());
    ::closelog();
}

}  // namespace

void ReportEventLogEntry(const std::string& source, const EventEntry& entry)
{
    if (!WriteToJournal(kJournalSocket, source, entry))
        WriteToSyslog(source, JournalPriorityOf(DescriptionOf(entry.Number).Kind), entry.Text);
    if (!std::getenv("INVOCATION_ID")) {
        std::fprintf(stderr, "%s: %s\n", source.c_str(), entry.Text.c_str());
        std::fflush(stderr);
    }
}

void ReportEventLogError(const std::string& source, const std::string& text)
{
    ReportEventLogEntry(source, {EventNumber::Text, text, ""});
}

void RegisterEventLogSource(const std::string&, const std::string&) {}

}  // namespace zsr::platform
