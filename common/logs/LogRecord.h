// The log file's record of an entry: "[" Time "]" Title (">" doubled) ">"
// Description CR LF, bytes as held, no escaping besides the title's ">".
#pragma once

#include <string>
#include <vector>

#include "common/logs/LogEntry.h"

namespace zsr {

void AppendRecord(std::string& text, const LogEntry& entry);

// The records of entries [first, entries.size()), in list order: the whole
// file when `first` is 0.
std::string RecordsText(const std::vector<LogEntry>& entries, size_t first = 0);

}  // namespace zsr
