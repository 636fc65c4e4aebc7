// Reading log files: physical lines, record lines, continuation lines.
#include "common/logs/LogFileReader.h"

#include <optional>

#include "base/Error.h"
#include "platform/safe_file.h"

namespace zsr {
namespace {

// Both members are views into the bytes being read, so they stay valid only as long as those bytes
// do.
struct PhysicalLine {
    std::string_view text;
    std::string_view lineBreak;  // empty for a last line without one
};

// Splits at CR LF, lone CR and lone LF, keeping each line's own break.
class LineReader {
public:
    explicit LineReader(std::string_view bytes) : m_bytes(bytes) {}

    std::optional<PhysicalLine> Next()
    {
        // Bytes that end in a line break give no extra empty line: "a\r\n" is one line,
        // "a\r\n\r\n" is two.
        if (m_position >= m_bytes.size())
            return std::nullopt;
        const size_t start = m_position;
        size_t end = m_bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = m_bytes.size();
        size_t next = end;
        // CR LF counts as one break of two bytes. Taking it as two would add an empty line to
        // multi-line descriptions.
        if (next < m_bytes.size())
            next += (m_bytes[next] == '\r' && next + 1 < m_bytes.size() && m_bytes[next + 1] == '\n') ? 2 : 1;
        m_position = next;
        return PhysicalLine {m_bytes.substr(start, end - start), m_bytes.substr(end, next - end)};
    }

private:
    std::string_view m_bytes;
    size_t m_position = 0;
};

// Undoes the doubling done by AppendRecord, pair by pair from the left: "A>>B" becomes "A>B", and
// ">>>>" becomes ">>".
std::string WithoutEscapes(std::string_view title)
{
    std::string text;
    text.reserve(title.size());
    for (size_t i = 0; i < title.size(); ++i) {
        text += title[i];
        if (title[i] == '>' && i + 1 < title.size() && title[i + 1] == '>')
            ++i;
    }
    return text;
}

// Whether the line holds a "[" and a "]" after it.
bool HoldsRecord(std::string_view line)
{
    const size_t open = line.find('[');
    return open != std::string_view::npos && line.find(']', open + 1) != std::string_view::npos;
}

// A record from the first "[" of the line and the first "]" after it.
std::optional<LogEntry> RecordOf(std::string_view line)
{
    // Past this check both searches below succeed, so `open` and `close` need no test of their
    // own.
    if (!HoldsRecord(line))
        return std::nullopt;
    const size_t open = line.find('[');
    const size_t close = line.find(']', open + 1);
    LogEntry entry;
    entry.Time = std::string(line.substr(open + 1, close - open - 1));
    SplitTitleAndDescription(line.substr(close + 1), entry);
    return entry;
}

// After a record: a new one only where a written record could begin.
bool StartsRecord(std::string_view line)
{
    // Stricter than HoldsRecord, because a description line such as "see [note] below" or "[note]
    // below" must stay with its record.
    if (line.empty() || line.front() != '[')
        return false;
    const size_t close = line.find(']');
    return close != std::string_view::npos && LooksLikeTimeText(line.substr(1, close - 1));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Doubled ">" are skipped as pairs. In "A>>B>text" the pair at 1 and 2 is passed over and the lone
// ">" at 4 splits, giving title "A>B" and description "text".
void SplitTitleAndDescription(std::string_view rest, LogEntry& entry)
{
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '>')
            continue;
        if (i + 1 < rest.size() && rest[i + 1] == '>') {
            ++i;
            continue;
        }
        entry.Title = WithoutEscapes(rest.substr(0, i));
        entry.Description = std::string(rest.substr(i + 1));
        return;
    }
    // Reached when each ">" was part of a pair: "T>>x" gives title "T" and description ">x".
    // Nothing stands doubled before the first ">", so the title needs no unescaping.
    const size_t first = rest.find('>');
    if (first != std::string_view::npos) {
        entry.Title = std::string(rest.substr(0, first));
        entry.Description = std::string(rest.substr(first + 1));
        return;
    }
    entry.Title = std::string(rest);
    entry.Description.clear();
}

bool LooksLikeTimeText(std::string_view text)
{
    if (text.empty() || text.size() > 64)
        return false;
    int digits = 0;
    int groups = 0;
    bool inGroup = false;
    for (const char c : text) {
        // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative
        // and be refused as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
        if (IsDigit(c)) {
            ++digits;
            if (!inGroup)
                ++groups;
        }
        inGroup = IsDigit(c);
    }
    // "1/2/24" has three groups and four digits and passes; "404" has one group and fails, so a
    // bracketed plain number does not start a record.
    return groups >= 2 && digits >= 4;
}

std::vector<LogEntry> ParseLogText(std::string_view bytes)
{
    // Without a NUL, find returns npos and substr keeps the whole text.
    bytes = bytes.substr(0, bytes.find('\0'));
    std::vector<LogEntry> entries;
    // The break is held back until another line follows. "a", CR LF, "b", CR LF gives the
    // description "a\r\nb": the inner break is joined in, while the last one ends the record and
    // is left out.
    std::string_view pendingBreak;  // the break after the last line of the last record
    LineReader lines(bytes);
    while (const auto line = lines.Next()) {
        // While there is no entry yet, each line goes to RecordOf below, which drops those without
        // brackets.
        if (!entries.empty() && !StartsRecord(line->text)) {
            std::string& description = entries.back().Description;
            description.append(pendingBreak);
            description.append(line->text);
            pendingBreak = line->lineBreak;
            continue;
        }
        if (auto entry = RecordOf(line->text)) {
            entries.push_back(std::move(*entry));
            pendingBreak = line->lineBreak;
        }
    }
    return entries;
}

std::vector<LogEntry> ReadLogFile(const std::string& path)
{
    std::string bytes;
    const platform::FileResult result = platform::ReadWholeFile(path, bytes, platform::ReadSharing::DenyWriters);
    if (result.status == platform::FileStatus::Missing)
        return {};
    if (result.status != platform::FileStatus::Ok)
        throw Error("Cannot open file \"" + path + "\". " + result.systemText);
    return ParseLogText(bytes);
}

std::vector<size_t> IndexLogRecords(std::string_view bytes)
{
    bytes = bytes.substr(0, bytes.find('\0'));
    std::vector<size_t> starts;
    LineReader lines(bytes);
    while (const auto line = lines.Next()) {
        // Must choose record starts exactly as ParseLogText does, or the rows of an index would
        // differ from the entries of a full parse. Change both together.
        if (starts.empty() ? HoldsRecord(line->text) : StartsRecord(line->text))
            starts.push_back(static_cast<size_t>(line->text.data() - bytes.data()));
    }
    return starts;
}

// A slice cut by IndexLogRecords holds one record start, so the first entry is the whole result.
// Bytes without a record give an empty entry.
LogEntry ParseLogRecord(std::string_view record)
{
    std::vector<LogEntry> entries = ParseLogText(record);
    return entries.empty() ? LogEntry {} : std::move(entries.front());
}

}  // namespace zsr
