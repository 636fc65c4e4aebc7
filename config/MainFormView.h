// What the configuration window's presenter asks of its window, whatever the
// toolkit: the controls by their names, the actions, the pages, the boxes and
// the two virtual log lists. The window holds no logic of its own.
#pragma once

#include <cstddef>
#include <string>

namespace zsr::config {

// The boxes and check boxes whose values make the settings file.
enum class Field {
    EditRootUpload,
    EditPhpUpload,
    EditFormat,
    cbUploadEnableProxy,
    edUploadProxyHost,
    edUploadProxyPort,
    edUploadProxyUsername,
    edUploadProxyPassword,
    EditRootDownload,
    EditPhpDownload,
    cbDownloadEnableProxy,
    edDownloadProxyHost,
    edDownloadProxyPort,
    edDownloadProxyUsername,
    edDownloadProxyPassword,
};

// Texts that only the presenter sets.
enum class Label { lblVersion1, lblVersion2, lblInfo, TabUpload };

// Things that can be greyed: the four service actions (each with its menu
// item) and the two buttons that apply.
enum class Action { acStart, acStop, acInstall, acUninstall, btnApply, btnOk };

enum class LogSide { Upload, Download };

// Top pages by index; kNoPage when none is shown.
inline constexpr int kPageUpload = 0;
inline constexpr int kPageDownload = 1;
inline constexpr int kNoPage = -1;

enum class BoxIcon { None, Information, Error };

struct MessageBoxRequest {
    std::string caption;
    std::string text;
    BoxIcon icon = BoxIcon::None;
    // Centred on the screen rather than on the window.
    bool screenCentred = false;
};

class MainFormView {
public:
    virtual ~MainFormView() = default;

    // Text boxes and number boxes (a number box takes and gives its text).
    virtual void SetText(Field field, const std::string& text) = 0;
    virtual std::string Text(Field field) const = 0;
    // Check boxes.
    virtual void SetChecked(Field field, bool checked) = 0;
    virtual bool Checked(Field field) const = 0;

    virtual void SetLabel(Label label, const std::string& text) = 0;
    virtual void SetEnabled(Action action, bool enabled) = 0;

    virtual void SetPageTabVisible(int page, bool visible) = 0;
    virtual void ShowPage(int page) = 0;
    virtual int ShownPage() const = 0;

    // Returns when the user has closed the box; ticks of the status timer
    // still come while it is open.
    virtual void ShowMessage(const MessageBoxRequest& box) = 0;

    // The list asks the presenter for each line it draws.
    virtual void SetLogLineCount(LogSide side, size_t count) = 0;
    virtual void ScrollLogToLastLine(LogSide side) = 0;
    // The first panel of the list's status bar.
    virtual void SetLogStatus(LogSide side, const std::string& text) = 0;

    // Closes the window, which ends the program.
    virtual void Close() = 0;
};

// The status poll's timer; it calls TMainForm::TimerServiceTimer once per
// interval while enabled. Enabling it while it runs changes nothing.
class ServiceTimer {
public:
    virtual ~ServiceTimer() = default;
    virtual void SetEnabled(bool enabled) = 0;
};

// Runs the service program with one switch ("/install " or "/uninstall ",
// with its trailing blank) and does not wait for it.
class ServiceProgramRunner {
public:
    virtual ~ServiceProgramRunner() = default;
    virtual void Run(const std::string& program, const std::string& switchText) = 0;
};

}  // namespace zsr::config
