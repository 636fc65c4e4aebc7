// Reading a log file back into entries. Beside the record lines it keeps the
// later lines of multi-line descriptions with their entry, so a log read at
// start is rewritten unchanged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/logs/LogEntry.h"

namespace zsr {

// The entries of the log file at `path`, oldest first; none when there is no
// such file. The file is read while others may read it but not write it.
// Throws zsr::Error("Cannot open file \"<path>\". <system text>").
std::vector<LogEntry> ReadLogFile(const std::string& path);

// The entries of a log file's bytes. A line ends at CR LF, a lone CR or a
// lone LF; a NUL byte ends the text.
//
// A line that starts a record: "[", the time text up to the first "]", then
// the title (">>" for ">") up to the first lone ">", then the description.
// Before the first record, any line with "[" and a later "]" starts one
// (text before the "[" ignored) and other lines are dropped. After a record,
// only a line that begins with "[" and whose bracketed text looks like a time
// text starts one; every other line, empty ones included, continues the
// description of the record before it, joined with its exact line break.
std::vector<LogEntry> ParseLogText(std::string_view bytes);

// Where each record of a log file's bytes begins, by the rules of
// ParseLogText: record i runs from starts[i] to starts[i + 1] (the last one
// to the end, or to a NUL byte). Lets a window index a large log once and
// parse its rows only when shown.
std::vector<size_t> IndexLogRecords(std::string_view bytes);

// The entry of one record's bytes, as cut out by IndexLogRecords.
LogEntry ParseLogRecord(std::string_view record);

// The title and description of the text after "]": the first ">" not
// followed by another is the separator. The writer always writes one, so a
// rest that holds ">" but no lone one has a description that begins with
// ">": its first ">" is the separator. Without any ">" the whole rest is
// the title.
void SplitTitleAndDescription(std::string_view rest, LogEntry& entry);

// Whether a bracketed text can be a time text of some regional settings:
// printable, at most 64 bytes, with at least two groups of digits holding at
// least four digits (the shortest date, "1/2/24").
bool LooksLikeTimeText(std::string_view text);

}  // namespace zsr
