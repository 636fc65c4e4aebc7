// TMainForm's window in Qt Widgets: the controls of the configuration window,
// each event handed to the presenter, each view call turned into a control
// change. The window's timer is the status poll's TimerService.
#pragma once

#include <map>
#include <memory>

#include <QMainWindow>

#include "config/MainForm.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTimer;

namespace zsr::config::qt {

class LogListModel;

struct MainWindowParts {
    std::string programFolder;
    std::string versionText;
    platform::ServiceControlCalls& services;
    ServiceProgramRunner& serviceProgram;
    std::string serviceProgramFile = "ZOFASentrelService";
};

class MainWindow final : public QMainWindow, public MainFormView, public ServiceTimer {
public:
    // Null when the settings switch both directions off: the program then ends.
    static std::unique_ptr<MainWindow> Create(const MainWindowParts& parts);
    ~MainWindow() override;

    TMainForm& Form() { return *m_form; }
    // The controls by the presenter's names, for tests and screenshots.
    QLineEdit* Edit(Field field) const;
    QCheckBox* Check(Field field) const;
    QAction* ActionOf(Action action) const;
    QPushButton* Button(Action action) const;
    QLabel* LabelOf(Label label) const;
    QTabBar* TopTabs() const { return m_topTabs; }
    QWidget* InnerTabs(int page) const;
    QListView* LogList(LogSide side) const;
    QLabel* LogStatus(LogSide side) const;

    // MainFormView
    void SetText(Field field, const std::string& text) override;
    std::string Text(Field field) const override;
    void SetChecked(Field field, bool checked) override;
    bool Checked(Field field) const override;
    void SetLabel(Label label, const std::string& text) override;
    void SetEnabled(Action action, bool enabled) override;
    void SetPageTabVisible(int page, bool visible) override;
    void ShowPage(int page) override;
    int ShownPage() const override { return m_shownPage; }
    void ShowMessage(const MessageBoxRequest& box) override;
    void SetLogLineCount(LogSide side, size_t count) override;
    void ScrollLogToLastLine(LogSide side) override;
    void SetLogStatus(LogSide side, const std::string& text) override;
    void Close() override;

    // ServiceTimer
    void SetEnabled(bool enabled) override;
    bool Enabled() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    explicit MainWindow(const MainWindowParts& parts);
    struct Controls;

    std::unique_ptr<Controls> m_controls;
    std::unique_ptr<TMainForm> m_form;
    QTabBar* m_topTabs = nullptr;
    QStackedWidget* m_topPages = nullptr;
    QTimer* m_timerService = nullptr;
    int m_shownPage = kNoPage;
};

}  // namespace zsr::config::qt
