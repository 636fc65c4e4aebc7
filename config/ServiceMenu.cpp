// The "&Service" menu and the service's status: the status poll once a
// second and the four commands of the menu. Every tick and command makes its
// own TServiceManager, freed when it ends, also after a failed step.
#include "config/MainForm.h"

#include "common/ProgramFolder.h"
#include "config/LangStrings.h"
#include "config/ServiceManager.h"
#include "platform/file_system.h"

namespace zsr::config {

namespace {

bool ConnectAndOpen(TServiceManager& manager)
{
    return manager.Connect(std::nullopt, std::nullopt, platform::kServiceManagerAllAccess) &&
        manager.OpenServiceConnection(kServiceName);
}

}  // namespace

void TMainForm::ShowServiceNotInstalled()
{
    m_view.SetLabel(Label::lblInfo, LangStrings[kServiceNotInstalled]);
    m_view.SetEnabled(Action::acStart, false);
    m_view.SetEnabled(Action::acStop, false);
    m_view.SetEnabled(Action::acUninstall, false);
    m_view.SetEnabled(Action::acInstall, true);
}

void TMainForm::TimerServiceTimer()
{
    TServiceManager manager(m_services);
    if (!ConnectAndOpen(manager)) {
        ShowServiceNotInstalled();
        return;
    }
    // A failed query gives 0, no state of the manager's: like a pending state,
    // the text stays and Start and Stop are both offered until a tick can tell.
    const uint32_t state = manager.GetServiceStatus();
    m_view.SetEnabled(Action::acStart, state != platform::kServiceRunning);
    m_view.SetEnabled(Action::acStop, state != platform::kServiceStopped);
    m_view.SetEnabled(Action::acInstall, false);
    m_view.SetEnabled(Action::acUninstall, false);
    switch (state) {
    case platform::kServiceStopped:
        m_view.SetLabel(Label::lblInfo, LangStrings[kServiceStopped]);
        m_view.SetEnabled(Action::acUninstall, true);
        break;
    case platform::kServiceRunning:
        m_view.SetLabel(Label::lblInfo, LangStrings[kServiceRunning]);
        break;
    case platform::kServicePaused:
        m_view.SetLabel(Label::lblInfo, LangStrings[kServicePaused]);
        break;
    default:
        break;
    }
}

void TMainForm::btnStartClick()
{
    TServiceManager manager(m_services);
    if (!ConnectAndOpen(manager))
        return;
    manager.StartService({});
    m_view.SetEnabled(Action::acStart, false);
}

void TMainForm::btnStopClick()
{
    TServiceManager manager(m_services);
    if (!ConnectAndOpen(manager))
        return;
    manager.StopService();
    m_view.SetEnabled(Action::acStop, false);
}

bool TMainForm::ServiceProgramPresent()
{
    if (platform::FileExists(m_serviceProgramPath))
        return true;
    m_view.ShowMessage({kProgramTitle, LangStrings[kServiceNotAvailable], BoxIcon::None, true});
    return false;
}

void TMainForm::acInstallExecute()
{
    if (!ServiceProgramPresent())
        return;
    m_serviceProgram.Run(m_serviceProgramPath, "/install ");
    m_timerService.SetEnabled(true);
}

void TMainForm::acUninstallExecute()
{
    if (!ServiceProgramPresent())
        return;
    m_timerService.SetEnabled(false);
    m_serviceProgram.Run(m_serviceProgramPath, "/uninstall ");
    ShowServiceNotInstalled();
}

}  // namespace zsr::config
