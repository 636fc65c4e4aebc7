// The rename-away of a full log, one rename at a time, oldest first.
#include "service/logs/LogRotation.h"

#include <algorithm>

#include "platform/file_system.h"
#include "platform/safe_file.h"

namespace zsr {

namespace {

constexpr uint64_t kMebibyte = 1024 * 1024;

std::string Numbered(const std::string& file, int number) { return file + "." + std::to_string(number); }

bool Present(const std::string& path) { return platform::FileExists(path); }

bool Rename(const std::string& from, const std::string& to)
{
    return platform::RenameReplacing(from, to).status == platform::FileStatus::Ok;
}

}  // namespace

LogBounds LogBoundsOf(int32_t maxSizeMB, int32_t keep)
{
    return {maxSizeMB > 0 ? static_cast<uint64_t>(maxSizeMB) * kMebibyte : 0, std::max(keep, 0)};
}

bool RotationDue(uint64_t sizeNow, uint64_t recordBytes, const LogBounds& bounds)
{
    return bounds.maxBytes > 0 && sizeNow > 0 && sizeNow + recordBytes > bounds.maxBytes;
}

bool RotateLog(const std::string& path, int keep)
{
    // Where the records really go: the package's logs are links to /var/log.
    const std::string file = platform::WrittenPath(path);
    // The highest number that may stand; with none kept, ".1" lives only for a moment.
    const int last = std::max(keep, 1);
    // Left by a larger Keep: they would never move again.
    for (int number = last + 1; Present(Numbered(file, number)); ++number) {
        if (!platform::RemoveFile(Numbered(file, number)))
            return false;
    }
    int free = 1;
    while (free <= last && Present(Numbered(file, free)))
        ++free;
    if (free > last) {
        if (!platform::RemoveFile(Numbered(file, last)))
            return false;
        free = last;
    }
    for (int number = free - 1; number >= 1; --number) {
        if (!Rename(Numbered(file, number), Numbered(file, number + 1)))
            return false;
    }
    if (!Rename(file, Numbered(file, 1)))
        return false;
    if (keep == 0)
        platform::RemoveFile(Numbered(file, 1));
    return true;
}

}  // namespace zsr
