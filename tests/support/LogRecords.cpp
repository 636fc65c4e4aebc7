/*
 * Splits a log's bytes into records, skipping damaged lines rather than stopping at them, and
 * builds untimed records to compare them with, since equality ignores the time.
 */
#include "tests/support/LogRecords.h"

#include <filesystem>

#include "tests/support/TempDir.h"

namespace zsr::test {

std::ostream& operator<<(std::ostream& out, const LogRecord& record)
{
    return out << "[" << record.Time << "]" << record.Title << " > " << record.Description;
}

// `wellFormed` is only ever cleared, so the caller must set it to true first; a missing file
// leaves it as it was.
std::vector<LogRecord> ReadLogRecords(const std::string& path, bool* wellFormed)
{
    std::vector<LogRecord> records;
    std::error_code missing;
    if (!std::filesystem::exists(path, missing))
        return records;
    const std::string bytes = ReadFileBytes(path);
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            if (wellFormed)
                *wellFormed = false;
            end = bytes.size();
        }
        const std::string line = bytes.substr(start, end - start);
        // After a last line without CR LF this lands past the end of `bytes`, which ends the loop.
        start = end + 2;
        const size_t open = line.find('[');
        const size_t close = open == std::string::npos ? std::string::npos : line.find(']', open);
        // The "[" must be the line's first character, so an empty line is also skipped and clears
        // `wellFormed`.
        if (open != 0 || close == std::string::npos) {
            if (wellFormed)
                *wellFormed = false;
            continue;
        }
        // Titles in these tests hold no ">", so the first one separates.
        const std::string rest = line.substr(close + 1);
        const size_t separator = rest.find('>');
        // "[09:00]Succes>a.txt" has `close` 6 and gives "09:00", "Succes" and "a.txt"; without a
        // ">" the whole rest becomes the title.
        records.push_back({line.substr(1, close - 1), rest.substr(0, separator),
            separator == std::string::npos ? std::string() : rest.substr(separator + 1)});
    }
    return records;
}

std::vector<LogRecord> Records(std::initializer_list<std::pair<const char*, std::string>> pairs)
{
    std::vector<LogRecord> records;
    for (const auto& [title, description] : pairs)
        records.push_back({"", title, description});
    return records;
}

}  // namespace zsr::test
