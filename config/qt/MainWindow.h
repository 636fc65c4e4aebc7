// TMainForm's window in Qt Widgets: each event handed to the presenter, each
// view call turned into a control change. The window's timer is the status
// poll's TimerService. Every control the presenter names carries that name
// as its objectName (config/ControlNames.h), as do the page control
// ("PageControl"), its pages ("TabUpload", "TabDownload"), the log lists
// ("LogList", "LogListDownload"), the other buttons ("btnTestPhpUpload",
// "btnRefreshUpload", "btnClose" ...) and the timer.
#pragma once

#include <array>
#include <memory>

#include <QMainWindow>

#include "config/MainForm.h"
#include "config/qt/WindowControls.h"

class QMenu;
class QTimer;

namespace zsr::config::qt {

class LogListModel;

struct MainWindowSetup {
    std::string programFolder;
    std::string versionText;
    platform::ServiceControlCalls& services;
    ServiceProgramRunner& serviceProgram;
};

class MainWindow final : public QMainWindow, public MainFormView, public ServiceTimer {
public:
    // Null when the settings switch both directions off: the program then ends.
    static std::unique_ptr<MainWindow> Create(const MainWindowSetup& setup);
    ~MainWindow() override;

    // MainFormView
    void SetText(Field field, const std::string& text) override;
    std::string Text(Field field) const override;
    void SetChecked(Field field, bool checked) override;
    bool Checked(Field field) const override;
    void SetLabel(Label label, const std::string& text) override;
    void SetEnabled(Action action, bool enabled) override;
    void SetPageTabVisible(int page, bool visible) override;
    void ShowPage(int page) override;
    int ShownPage() const override;
    void ShowMessage(const MessageBoxRequest& box) override;
    void SetLogLineCount(LogSide side, size_t count) override;
    void ScrollLogToLastLine(LogSide side) override;
    void SetLogStatus(LogSide side, const std::string& text) override;
    void Close() override;

    // ServiceTimer
    void SetEnabled(bool enabled) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    explicit MainWindow(const MainWindowSetup& setup);
    void MakeMenu();
    void ConnectToPresenter();

    WindowControls m_controls;
    std::array<LogListModel*, 2> m_logModels {};
    QAction* m_exit = nullptr;
    QMenu* m_language = nullptr;
    QTimer* m_timerService = nullptr;
    std::unique_ptr<TMainForm> m_form;
};

}  // namespace zsr::config::qt
