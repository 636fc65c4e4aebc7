// The line of an entry that the log window saves and prints:
// "[%s] %s > %s" with Time, Title and Description; unlike the log file, blanks
// around ">" and after "]", and the title's ">" not doubled.
#pragma once

#include <string>

#include "common/logs/LogEntry.h"

namespace zsr {

std::string ExportLine(const LogEntry& entry);

}  // namespace zsr
