// Reading the log, Save and Print.
#include "tray/logwindow/LogWindowPresenter.h"

#include <exception>

#include "base/Error.h"

namespace zsr::tray {
namespace {

// Runs one log window's life: FormCreate comes first, because it stores the view the commands talk
// to and loads the model they read. If loading fails, m_readable stays false and both commands
// return at once. SaveExecute and PrintExecute show a failed save or print in an error box, while
// PrintOn lets exceptions through to whoever called it.
constexpr char kSaveFilter[] = "CSV File (*.csv)|*.csv|Binary File (*.dat)|*.dat";
constexpr char kSaveDefaultExtension[] = "csv";

}  // namespace

LogWindowPresenter::LogWindowPresenter(std::string caption, std::string path)
    : m_caption(std::move(caption)), m_path(std::move(path))
{
}

void LogWindowPresenter::FormCreate(LogWindowView& view)
{
    // Only the pointer is kept, so the view must live as long as commands can arrive.
    m_view = &view;
    view.SetCaption(m_caption);
    view.SetColumns({{"Time", 115}, {"Title", 120}, {"Description", 150}});
    view.SetHint(LogAction::Save, "Save");
    view.SetHint(LogAction::Print, "Print");
    try {
        // When the read throws, the assignment does not happen and the model stays the empty one
        // it was built as.
        m_model = LogWindowModel::FromFile(m_path);
    } catch (const Error& error) {
        // The window still opens, and says why it holds no rows.
        view.ShowUnreadable("This log cannot be shown.\n\n" + std::string(error.what()));
        view.SetEnabled(LogAction::Save, false);
        view.SetEnabled(LogAction::Print, false);
        return;
    }
    m_readable = true;
    view.ShowRows(m_model.RowCount());
}

LogRow LogWindowPresenter::Row(size_t index) const
{
    // The entry is this call's own copy, so its strings can be moved out without touching the
    // model.
    LogEntry entry = m_model.Row(index);
    return {std::move(entry.Time), std::move(entry.Title), std::move(entry.Description)};
}

void LogWindowPresenter::SaveExecute()
{
    if (!m_readable)
        return;
    const std::optional<std::string> name =
        m_view->AskSaveFileName({m_lastSaveName, kSaveFilter, kSaveDefaultExtension});
    if (!name)
        return;
    // Remembered before the save is tried, so a name whose save failed is offered again too.
    m_lastSaveName = *name;
    try {
        m_model.Save(*name);
    } catch (const std::exception& failure) {
        m_view->ShowError(failure.what());
    }
}

void LogWindowPresenter::PrintExecute()
{
    if (!m_readable)
        return;
    try {
        const std::unique_ptr<LogPrinter> printer = m_view->DefaultPrinter();
        // Thrown here to land in the handler below, which gives a missing printer the same error
        // box as a failed print.
        if (!printer)
            throw Error("There is no default printer currently selected");
        PrintOn(*printer);
    } catch (const std::exception& failure) {
        m_view->ShowError(failure.what());
    }
}

void LogWindowPresenter::PrintOn(LogPrinter& printer) const
{
    std::vector<std::string> lines;
    lines.reserve(m_model.RowCount());
    for (size_t i = 0; i < m_model.RowCount(); ++i)
        lines.push_back(m_model.ExportLineAt(i));
    printer.Print(m_caption, LayOutPages(lines, printer.Metrics(), printer.PageWidth(), printer.PageHeight()));
}

}  // namespace zsr::tray
