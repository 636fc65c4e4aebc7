// The log window's content, which its presenter hands row by row to
// whichever list shows it (Win32 list view, Qt view): the records of a log
// file as they were when the window opened, indexed once and parsed when the
// list asks for a row, and the export lines that Save writes and Print prints.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "service/logs/LogFile.h"

namespace zsr::tray {

class LogWindowModel {
public:
    // The file is opened briefly with every kind of sharing, so the service
    // never fails to write while a window reads it. A missing file gives an
    // empty window. Throws zsr::Error("Cannot open file \"<path>\". <system text>").
    static LogWindowModel FromFile(const std::string& path);

    // The records of a log file's bytes.
    explicit LogWindowModel(std::string bytes);

    size_t RowCount() const { return m_starts.size(); }
    // Time, Title and Description of a row, parsed now.
    LogEntry Row(size_t index) const;

    // "[%s] %s > %s" of a row.
    std::string ExportLineAt(size_t index) const;
    // Every export line followed by CR LF: what Save writes.
    std::string ExportText() const;

    // Writes ExportText to `path`, replacing a file of that name. Throws
    // zsr::Error("Cannot create file \"<path>\". <system text>").
    void Save(const std::string& path) const;

private:
    std::string m_bytes;
    std::vector<size_t> m_starts;
};

}  // namespace zsr::tray
