// Switches of the service program's command line.
#include "service/frame/CommandLine.h"

#include "base/Text.h"

namespace zsr {

namespace {

// Trailing blanks are not part of the word: the configuration program passes
// "/install " with one.
bool IsSwitch(const std::string& argument, std::string_view word)
{
    std::string_view text(argument);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return !text.empty() && (text[0] == '/' || text[0] == '-') && EqualsIgnoringCase(text.substr(1), word);
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine commandLine;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        commandLine.Install = commandLine.Install || IsSwitch(argument, "INSTALL");
        commandLine.Uninstall = commandLine.Uninstall || IsSwitch(argument, "UNINSTALL");
        commandLine.Silent = commandLine.Silent || IsSwitch(argument, "SILENT");
        commandLine.Status = commandLine.Status || IsSwitch(argument, "STATUS");
        for (auto [word, value] : {std::pair {"WARN-AGE", &commandLine.WarnAge}, std::pair {"CRIT-AGE", &commandLine.CritAge}}) {
            if (IsSwitch(argument, word))
                *value = i + 1 < arguments.size() ? arguments[++i] : std::string();
        }
    }
    return commandLine;
}

}  // namespace zsr
