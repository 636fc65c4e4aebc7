// The log component: an ordered list of entries mirrored in a text file after
// every change. The service keeps three of them (upload, download, error).
#pragma once

#include <string>
#include <vector>

#include "common/time/Clock.h"

namespace zsr {

struct LogEntry {
    std::string Time;
    std::string Title;
    std::string Description;
};

class LogFile {
public:
    explicit LogFile(const Clock& clock = SystemClock());
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Stores the path; reads the file's records back when it exists.
    // Throws zsr::Error("Cannot open file \"<path>\". <system text>").
    void SetFileName(const std::string& path);
    const std::string& FileName() const { return m_fileName; }

    // Stays false while FileName is empty; writes nothing by itself.
    void SetAutoSave(bool autoSave);
    bool AutoSave() const { return m_autoSave; }

    // Appends an entry stamped with the time text of now and, with AutoSave on,
    // brings the file up to date. Throws zsr::Error("Cannot create file ...")
    // or zsr::Error("Stream write error"); the entry stays in the list.
    void AddEntry(const std::string& title, const std::string& description);

    const std::vector<LogEntry>& Entries() const { return m_entries; }

private:
    const Clock& m_clock;
    std::string m_fileName;
    bool m_autoSave = false;
    std::vector<LogEntry> m_entries;
};

}  // namespace zsr
