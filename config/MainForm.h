// TMainForm: the configuration window's behaviour without a toolkit. It reads
// and writes Options.ini, tracks changes, runs the link test through its one
// HTTP client, shows the two logs and polls and controls the service. Its
// window calls the handlers; it changes the window through MainFormView.
#pragma once

#include <string>

#include "common/http/HttpClient.h"
#include "common/settings/Settings.h"
#include "config/LogLines.h"
#include "config/MainFormView.h"
#include "platform/service_control.h"

namespace zsr::config {

inline constexpr char kSingleInstanceName[] = "ZSRInstance";

// What the window is made with.
struct MainFormParts {
    MainFormView& view;
    ServiceTimer& timerService;
    ServiceProgramRunner& serviceProgram;
    platform::ServiceControlCalls& services;
    // The running program's folder with its trailing separator.
    std::string programFolder;
    // VersionText() of the running program.
    std::string versionText;
};

class TMainForm {
public:
    explicit TMainForm(const MainFormParts& parts);
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;

    // Window creation. False when both directions are switched off: the
    // program then ends at once, without a message. A user whom the system
    // refuses the settings file is told so in a box; the window then opens
    // with the settings boxes empty, both pages, and nothing to apply.
    bool FormCreate();

    // Every change of a box or a click of a check box comes here; only the
    // tracked controls enable "&Apply" and "&Ok", and only when the settings
    // could be read.
    void OnChange(Field field);

    void btnApplyClick();
    void btnOkClick();
    void btnCloseClick();
    void ExitMenuClick();
    void btnRefreshUploadClick();
    void btnRefreshDownloadClick();
    void btnTestPhpUploadClick();
    void btnTestPhpDownloadClick();
    void LanguagesMenuClick();

    // Service control: the status poll and the four commands.
    void TimerServiceTimer();
    void btnStartClick();
    void btnStopClick();
    void acInstallExecute();
    void acUninstallExecute();

    // The virtual log lists draw from these.
    size_t LogLineCount(LogSide side) const;
    std::string LogLine(LogSide side, size_t index) const;

    const std::string& ServiceProgramPath() const { return m_serviceProgramPath; }

private:
    struct LinkTestFields {
        Field enableProxy, host, port, username, password, php;
    };

    // Fills the boxes from the file's values; returns the page they ask for.
    int ShowSettings(const Settings& settings);
    bool Apply();
    void LoadLog(LogSide side, bool scrollToLast);
    void LinkTest(const LinkTestFields& fields);
    void ShowServiceNotInstalled();
    bool ServiceProgramPresent();

    MainFormView& m_view;
    ServiceTimer& m_timerService;
    ServiceProgramRunner& m_serviceProgram;
    platform::ServiceControlCalls& m_services;
    const std::string m_programFolder;
    const std::string m_versionText;

    std::string m_serviceProgramPath;
    std::string m_settingsPath;
    std::string m_headquartersId;
    bool m_uploadSwitchedOff = false;
    bool m_downloadSwitchedOff = false;
    // The system refused this user the settings file at creation.
    bool m_settingsRefused = false;
    // The one client of both "Test link" buttons; it keeps its cookies for
    // the window's life.
    http::HttpClient IdHTTP;
    LogLines m_uploadLog;
    LogLines m_downloadLog;
};

}  // namespace zsr::config
