// The log component: each new record is appended to the log file; records
// wait in memory only while the file cannot be written.
#include "service/logs/LogFile.h"

#include "base/Error.h"
#include "platform/safe_file.h"
#include "service/logs/LogRecord.h"
#include "service/logs/LogTimeText.h"

namespace zsr {

using platform::FileResult;
using platform::FileStatus;

LogFile::LogFile(const Clock& clock) : m_clock(clock) {}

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
    AppendRecord(m_pending, {LogTimeText(m_clock.Now()), title, description});
    if (m_autoSave)
        WriteLogFile();
}

void LogFile::WriteLogFile()
{
    const FileResult result = platform::AppendOnNewLine(m_fileName, m_pending);
    if (result.status == FileStatus::ShortWrite)
        throw Error("Stream write error");
    if (result.status != FileStatus::Ok)
        throw Error("Cannot create file \"" + m_fileName + "\". " + result.systemText);
    m_pending.clear();
}

}  // namespace zsr
