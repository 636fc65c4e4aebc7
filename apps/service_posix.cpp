// ZOFASentrelService on Linux: /install and /uninstall register the service
// with systemd; without a switch the program is the service, in the foreground.
#include <clocale>

#include "platform/paths.h"
#include "service/frame/CommandLine.h"
#include "service/frame/ForegroundService.h"
#include "service/frame/ServiceCommands.h"

int main(int argc, char* argv[])
{
    // Log times follow the regional settings: the environment's locale (under
    // systemd, the system locale).
    std::setlocale(LC_ALL, "");
    const zsr::CommandLine commandLine = zsr::ParseCommandLine({argv + 1, argv + argc});
    const std::string programPath = zsr::platform::RunningProgramPath();
    if (commandLine.Install || commandLine.Uninstall) {
        zsr::SystemUserMessages messages;
        return zsr::RunServiceCommand(commandLine, zsr::platform::OpenServiceManager, messages, programPath);
    }
    return zsr::RunForegroundService(zsr::platform::RunningProgramFolder(), zsr::ServiceEventLog(programPath));
}
