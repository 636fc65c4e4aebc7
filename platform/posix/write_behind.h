// Linux write-behind for a file written once from start to end: completed
// ranges go to the disk while later bytes still arrive, and leave the cache.
#pragma once

#include <cstdint>
#include <sys/types.h>

#include "platform/posix/background_data_sync.h"

namespace zsr::platform {

// The write-out calls, replaceable so tests can make them fail.
struct WriteOutCalls {
    int (*syncRange)(int fd, off_t from, off_t length, unsigned int flags);
    int (*dataSync)(int fd);
};
const WriteOutCalls& SystemWriteOutCalls();

// Every kRange bytes, writing out of the range just completed is started
// (sync_file_range WRITE); the range kRangesInFlight before it, whose
// write-out had that many ranges' time to run, is waited for (rarely long, so
// the body keeps flowing) and dropped from the page cache (posix_fadvise
// DONTNEED). So the file holds about kRangesInFlight + 1 ranges of dirty or
// cached pages whatever its length.
//
// Written-out pages may still sit in the disk's own cache (on a virtual
// machine, in the host's), which only a flush empties; every kFlushEvery
// bytes a background thread flushes the file (fdatasync), so that the fsync
// before the rename finds little left at any level.
//
// A write-out error is reported once per open file, to whichever call waits
// first: the error these calls meet is kept, and Finish returns it, since the
// final fsync would no longer see it.
class WriteBehind {
public:
    static constexpr uint64_t kRange = 4u << 20;
    static constexpr uint64_t kRangesInFlight = 4;
    static constexpr uint64_t kFlushEvery = 64u << 20;

    explicit WriteBehind(int fd, const WriteOutCalls& calls = SystemWriteOutCalls());

    // The file now holds `end` bytes.
    void Written(uint64_t end);
    // The file was cut back to `end` bytes.
    void CutTo(uint64_t end);
    // Ends the background flushes (before the file is flushed or closed) and
    // returns the first error any write-out met, or 0.
    int Finish();
    // After the fsync: nothing of the file stays cached.
    void DropAll();

private:
    void Keep(int result);

    int m_fd;
    const WriteOutCalls& m_calls;
    uint64_t m_started = 0;  // write-out started below this
    uint64_t m_dropped = 0;  // written and dropped below this
    uint64_t m_flushAsked = 0;  // a background flush was asked at this length
    bool m_unsupported = false;  // the file system offers no range write-out
    int m_error = 0;
    BackgroundDataSync m_flush;
};

}  // namespace zsr::platform
