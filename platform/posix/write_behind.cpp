// Linux: sync_file_range starts and waits for the write-out; other systems
// only drop the cached pages after the final fsync.
#include "platform/posix/write_behind.h"

#include <algorithm>
#include <fcntl.h>

namespace zsr::platform {

namespace {

void StartWriting(int fd, uint64_t from, uint64_t length)
{
#ifdef SYNC_FILE_RANGE_WRITE
    sync_file_range(fd, static_cast<off_t>(from), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
#else
    (void)fd, (void)from, (void)length;
#endif
}

void WriteAndDrop(int fd, uint64_t from, uint64_t length)
{
#ifdef SYNC_FILE_RANGE_WRITE
    sync_file_range(fd, static_cast<off_t>(from), static_cast<off_t>(length),
        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    posix_fadvise(fd, static_cast<off_t>(from), static_cast<off_t>(length), POSIX_FADV_DONTNEED);
#else
    (void)fd, (void)from, (void)length;
#endif
}

}  // namespace

void WriteBehind::Written(uint64_t end)
{
    while (end - m_started >= kRange) {
        StartWriting(m_fd, m_started, kRange);
        m_started += kRange;
        if (m_started - m_dropped > kRangesInFlight * kRange) {
            WriteAndDrop(m_fd, m_dropped, kRange);
            m_dropped += kRange;
        }
    }
}

void WriteBehind::CutTo(uint64_t end)
{
    m_started = std::min(m_started, end);
    m_dropped = std::min(m_dropped, end);
}

void WriteBehind::DropAll()
{
    posix_fadvise(m_fd, 0, 0, POSIX_FADV_DONTNEED);
}

}  // namespace zsr::platform
