// TFoLog in Qt: the modal log window over LogWindowModel, with its toolbar
// (Save, Print), its three-column list that reads rows on demand, the save
// dialog and printing on the default printer through the shared page layout.
#pragma once

#include <string>

#include <QDialog>

#include "tray/logwindow/LogWindowModel.h"

class QAction;
class QPrinter;
class QTableView;
class QLabel;

namespace zsr::tray::qt {

class LogWindow final : public QDialog {
public:
    // Reads `logPath` now; a log that cannot be read shows its message
    // instead of rows.
    LogWindow(const std::string& caption, const std::string& logPath, QWidget* parent = nullptr);
    ~LogWindow() override;

    void SaveExecute();
    void PrintExecute();
    // Prints the export lines on `printer` with the page layout; throws
    // zsr::Error with the message for the user.
    void PrintTo(QPrinter& printer) const;

    QTableView* List() const { return m_list; }
    QLabel* Unreadable() const { return m_unreadable; }
    QAction* SaveAction() const { return m_save; }
    QAction* PrintAction() const { return m_print; }
    const LogWindowModel& Model() const { return m_model; }

private:
    void ShowError(const std::string& message);

    LogWindowModel m_model {std::string()};
    QTableView* m_list = nullptr;
    QLabel* m_unreadable = nullptr;
    QAction* m_save = nullptr;
    QAction* m_print = nullptr;
};

}  // namespace zsr::tray::qt
