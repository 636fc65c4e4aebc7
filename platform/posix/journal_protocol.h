// The journal's native protocol: one datagram per entry on the journal's
// AF_UNIX socket, a field a line ("NAME=value\n"), and a value that holds a
// line break as "NAME\n", its length in 64-bit little-endian, the value and
// "\n". Fields a monitoring agent selects on ride with the text.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/event_log.h"

namespace zsr::platform {

inline constexpr const char* kJournalSocket = "/run/systemd/journal/socket";

struct JournalField {
    std::string_view Name;
    std::string_view Value;
};

// The datagram that carries `fields`, in their order.
std::string JournalDatagram(std::span<const JournalField> fields);

// The priority of an entry of this kind, as syslog and the journal number
// them (3 error, 4 warning, 6 information).
int JournalPriorityOf(EventKind kind);

// Sends `entry` under `source` to the journal listening at `socketPath`:
// MESSAGE, MESSAGE_ID and ZSR_EVENT from its number, PRIORITY,
// SYSLOG_FACILITY (daemon, as the syslog entries), SYSLOG_IDENTIFIER and
// ZSR_DIRECTION where the entry has one. False when nothing listens there or
// the send fails, so the caller can take another road.
bool WriteToJournal(const std::string& socketPath, const std::string& source, const EventEntry& entry);

}  // namespace zsr::platform
