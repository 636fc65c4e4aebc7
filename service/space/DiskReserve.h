// The space the service leaves free on every disk it writes to (fetched files
// and its logs), so that a server that sends without end cannot fill a disk
// that the system and other programs need. A fetch stops before it would eat
// into the reserve, and a log record waits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/Error.h"
#include "platform/free_space.h"

namespace zsr {

// The free space of a file system as the service sees it: the system's word
// for the service, a fixed answer for tests.
class DiskSpace {
public:
    virtual ~DiskSpace() = default;
    virtual std::optional<platform::FreeSpace> Of(const std::string& path) const = 0;
};

// platform::FreeSpaceOf.
const DiskSpace& SystemDiskSpace();

// The same answer for every path; for tests.
class FixedDiskSpace final : public DiskSpace {
public:
    explicit FixedDiskSpace(std::optional<platform::FreeSpace> space) : m_space(space) {}
    std::optional<platform::FreeSpace> Of(const std::string&) const override { return m_space; }
    void Set(std::optional<platform::FreeSpace> space) { m_space = space; }

private:
    std::optional<platform::FreeSpace> m_space;
};

// The reserve of a file system of `totalBytes`: 1 % of it, at least 64 MiB
// and at most 1 GiB, and never more than half of a small one.
uint64_t DiskReserveFor(uint64_t totalBytes);

// Whether `bytes` more can go to the file system of `path` and leave its
// reserve free; the reserve it would eat into otherwise. Nothing stands in
// the way when the system cannot tell the free space.
std::optional<uint64_t> ReserveInTheWay(const DiskSpace& space, const std::string& path, uint64_t bytes);

// "Disk nearly full: <what> to keep <n> MiB free on the disk of "<path>""
std::string DiskReserveText(const std::string& what, uint64_t reserve, const std::string& path);

// A write refused because it would eat into a disk's reserve; its message is a DiskReserveText.
class DiskReserveReached : public Error {
public:
    using Error::Error;
};

}  // namespace zsr
