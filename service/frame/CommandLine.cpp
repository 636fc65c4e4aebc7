// Switches of the service program's command line.
#include "service/frame/CommandLine.h"

#include "common/text/Text.h"

namespace zsr {

namespace {

bool IsSwitch(const std::string& argument, std::string_view word)
{
    return !argument.empty() && (argument[0] == '/' || argument[0] == '-')
        && EqualsIgnoringCase(std::string_view(argument).substr(1), word);
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine commandLine;
    for (const std::string& argument : arguments) {
        commandLine.Install = commandLine.Install || IsSwitch(argument, "INSTALL");
        commandLine.Uninstall = commandLine.Uninstall || IsSwitch(argument, "UNINSTALL");
        commandLine.Silent = commandLine.Silent || IsSwitch(argument, "SILENT");
    }
    return commandLine;
}

}  // namespace zsr
