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
    return std::string(buffer, length);
}

std::string RunningProgramFolder()
{
    const std::string path = RunningProgramPath();
    return path.substr(0, path.find_last_of("\\/") + 1);
}

}  // namespace zsr::platform
