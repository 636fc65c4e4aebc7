// Win32: the running program is the module file of the process.
#include "platform/paths.h"

#include <windows.h>

namespace zsr::platform {

const char kPathSeparator = '\\';
const char kProgramFileEnding[] = ".exe";

std::string RunningProgramPath()
{
    char buffer[MAX_PATH + 1] {};
    const DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    // A failed call gives length 0, and so an empty path.
    return std::string(buffer, length);
}

std::string RunningProgramFolder()
{
    const std::string path = RunningProgramPath();
    // The separator stays, so a file name can be appended directly; with none found, npos + 1
    // wraps to 0 and the folder is empty.
    return path.substr(0, path.find_last_of("\\/") + 1);
}

bool IsFullPath(const std::string& path)
{
    const auto separator = [&path](size_t index) { return index < path.size() && (path[index] == '\\' || path[index] == '/'); };
    // "C:\x" passes; "C:x" and "\x" don't, as they still depend on the current folder or drive.
    const bool driveLetter = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))
        && path[1] == ':' && separator(2);
    return driveLetter || (separator(0) && separator(1));
}

}  // namespace zsr::platform
