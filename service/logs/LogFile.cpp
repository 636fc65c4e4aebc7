// The log component: each new record is appended to the log file; records
// wait in memory only while the file cannot be written. A bounded log is
// renamed away before the record that would take it past its bound.
#include "service/logs/LogFile.h"

#include "base/Error.h"
#include "platform/safe_file.h"
#include "common/logs/LogRecord.h"
#include "common/logs/LogTimeText.h"

namespace zsr {

using platform::FileResult;
using platform::FileStatus;

LogFile::LogFile(const Clock& clock, const DiskSpace& disk) : m_clock(clock), m_disk(disk) {}

LogFile::~LogFile()
{
    if (!m_autoSave || m_pending.empty())
        return;
    try {
        WriteLogFile();
    } catch (const Error&) {
        // Nobody is left to tell: the service is ending.
    }
}

void LogFile::SetFileName(const std::string& path)
{
    m_fileName = path;
    if (path.empty())
        return;
    // Leftovers of whole-file rewrites by earlier versions.
    platform::RemoveLeftoverTemporaries(path);
    const FileResult result = platform::CheckReadable(path);
    if (result.status != FileStatus::Ok && result.status != FileStatus::Missing)
        throw Error("Cannot open file \"" + m_fileName + "\". " + result.systemText);
}

void LogFile::SetAutoSave(bool autoSave) { m_autoSave = autoSave && !m_fileName.empty(); }

void LogFile::AddEntry(const std::string& title, const std::string& description)
{
    const size_t before = m_pending.size();
    std::string time = LogTimeText(m_clock.Now());
    AppendRecord(m_pending, {time, title, description});
    m_waiting.push_back({m_pending.size() - before, std::move(time)});
    if (!m_autoSave) {
        CapWaiting();
        return;
    }
    try {
        WriteLogFile();
    } catch (const Error&) {
        CapWaiting();
        throw;
    }
}

void LogFile::CapWaiting()
{
    while (m_waiting.size() > kMaxWaitingRecords) {
        m_pending.erase(0, m_waiting.front().length);
        m_lastDroppedTime = std::move(m_waiting.front().time);
        m_waiting.pop_front();
        ++m_dropped;
    }
}

void LogFile::WriteLogFile()
{
    // The note of the dropped records stands where they stood: before the records that still wait.
    std::string note;
    if (m_dropped > 0)
        AppendRecord(note, {m_lastDroppedTime, "Log", std::to_string(m_dropped) + " records that could not be written were dropped"});
    const uint64_t bytes = note.size() + m_pending.size();
    if (const auto reserve = ReserveInTheWay(m_disk, m_fileName, bytes))
        throw Error(DiskReserveText("the log record waits", *reserve, m_fileName));
    // A failed rename is no failed write: the records go to the file as it is.
    if (m_bounds.maxBytes > 0 && RotationDue(platform::FileSize(m_fileName).value_or(0), bytes, m_bounds))
        RotateLog(m_fileName, m_bounds.keep);
    const FileResult result = platform::AppendOnNewLine(m_fileName, note.empty() ? m_pending : note + m_pending);
    if (result.status == FileStatus::ShortWrite)
        throw Error("Stream write error");
    if (result.status != FileStatus::Ok)
        throw Error("Cannot create file \"" + m_fileName + "\". " + result.systemText);
    m_pending.clear();
    m_waiting.clear();
    m_dropped = 0;
}

}  // namespace zsr
