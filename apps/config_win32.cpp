// ZOFASentrelConfig on Windows: one copy per logon, the window over the
// presenter, and the message loop until the window closes. "/set NAME=VALUE
// ..." writes settings without a window.
#include <windows.h>
#include <ole2.h>

#include <cstdlib>
#include <iostream>

#include "common/ProgramFolder.h"
#include "common/version/VersionText.h"
#include "config/MainForm.h"
#include "config/SetCommand.h"
#include "config/win32/MainWindow.h"
#include "platform/console_output.h"
#include "platform/paths.h"
#include "platform/shell_open.h"
#include "platform/single_instance.h"

namespace {

class ShellServiceProgram final : public zsr::config::ServiceProgramRunner {
public:
    void Run(const std::string& program, const std::string& switchText) override
    {
        zsr::platform::ShellOpenHidden(program, switchText);
    }
};

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    // The C runtime's arguments, in the system's code page as the settings are.
    if (__argc >= 2 && zsr::config::IsSetCommand(__argv[1])) {
        return zsr::config::RunSetCommand(std::vector<std::string>(__argv + 2, __argv + __argc),
            {zsr::platform::RunningProgramFolder() + zsr::kSettingsFileName, std::cin, zsr::platform::WriteToConsole});
    }
    if (zsr::platform::AnotherInstanceHolds(zsr::config::kSingleInstanceName))
        return 0;
    // The folder picker needs COM on this thread.
    OleInitialize(nullptr);
    ShellServiceProgram serviceProgram;
    auto window = zsr::config::win32::MainWindow::Create(instance,
        {zsr::platform::RunningProgramFolder(), zsr::VersionText(), zsr::platform::SystemServiceControl(),
            serviceProgram});
    int exitCode = 0;
    if (window) {
        window->Show();
        exitCode = zsr::config::win32::RunMessageLoop(window->Handle());
    }
    window.reset();
    OleUninitialize();
    return exitCode;
}
