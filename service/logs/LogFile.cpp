// The log component: entries in memory, mirrored in the log file.
#include "service/logs/LogFile.h"

#include "common/error/Error.h"
#include "service/logs/LogFileReader.h"
#include "service/logs/LogRecord.h"
#include "service/logs/LogTimeText.h"

namespace zsr {

using platform::FileResult;
using platform::FileStatus;

LogFile::LogFile(const Clock& clock) : m_clock(clock) {}

LogFile::~LogFile()
{
    if (!m_autoSave)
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
    m_written = {};
    m_entriesInFile = 0;
    if (path.empty())
        return;
    platform::RemoveLeftoverTemporaries(path);
    ReadLogFile();
}

void LogFile::SetAutoSave(bool autoSave) { m_autoSave = autoSave && !m_fileName.empty(); }

void LogFile::AddEntry(const std::string& title, const std::string& description)
{
    m_entries.push_back({LogTimeText(m_clock.Now()), title, description});
    if (m_autoSave)
        WriteLogFile();
}

void LogFile::ReadLogFile()
{
    std::string bytes;
    const FileResult result = platform::ReadWholeFile(m_fileName, bytes);
    if (result.status == FileStatus::Missing)
        return;
    if (result.status != FileStatus::Ok)
        throw Error("Cannot open file \"" + m_fileName + "\". " + result.systemText);
    m_entries = ParseLogText(bytes);
    // A file in exactly the written form can grow by appending from the
    // first new entry on; any other is rewritten whole once.
    if (RecordsText(m_entries) == bytes) {
        m_written = result.identity;
        m_entriesInFile = m_entries.size();
    }
}

void LogFile::WriteLogFile()
{
    if (m_written.known) {
        const FileResult result = platform::AppendIfUnchanged(m_fileName, m_written, RecordsText(m_entries, m_entriesInFile));
        switch (result.status) {
        case FileStatus::Ok:
            TakeWritten(result);
            return;
        case FileStatus::Changed:
            break;  // another program changed it: write it whole
        default:
            ThrowWriteFailure(result);
        }
    }
    WriteWholeFile();
}

void LogFile::WriteWholeFile()
{
    const FileResult result = platform::ReplaceWholeFile(m_fileName, RecordsText(m_entries));
    if (result.status != FileStatus::Ok)
        ThrowWriteFailure(result);
    TakeWritten(result);
}

void LogFile::TakeWritten(const FileResult& result)
{
    m_written = result.identity;
    m_entriesInFile = m_entries.size();
}

void LogFile::ThrowWriteFailure(const FileResult& result)
{
    if (result.status == FileStatus::ShortWrite) {
        m_written = {};  // whatever the file holds now, the next write replaces it whole
        throw Error("Stream write error");
    }
    throw Error("Cannot create file \"" + m_fileName + "\". " + result.systemText);
}

}  // namespace zsr
