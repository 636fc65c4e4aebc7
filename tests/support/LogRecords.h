// Reading the service's log files back in tests, on both systems.
#pragma once

#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace zsr::test {

// A log record as the log file holds it: "[" time "]" title ">" description.
struct LogRecord {
    std::string Time;
    std::string Title;
    std::string Description;
    bool operator==(const LogRecord& other) const
    {
        return Title == other.Title && Description == other.Description;
    }
};
std::ostream& operator<<(std::ostream& out, const LogRecord& record);

// The records of a log file (one per line that holds "[" and a "]" after it);
// none when the file is missing. `wellFormed` (if given) is cleared when a
// line is not a record or a line lacks its CR LF end.
std::vector<LogRecord> ReadLogRecords(const std::string& path, bool* wellFormed = nullptr);

// Titles and descriptions only, for comparisons: {title, description} pairs.
std::vector<LogRecord> Records(std::initializer_list<std::pair<const char*, std::string>> pairs);

}  // namespace zsr::test
