// Writing log records.
#include "common/logs/LogRecord.h"

namespace zsr {

void AppendRecord(std::string& text, const LogEntry& entry)
{
    text += '[';
    text += entry.Time;
    text += ']';
    // Title "A>B" is written as "A>>B", which lets SplitTitleAndDescription tell it from the
    // single ">" that follows.
    for (const char c : entry.Title) {
        text += c;
        if (c == '>')
            text += '>';
    }
    text += '>';
    text += entry.Description;
    text += "\r\n";
}

std::string RecordsText(const std::vector<LogEntry>& entries, size_t first)
{
    std::string text;
    // A `first` at or past the end gives an empty text.
    for (size_t i = first; i < entries.size(); ++i)
        AppendRecord(text, entries[i]);
    return text;
}

}  // namespace zsr
