// ZOFASentrelTray: follows the service state of its program folder and
// shows the two tray icons, their menu PopupMenu1, the log windows and the
// "Options" command.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "tray/win32/TrayIconWindow.h"
#include "tray/TrayMenu.h"

namespace zsr::tray {

// How often the companion looks at the service state: the icons follow the
// indications within a second.
inline constexpr UINT kStatePollMs = 250;

class TrayCompanion {
public:
    TrayCompanion(HINSTANCE instance, std::string programFolder);

    // Looks at the published state and brings the icons in line.
    void Poll();
    // Runs a menu command.
    void Run(TrayCommand command);

private:
    void OpenMenu(HWND window);

    HINSTANCE m_instance;
    std::string m_programFolder;
    std::string m_versionText;
    bool m_uploadOn = false;
    bool m_downloadOn = false;
    bool m_inCommand = false;
    // Download first: the icons appear in the order the service adds them.
    std::unique_ptr<TrayIconWindow> m_download;
    std::unique_ptr<TrayIconWindow> m_upload;
};

// "Options": starts ZOFASentrelConfig.exe from `programFolder` without
// waiting, with SW_HIDE in its start-up information, through ShellExecuteEx
// so that a program that asks for elevation can get it. A missing program
// does nothing.
void StartConfigurationProgram(const std::string& programFolder);

}  // namespace zsr::tray
