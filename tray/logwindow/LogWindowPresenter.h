// The log window TFoLog without a toolkit: it reads the log as it is when the
// window opens and owns what the window shows and does. The caption, the
// columns, the toolbar's hints, the text of a log that cannot be read (with
// Save and Print greyed), Save with the name remembered for the next dialog,
// and Print on the default printer through the shared page layout.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "tray/logwindow/LogWindowModel.h"
#include "tray/logwindow/LogWindowView.h"

namespace zsr::tray {

// A row's cells in the order of the columns: time, title, description.
inline constexpr size_t kLogColumnCount = 3;
using LogRow = std::array<std::string, kLogColumnCount>;

class LogWindowPresenter {
public:
    // The window of the log file at `path`, titled `caption`.
    LogWindowPresenter(std::string caption, std::string path);
    LogWindowPresenter(const LogWindowPresenter&) = delete;
    LogWindowPresenter& operator=(const LogWindowPresenter&) = delete;

    const std::string& Caption() const { return m_caption; }
    const std::string& Path() const { return m_path; }

    // The window exists: reads the log and tells `view` what to show. The
    // view stays the presenter's until the window closes.
    void FormCreate(LogWindowView& view);

    // The row the list draws, read now.
    LogRow Row(size_t index) const;

    // The toolbar's commands; nothing happens while they are greyed.
    void SaveExecute();
    void PrintExecute();
    // The export lines laid out on `printer`'s pages and printed as one
    // document named after the caption. Throws zsr::Error with the message
    // for the user.
    void PrintOn(LogPrinter& printer) const;

private:
    std::string m_caption;
    std::string m_path;
    LogWindowView* m_view = nullptr;
    LogWindowModel m_model {std::string()};
    bool m_readable = false;
    std::string m_lastSaveName;
};

}  // namespace zsr::tray
