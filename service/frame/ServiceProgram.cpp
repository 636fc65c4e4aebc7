#include "service/frame/ServiceProgram.h"

#include "platform/paths.h"
#include "service/frame/CommandLine.h"
#include "service/frame/ServiceCommands.h"

namespace zsr {

int RunServiceProgram(const std::vector<std::string>& arguments, const ServiceFrame& runService)
{
    const CommandLine commandLine = ParseCommandLine(arguments);
    const std::string programPath = platform::RunningProgramPath();
    if (commandLine.Install || commandLine.Uninstall) {
        SystemUserMessages messages;
        return RunServiceCommand(commandLine, platform::OpenServiceManager, messages, programPath);
    }
    return runService(platform::RunningProgramFolder(), ServiceEventLog(programPath));
}

}  // namespace zsr
