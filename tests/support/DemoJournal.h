// Reading what the demo scripts recorded: journal.log holds one flat JSON
// object per request; tests look at a few string and number fields of each.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zsr::test {

struct JournalRecord {
    std::string line;  // the JSON text as written
    // The value of the first `"key":` in the line: a string's decoded text, or
    // a number's digits. Nested objects are searched too ("sha256", "filename").
    std::optional<std::string> Field(const std::string& key) const;
    std::string Get(const std::string& key) const { return Field(key).value_or(""); }
};

// Every record of `dataFolder` + "journal.log", in order; none when it is missing.
std::vector<JournalRecord> ReadJournal(const std::string& dataFolder);

// The records whose "action" (download) or "method" (upload POST) is `what`.
std::vector<JournalRecord> JournalOf(const std::string& dataFolder, const std::string& what);

// Writes `bytes` to `dataFolder` + "control/" + `name`, creating the folder.
void WriteControl(const std::string& dataFolder, const std::string& name, const std::string& bytes);

}  // namespace zsr::test
