// The log component: an ordered list of entries mirrored in a text file after
// every change. The service keeps three of them (upload, download, error).
// The file always holds what a whole rewrite from the entries would give; it
// grows by appending while nobody else has touched it, and is otherwise
// replaced whole through a temporary file, so a crash never truncates it.
#pragma once

#include <string>
#include <vector>

#include "common/time/Clock.h"
#include "platform/safe_file.h"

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
    void ReadLogFile();
    void WriteLogFile();
    void WriteWholeFile();
    void TakeWritten(const platform::FileResult& result);
    [[noreturn]] void ThrowWriteFailure(const platform::FileResult& result);

    const Clock& m_clock;
    std::string m_fileName;
    bool m_autoSave = false;
    std::vector<LogEntry> m_entries;
    // The file as we last left it: its identity and how many entries it holds.
    platform::FileIdentity m_written;
    size_t m_entriesInFile = 0;
};

}  // namespace zsr
