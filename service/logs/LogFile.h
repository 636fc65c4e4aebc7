// The log component: an ordered list of entries kept in a text file, one
// record per entry. The service keeps three of them (upload, download,
// error). Only the file holds the entries; the component keeps what appending
// needs, so its memory stays the same however long the log grows.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "common/logs/LogEntry.h"
#include "common/time/Clock.h"
#include "service/logs/LogRotation.h"
#include "service/space/DiskReserve.h"

namespace zsr {

class LogFile {
public:
    // Records that wait for a writable file are kept up to this many; past it
    // the oldest go, and one record says how many went.
    static constexpr size_t kMaxWaitingRecords = 10'000;

    explicit LogFile(const Clock& clock = SystemClock(), const DiskSpace& disk = SystemDiskSpace());
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Stores the path; a file of that name that exists must be readable.
    // Throws zsr::Error("Cannot open file \"<path>\". <system text>").
    void SetFileName(const std::string& path);
    const std::string& FileName() const { return m_fileName; }

    // The file's bound: a write that would take it past maxBytes first renames
    // it away (LogRotation.h) and starts a new file. A rename that fails (a
    // reader holds the file) leaves the records to the file as it is, and
    // the next write tries again. By default there is no bound.
    void SetBounds(const LogBounds& bounds) { m_bounds = bounds; }
    const LogBounds& Bounds() const { return m_bounds; }

    // Stays false while FileName is empty; writes nothing by itself.
    void SetAutoSave(bool autoSave);
    bool AutoSave() const { return m_autoSave; }

    // Makes an entry stamped with the time text of now and, with AutoSave on,
    // appends its record to the file as it stands (a file another program
    // edited, cut or deleted is appended to, or made anew). Throws
    // zsr::Error("Cannot create file ...") or zsr::Error("Stream write
    // error"), or, when the write would eat into the disk's reserve,
    // zsr::Error(DiskReserveText("the log record waits", ...)); the entry
    // then waits and reaches the file with the next write that succeeds.
    void AddEntry(const std::string& title, const std::string& description);

    // Records made but not yet in the file (AutoSave off, or a failed write),
    // and how many older ones were dropped past kMaxWaitingRecords.
    const std::string& PendingRecords() const { return m_pending; }
    size_t DroppedRecords() const { return m_dropped; }

private:
    void WriteLogFile();
    void CapWaiting();

    const Clock& m_clock;
    const DiskSpace& m_disk;
    std::string m_fileName;
    LogBounds m_bounds {0, 0};
    bool m_autoSave = false;
    std::string m_pending;
    // Per waiting record, oldest first: its length in m_pending and its time.
    struct Waiting {
        size_t length;
        std::string time;
    };
    std::deque<Waiting> m_waiting;
    size_t m_dropped = 0;
    std::string m_lastDroppedTime;
};

}  // namespace zsr
