// Placeholder until the log component lands: entries in memory only.
#include "service/logs/LogFile.h"

namespace zsr {

LogFile::LogFile(const Clock& clock) : m_clock(clock) {}
LogFile::~LogFile() = default;
void LogFile::SetFileName(const std::string& path) { m_fileName = path; }
void LogFile::SetAutoSave(bool autoSave) { m_autoSave = autoSave && !m_fileName.empty(); }
void LogFile::AddEntry(const std::string& title, const std::string& description)
{
    m_entries.push_back({"", title, description});
}

}  // namespace zsr
