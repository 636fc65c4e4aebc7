// Linux write-behind for a file written once from start to end: completed
// ranges go to the disk while later bytes still arrive, and leave the cache.
#pragma once

#include <cstdint>

namespace zsr::platform {

// Every kRange bytes, writing out of the range just completed is started
// (sync_file_range WRITE); the range kRangesInFlight before it, whose
// write-out had that many ranges' time to run, is waited for (rarely long, so
// the body keeps flowing) and dropped from the page cache (posix_fadvise
// DONTNEED). So the file holds about kRangesInFlight + 1 ranges of dirty or
// cached pages whatever its length, and the fsync before the rename finds
// little left to write. Only a hint: errors are left to that fsync, which
// alone makes the bytes durable.
class WriteBehind {
public:
    static constexpr uint64_t kRange = 4u << 20;
    static constexpr uint64_t kRangesInFlight = 4;

    explicit WriteBehind(int fd) : m_fd(fd) {}

    // The file now holds `end` bytes.
    void Written(uint64_t end);
    // The file was cut back to `end` bytes.
    void CutTo(uint64_t end);
    // After the fsync: nothing of the file stays cached.
    void DropAll();

private:
    int m_fd;
    uint64_t m_started = 0;  // write-out started below this
    uint64_t m_dropped = 0;  // written and dropped below this
};

}  // namespace zsr::platform
