// The service program's command line: the switches /install, /uninstall and
// /silent. A switch is an argument that begins with "/" or "-" and whose rest
// is one of the three words in any letter case; trailing blanks are ignored.
#pragma once

#include <string>
#include <vector>

namespace zsr {

struct CommandLine {
    bool Install = false;
    bool Uninstall = false;
    bool Silent = false;
};

// `arguments` without the program's own name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace zsr
