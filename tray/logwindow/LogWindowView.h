// What the log window's presenter asks of a toolkit's window (Win32, Qt): the
// caption, the columns, the toolbar's two actions, the rows or the reason there
// are none, the save dialog, an error box and the default printer. The window
// keeps its controls, the virtual list, the file dialog and the drawing of
// printed pages; every decision is the presenter's.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tray/logwindow/PrintLayout.h"

namespace zsr::tray {

// The window's outer size when it opens and the least it may be resized to.
inline constexpr int kLogWindowWidth = 421;
inline constexpr int kLogWindowHeight = 375;
inline constexpr int kLogWindowMinimumSize = 300;

struct LogColumn {
    std::string Title;
    int Width = 0;  // pixels
};

// The toolbar's buttons, each with its shortcut key (Ctrl+S, Ctrl+P).
enum class LogAction { Save, Print };

// What the save dialog offers.
struct LogSaveDialog {
    // The name chosen last in this window; empty at first.
    std::string StartName;
    // Pairs of a shown name and its pattern: "CSV File (*.csv)|*.csv|...".
    std::string Filter;
    // Added to a name typed without an extension.
    std::string DefaultExtension;
};

// A printer ready for one document: the print font's metrics and the
// printable area in device units, and the drawing of laid-out pages.
class LogPrinter {
public:
    virtual ~LogPrinter() = default;
    virtual const TextMetrics& Metrics() const = 0;
    virtual int PageWidth() const = 0;
    virtual int PageHeight() const = 0;
    // Prints `pages` as one document named `documentName`. Throws zsr::Error
    // with the message the user reads.
    virtual void Print(const std::string& documentName, const std::vector<PrintedPage>& pages) = 0;
};

class LogWindowView {
public:
    virtual ~LogWindowView() = default;

    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetColumns(const std::vector<LogColumn>& columns) = 0;
    // A toolbar button's tooltip.
    virtual void SetHint(LogAction action, const std::string& hint) = 0;
    // Greys a toolbar button.
    virtual void SetEnabled(LogAction action, bool enabled) = 0;
    // The list has `count` rows and asks the presenter for each row it draws.
    virtual void ShowRows(size_t count) = 0;
    // In place of the list, a text that says why the log shows no rows.
    virtual void ShowUnreadable(const std::string& text) = 0;

    // The save dialog: the name chosen, none when it was cancelled.
    virtual std::optional<std::string> AskSaveFileName(const LogSaveDialog& dialog) = 0;
    // An error box over the window; returns when the user has closed it.
    virtual void ShowError(const std::string& message) = 0;
    // The default printer; none when no default printer is selected. Throws
    // zsr::Error with the message for the user when it cannot be used.
    virtual std::unique_ptr<LogPrinter> DefaultPrinter() = 0;
};

}  // namespace zsr::tray
