// POSIX: a plain read-only descriptor; writers are never held up by it.
#include "platform/unobtrusive_read_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "base/Error.h"
#include "platform/system_error_text.h"

namespace zsr::platform {

// Holds one descriptor from construction to destruction and serves reads at given offsets from it;
// a failed open or read throws the system's text. pread neither uses nor moves a file position, so
// successive reads do not depend on each other.
struct UnobtrusiveReadFile::Impl {
    int fd = -1;
};

UnobtrusiveReadFile::UnobtrusiveReadFile(const std::string& path) : m_impl(std::make_unique<Impl>())
{
    m_impl->fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (m_impl->fd < 0)
        throw Error(SystemErrorText(errno));
}

UnobtrusiveReadFile::~UnobtrusiveReadFile()
{
    if (m_impl->fd >= 0)
        close(m_impl->fd);
}

size_t UnobtrusiveReadFile::ReadAt(uint64_t offset, char* buffer, size_t capacity)
{
    for (;;) {
        const ssize_t got = pread(m_impl->fd, buffer, capacity, static_cast<off_t>(offset));
        // Fewer bytes than capacity may come back; 0 for a nonzero capacity means the end.
        if (got >= 0)
            return static_cast<size_t>(got);
        if (errno != EINTR)
            throw Error(SystemErrorText(errno));
    }
}

}  // namespace zsr::platform
