// The reserve: large enough that the system's own logs and other programs
// keep working and see the full disk coming, small enough that a large disk
// is not kept idle for it.
#include "service/space/DiskReserve.h"

#include <algorithm>

namespace zsr {
namespace {

constexpr uint64_t kMiB = 1024 * 1024;

class SystemSpace final : public DiskSpace {
public:
    std::optional<platform::FreeSpace> Of(const std::string& path) const override { return platform::FreeSpaceOf(path); }
};

}  // namespace

const DiskSpace& SystemDiskSpace()
{
    static const SystemSpace space;
    return space;
}

uint64_t DiskReserveFor(uint64_t totalBytes)
{
    const uint64_t reserve = std::clamp<uint64_t>(totalBytes / 100, 64 * kMiB, 1024 * kMiB);
    return std::min(reserve, totalBytes / 2);
}

std::optional<uint64_t> ReserveInTheWay(const DiskSpace& space, const std::string& path, uint64_t bytes)
{
    const std::optional<platform::FreeSpace> free = space.Of(path);
    if (!free)
        return std::nullopt;
    const uint64_t reserve = DiskReserveFor(free->total);
    if (free->available >= reserve && free->available - reserve >= bytes)
        return std::nullopt;
    return reserve;
}

std::string DiskReserveText(const std::string& what, uint64_t reserve, const std::string& path)
{
    return "Disk nearly full: " + what + " to keep " + std::to_string((reserve + kMiB / 2) / kMiB) + " MiB free on the disk of \""
        + path + "\"";
}

}  // namespace zsr
