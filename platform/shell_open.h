// Starting a program through the system shell without waiting for it: how the
// configuration window runs the service program with /install or /uninstall.
#pragma once

#include <string>

namespace zsr::platform {

// Windows: ShellExecute with no owner, the verb "open", `parameters` as one
// text, an empty working folder and SW_HIDE. The outcome is not looked at.
void ShellOpenHidden(const std::string& program, const std::string& parameters);

}  // namespace zsr::platform
