// POSIX: statvfs of the path, or of its folder.
#include "platform/free_space.h"

#include <sys/statvfs.h>

#include <cerrno>

namespace zsr::platform {

std::optional<FreeSpace> FreeSpaceOf(const std::string& path)
{
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0) {
        const size_t slash = path.rfind('/');
        // Only a path that does not exist yet falls back to its folder; other errors, or a name
        // without a slash, give no answer.
        if (errno != ENOENT || slash == std::string::npos)
            return std::nullopt;
        // "/new" asks "/", "/data/new" asks "/data".
        const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
        if (::statvfs(folder.c_str(), &info) != 0)
            return std::nullopt;
    }
    // Block counts are in f_frsize units; f_bavail leaves out blocks reserved for privileged
    // users.
    const uint64_t unit = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
    return FreeSpace {static_cast<uint64_t>(info.f_bavail) * unit, static_cast<uint64_t>(info.f_blocks) * unit};
}

}  // namespace zsr::platform
