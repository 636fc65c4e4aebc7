// How much a program may still write on a file system: the service keeps a
// reserve free on the disks it writes fetched files and logs to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zsr::platform {

struct FreeSpace {
    uint64_t available = 0;  // bytes the running program may still write
    uint64_t total = 0;      // the file system's size in bytes
};

// The file system that holds `path` (or, when nothing stands there, its
// folder). POSIX: statvfs, the blocks free to unprivileged users, so root's
// own reserve is never counted as free, also for a program that runs as root.
// Windows: GetDiskFreeSpaceEx, the bytes free to the caller (quotas included).
// Nothing when the system cannot tell.
std::optional<FreeSpace> FreeSpaceOf(const std::string& path);

}  // namespace zsr::platform
