// A minimal reader of the demo scripts' flat JSON lines.
#include "tests/support/DemoJournal.h"

#include <filesystem>
#include <fstream>

#include "tests/support/TempDir.h"

namespace zsr::test {

namespace {

void AppendUtf8(std::string& out, unsigned code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Decodes the JSON string that starts after the opening quote at `at`.
std::string DecodeString(const std::string& line, size_t at)
{
    std::string out;
    for (size_t i = at; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] != '\\' || i + 1 >= line.size()) {
            out += line[i];
            continue;
        }
        const char escaped = line[++i];
        switch (escaped) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u':
            // U+00E9 arrives as 00e9 and leaves as the bytes C3 A9. Adding 4 puts i on the last
            // digit, and the loop steps past it.
            AppendUtf8(out, static_cast<unsigned>(std::stoul(line.substr(i + 1, 4), nullptr, 16)));
            i += 4;
            break;
        default: out += escaped;
        }
    }
    return out;
}

}  // namespace

// The colon must follow the key directly. In {"size":42,"n":"a"} the key size gives 42, cut at the
// comma; a missing key gives no value.
std::optional<std::string> JournalRecord::Field(const std::string& key) const
{
    const std::string marker = "\"" + key + "\":";
    const size_t found = line.find(marker);
    if (found == std::string::npos)
        return std::nullopt;
    const size_t value = found + marker.size();
    if (value < line.size() && line[value] == '"')
        return DecodeString(line, value + 1);
    const size_t end = line.find_first_of(",}", value);
    return line.substr(value, end - value);
}

// `dataFolder` must end with its separator; without a journal file the result is empty.
std::vector<JournalRecord> ReadJournal(const std::string& dataFolder)
{
    std::vector<JournalRecord> records;
    std::ifstream in(dataFolder + "journal.log", std::ios::binary);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            records.push_back({line});
    return records;
}

std::vector<JournalRecord> JournalOf(const std::string& dataFolder, const std::string& what)
{
    std::vector<JournalRecord> chosen;
    // The method is compared only in records that have no action.
    for (const JournalRecord& record : ReadJournal(dataFolder))
        if (record.Get("action") == what || (!record.Field("action") && record.Get("method") == what))
            chosen.push_back(record);
    return chosen;
}

void WriteControl(const std::string& dataFolder, const std::string& name, const std::string& bytes)
{
    std::filesystem::create_directories(dataFolder + "control");
    WriteFileBytes(dataFolder + "control/" + name, bytes);
}

}  // namespace zsr::test
