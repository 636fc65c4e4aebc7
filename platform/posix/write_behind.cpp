// Linux: sync_file_range starts and waits for the write-out, fdatasync on a
// background thread empties the disk's cache; other systems only drop the
// cached pages after the final fsync.
#include "platform/posix/write_behind.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zsr::platform {

namespace {

#ifdef SYNC_FILE_RANGE_WRITE
// Turns the growing length of a file into range write-outs and flush requests. Three byte offsets
// record how far each step has come; Written moves them up and CutTo pulls them back. Range
// results pass through Keep, which either switches the range work off or holds the first error for
// Finish.
constexpr unsigned int kStartWriting = SYNC_FILE_RANGE_WRITE;
constexpr unsigned int kWriteAndWait = SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;

int SyncRange(int fd, off_t from, off_t length, unsigned int flags)
{
    return sync_file_range(fd, from, length, flags);
}
#else
constexpr unsigned int kStartWriting = 1;
constexpr unsigned int kWriteAndWait = 7;

int SyncRange(int, off_t, off_t, unsigned int)
{
    // Keep takes this as unsupported, so Written stops after its first range.
    errno = ENOSYS;
    return -1;
}
#endif

// Errors that say the file system offers no range write-out, not that a write failed.
bool Unsupported(int error)
{
    return error == ENOSYS || error == EINVAL || error == ESPIPE || error == EOPNOTSUPP;
}

}  // namespace

const WriteOutCalls& SystemWriteOutCalls()
{
    static const WriteOutCalls calls {SyncRange, fdatasync};
    return calls;
}

WriteBehind::WriteBehind(int fd, const WriteOutCalls& calls) : m_fd(fd), m_calls(calls), m_flush(fd, calls.dataSync) {}

void WriteBehind::Keep(int result)
{
    if (result == 0)
        return;
    const int error = errno;
    if (Unsupported(error))
        m_unsupported = true;
    else if (m_error == 0)
        m_error = error;
}

void WriteBehind::Written(uint64_t end)
{
    while (!m_unsupported && end - m_started >= kRange) {
        Keep(m_calls.syncRange(m_fd, static_cast<off_t>(m_started), static_cast<off_t>(kRange), kStartWriting));
        m_started += kRange;
        // With 4 MiB ranges and four in flight, this first holds when the fifth range is started:
        // 20 MiB exceeds 16, and the range at 0 is waited for.
        if (m_started - m_dropped > kRangesInFlight * kRange) {
            Keep(m_calls.syncRange(m_fd, static_cast<off_t>(m_dropped), static_cast<off_t>(kRange), kWriteAndWait));
            posix_fadvise(m_fd, static_cast<off_t>(m_dropped), static_cast<off_t>(kRange), POSIX_FADV_DONTNEED);
            m_dropped += kRange;
        }
        if (m_started - m_flushAsked >= kFlushEvery) {
            m_flush.Ask();
            m_flushAsked = m_started;
        }
    }
}

void WriteBehind::CutTo(uint64_t end)
{
    // A mark left above the new end would make the unsigned end - m_started in Written wrap to a
    // huge number.
    m_started = std::min(m_started, end);
    m_dropped = std::min(m_dropped, end);
    m_flushAsked = std::min(m_flushAsked, end);
}

int WriteBehind::Finish()
{
    // Stopped before the choice below, so the background work ends even when a range error is
    // returned.
    const int flushError = m_flush.Stop();
    return m_error != 0 ? m_error : flushError;
}

void WriteBehind::DropAll()
{
    // A length of 0 reaches to the end of the file.
    posix_fadvise(m_fd, 0, 0, POSIX_FADV_DONTNEED);
}

}  // namespace zsr::platform
