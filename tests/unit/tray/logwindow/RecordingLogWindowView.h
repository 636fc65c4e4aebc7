// A log window view that writes down what the presenter tells it, one line
// per call ("caption Log upload", "rows 3", "grey Save", "error ..."), and
// plays the user's part: the names typed into the save dialog, and a default
// printer (or none) that measures each character one unit wide.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Error.h"
#include "tray/logwindow/LogWindowView.h"

namespace zsr::tray::test {

// Each character one unit wide, each line one unit high.
class UnitMetrics final : public TextMetrics {
public:
    int TextWidth(std::string_view text) const override { return static_cast<int>(text.size()); }
    int LineHeight() const override { return 1; }
    int AverageCharWidth() const override { return 1; }
};

// What reached the printer.
struct PrintedDocument {
    std::string name;
    std::vector<PrintedPage> pages;
};

class RecordingLogWindowView final : public LogWindowView {
public:
    void SetCaption(const std::string& caption) override { calls.push_back("caption " + caption); }
    void SetColumns(const std::vector<LogColumn>& columns) override
    {
        std::string line = "columns";
        for (const LogColumn& column : columns)
            line += (line == "columns" ? " " : "|") + column.Title + " " + std::to_string(column.Width);
        calls.push_back(line);
    }
    void SetHint(LogAction action, const std::string& hint) override { calls.push_back("hint " + Name(action) + ": " + hint); }
    void SetEnabled(LogAction action, bool enabled) override
    {
        calls.push_back((enabled ? "enable " : "grey ") + Name(action));
    }
    void ShowRows(size_t count) override { calls.push_back("rows " + std::to_string(count)); }
    void ShowUnreadable(const std::string& text) override { calls.push_back("unreadable " + text); }

    std::optional<std::string> AskSaveFileName(const LogSaveDialog& dialog) override
    {
        calls.push_back("save dialog from \"" + dialog.StartName + "\"");
        dialogs.push_back(dialog);
        if (typedNames.empty())
            return std::nullopt;
        std::optional<std::string> name = typedNames.front();
        typedNames.pop_front();
        return name;
    }
    void ShowError(const std::string& message) override { calls.push_back("error " + message); }

    std::unique_ptr<LogPrinter> DefaultPrinter() override
    {
        calls.push_back("default printer");
        if (!printerRefusal.empty())
            throw Error(printerRefusal);
        if (!printerThere)
            return nullptr;
        return std::make_unique<Printer>(*this);
    }

    std::vector<std::string> calls;
    std::vector<LogSaveDialog> dialogs;
    std::vector<PrintedDocument> printed;

    // The user's and the printer's part.
    std::deque<std::optional<std::string>> typedNames;  // per dialog; none cancels it
    bool printerThere = true;
    std::string printerRefusal;  // the printer cannot be used: this message
    std::string printFailure;    // the document fails: this message
    int pageWidth = 20;
    int pageHeight = 2;

private:
    class Printer final : public LogPrinter {
    public:
        explicit Printer(RecordingLogWindowView& view) : m_view(view) {}
        const TextMetrics& Metrics() const override { return m_metrics; }
        int PageWidth() const override { return m_view.pageWidth; }
        int PageHeight() const override { return m_view.pageHeight; }
        void Print(const std::string& documentName, const std::vector<PrintedPage>& pages) override
        {
            if (!m_view.printFailure.empty())
                throw Error(m_view.printFailure);
            m_view.printed.push_back({documentName, pages});
        }

    private:
        RecordingLogWindowView& m_view;
        UnitMetrics m_metrics;
    };

    static std::string Name(LogAction action) { return action == LogAction::Save ? "Save" : "Print"; }
};

}  // namespace zsr::tray::test
