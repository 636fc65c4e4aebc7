// The service program's command line: the switches /install, /uninstall,
// /silent and /status, and /warn-age and /crit-age each with its value in the
// argument after it. A switch is an argument that begins with "/" or "-" and
// whose rest is one of the words in any letter case; trailing blanks are
// ignored.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zsr {

struct CommandLine {
    bool Install = false;
    bool Uninstall = false;
    bool Silent = false;
    bool Status = false;
    // The value given with /warn-age or /crit-age; empty when the switch was
    // the last argument; nothing when it was not given.
    std::optional<std::string> WarnAge;
    std::optional<std::string> CritAge;
};

// `arguments` without the program's own name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace zsr
