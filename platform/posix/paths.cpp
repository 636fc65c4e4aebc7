// POSIX: the running program is /proc/self/exe.
#include "platform/paths.h"

#include <climits>
#include <unistd.h>

namespace zsr::platform {

const char kPathSeparator = '/';
const char kProgramFileEnding[] = "";

std::string RunningProgramPath()
{
    char buffer[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

std::string RunningProgramFolder()
{
    const std::string path = RunningProgramPath();
    // Keeps the trailing slash: "/usr/bin/tool" gives "/usr/bin/". For an empty path npos + 1
    // wraps to 0, which gives an empty folder.
    return path.substr(0, path.rfind('/') + 1);
}

bool IsFullPath(const std::string& path) { return !path.empty() && path.front() == '/'; }

}  // namespace zsr::platform
