// TFoLog in Qt: the modal log window of a LogWindowPresenter, with its
// toolbar (Save, Print), its list that reads rows on demand or the reason
// the log cannot be shown in its place, the save dialog and printing on the
// default printer.
#pragma once

#include <QDialog>

#include "tray/logwindow/LogWindowPresenter.h"

class QAction;
class QLabel;
class QPrinter;
class QStackedWidget;
class QTableView;

namespace zsr::tray::qt {

class LogRowsModel;

class LogWindow final : public QDialog, private LogWindowView {
public:
    // The window of `presenter`, which outlives it; the presenter reads the
    // log now.
    explicit LogWindow(LogWindowPresenter& presenter, QWidget* parent = nullptr);
    ~LogWindow() override;

    // Prints the log's pages on `printer`; throws zsr::Error with the message
    // for the user.
    void PrintTo(QPrinter& printer);

    QTableView* List() const { return m_list; }
    QLabel* Unreadable() const { return m_unreadable; }
    QAction* SaveAction() const { return m_save; }
    QAction* PrintAction() const { return m_print; }

private:
    void SetCaption(const std::string& caption) override;
    void SetColumns(const std::vector<LogColumn>& columns) override;
    void SetHint(LogAction action, const std::string& hint) override;
    void SetEnabled(LogAction action, bool enabled) override;
    void ShowRows(size_t count) override;
    void ShowUnreadable(const std::string& text) override;
    std::optional<std::string> AskSaveFileName(const LogSaveDialog& dialog) override;
    void ShowError(const std::string& message) override;
    std::unique_ptr<LogPrinter> DefaultPrinter() override;

    QAction* Action(LogAction action) const { return action == LogAction::Save ? m_save : m_print; }
    // A reset list forgets its column widths.
    void ApplyColumnWidths();

    LogWindowPresenter& m_presenter;
    QStackedWidget* m_stack = nullptr;
    QTableView* m_list = nullptr;
    LogRowsModel* m_rows = nullptr;
    std::vector<int> m_columnWidths;
    QLabel* m_unreadable = nullptr;
    QAction* m_save = nullptr;
    QAction* m_print = nullptr;
};

}  // namespace zsr::tray::qt
