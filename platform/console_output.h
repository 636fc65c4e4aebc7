// What a command run without a window (the service program's /status, the
// configuration program's /set) tells its caller: its standard output when it
// has one (a pipe or a file, as monitoring agents and scripts give it), else
// the console of the command that started it, where there is one. A Windows
// program without a console of its own has no standard output at a prompt.
#pragma once

#include <string>

namespace zsr::platform {

// Writes `text` as it stands; nothing happens where there is nowhere to write.
void WriteToConsole(const std::string& text);

}  // namespace zsr::platform
