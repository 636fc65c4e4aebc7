// Windows: the running processes of one program file, found by the full path
// of their image, waited for or ended: an installer replaces a folder's
// programs only once none of them runs.
#pragma once

#include <string>

namespace zsr::platform {

// Waits until no process runs the file at `path`, at most `milliseconds`;
// true when none runs.
bool WaitForProgramToEnd(const std::string& path, unsigned milliseconds);

// Ends every process that runs the file at `path`, in any session, and waits
// a little for each.
void EndProgram(const std::string& path);

}  // namespace zsr::platform
