// The log window's rows, export text and save.
#include "tray/logwindow/LogWindowModel.h"

#include "base/Error.h"
#include "platform/safe_file.h"
#include "common/logs/ExportLine.h"
#include "common/logs/LogFileReader.h"

namespace zsr::tray {

// Keeps a log file's raw bytes beside the start offset of each record, so that a row costs a parse
// only when it is asked for. FromFile passes the bytes to the constructor, which indexes them; Row
// cuts out and parses one record, and ExportLineAt, ExportText and Save each build on the step
// before. The offsets hold only for the bytes they were made from, so both members must change
// together.
LogWindowModel LogWindowModel::FromFile(const std::string& path)
{
    std::string bytes;
    const platform::FileResult result = platform::ReadWholeFile(path, bytes, platform::ReadSharing::AllowAll);
    if (result.status == platform::FileStatus::Missing)
        return LogWindowModel(std::string());
    if (result.status != platform::FileStatus::Ok)
        throw Error("Cannot open file \"" + path + "\". " + result.systemText);
    return LogWindowModel(std::move(bytes));
}

// m_bytes is declared before m_starts and so is filled first; swapping the two members would index
// an empty string.
LogWindowModel::LogWindowModel(std::string bytes) : m_bytes(std::move(bytes)), m_starts(IndexLogRecords(m_bytes))
{
    // The index ends at a NUL byte; so does the text the rows are cut from.
    m_bytes.resize(std::string_view(m_bytes).substr(0, m_bytes.find('\0')).size());
}

LogEntry LogWindowModel::Row(size_t index) const
{
    // at() throws std::out_of_range for an index past the last record.
    const size_t start = m_starts.at(index);
    // A record ends where the next begins, the last one at the end of the bytes: with starts 0 and
    // 40 in 100 bytes, row 1 is bytes 40 to 99.
    const size_t end = index + 1 < m_starts.size() ? m_starts[index + 1] : m_bytes.size();
    return ParseLogRecord(std::string_view(m_bytes).substr(start, end - start));
}

std::string LogWindowModel::ExportLineAt(size_t index) const { return ExportLine(Row(index)); }

std::string LogWindowModel::ExportText() const
{
    std::string text;
    text.reserve(m_bytes.size() + m_starts.size() * 4);
    for (size_t i = 0; i < m_starts.size(); ++i) {
        text += ExportLineAt(i);
        text += "\r\n";
    }
    return text;
}

void LogWindowModel::Save(const std::string& path) const
{
    const platform::FileResult result = platform::ReplaceWholeFile(path, ExportText());
    if (result.status == platform::FileStatus::ShortWrite)
        throw Error("Stream write error");
    if (result.status != platform::FileStatus::Ok)
        throw Error("Cannot create file \"" + path + "\". " + result.systemText);
}

}  // namespace zsr::tray
