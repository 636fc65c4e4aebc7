// ZOFASentrelTray: one copy per log-on session; follows the service of its
// own folder until the session ends.
#include <windows.h>

#include "common/ProgramFolder.h"
#include "common/version/VersionText.h"
#include "platform/paths.h"
#include "tray/TrayPresenter.h"
#include "tray/win32/NotificationArea.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    // One copy per session: the name lives in the session's namespace.
    HANDLE instanceMutex = CreateMutexA(nullptr, FALSE, "Local\\ZSRTrayCompanion");
    if (GetLastError() == ERROR_ALREADY_EXISTS)
        return 0;

    const std::string folder = zsr::platform::RunningProgramFolder();
    zsr::tray::win32::NotificationArea view(instance);
    zsr::tray::TrayPresenter presenter(
        {view, zsr::tray::PublishedStateOf(folder), folder, zsr::VersionText(), zsr::ProgramFileName(zsr::kConfigProgram)});
    view.ReportTo(presenter);
    presenter.Start();
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    CloseHandle(instanceMutex);
    return 0;
}
