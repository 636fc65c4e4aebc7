// The export line of a log entry.
#include "common/logs/ExportLine.h"

namespace zsr {

std::string ExportLine(const LogEntry& entry)
{
    std::string line;
    line.reserve(entry.Time.size() + entry.Title.size() + entry.Description.size() + 6);
    line += '[';
    line += entry.Time;
    line += "] ";
    line += entry.Title;
    line += " > ";
    line += entry.Description;
    return line;
}

}  // namespace zsr
