/*
 * Picks one of three runs from the switches: registering or removing the service, the status
 * report, or the service itself through the given frame.
 */
#include "service/frame/ServiceProgram.h"

#include "platform/paths.h"
#include "service/frame/CommandLine.h"
#include "service/frame/ServiceCommands.h"
#include "service/frame/StatusCommand.h"

namespace zsr {

int RunServiceProgram(const std::vector<std::string>& arguments, const ServiceFrame& runService)
{
    const CommandLine commandLine = ParseCommandLine(arguments);
    const std::string programPath = platform::RunningProgramPath();
    if (commandLine.Install || commandLine.Uninstall) {
        SystemUserMessages messages;
        return RunServiceCommand(commandLine, platform::OpenServiceManager, messages, programPath);
    }
    // /silent wins too: with it the program runs as it would without /status.
    if (commandLine.Status && !commandLine.Silent)
        return RunStatusCommand(platform::RunningProgramFolder(), commandLine);
    // The event log is a temporary that lives until runService returns, so references to it hold
    // only during that call.
    return runService(platform::RunningProgramFolder(), ServiceEventLog(programPath));
}

}  // namespace zsr
