// POSIX: read-only descriptor guarded by a read lease (see the header), read
// once from start to end: sequential read-ahead, and no pages kept afterwards.
#include "platform/stable_read_file.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Error.h"
#include "platform/posix/held_folder_native.h"
#include "platform/system_error_text.h"

namespace zsr::platform {

namespace {

// A lease break is announced with SIGIO, whose default action ends the
// process; we look at the lease ourselves instead, so the signal is ignored.
void IgnoreLeaseBreakSignal()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (sigaction(SIGIO, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            signal(SIGIO, SIG_IGN);
    });
}

}  // namespace

struct StableReadFile::Impl {
    int fd = -1;
    uint64_t size = 0;
    bool leased = false;
};

namespace {

// Opens `name` of the folder `folder` with the guard described in the header.
void OpenGuarded(StableReadFile::Impl& file, int folder, const char* name)
{
    // O_NOFOLLOW: a link swapped in after the folder scan is refused (ELOOP).
    const int fd = openat(folder, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
        throw Error(SystemErrorText(errno));
    struct stat info {};
    int error = 0;
    if (fstat(fd, &info) != 0)
        error = errno;
    else if (!S_ISREG(info.st_mode))
        error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    if (error != 0) {
        close(fd);
        throw Error(SystemErrorText(error));
    }
    IgnoreLeaseBreakSignal();
    if (fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
        file.leased = true;
    } else if (errno == EAGAIN || errno == EBUSY) {
        // Someone has the file open for writing.
        const int error = errno;
        close(fd);
        throw Error(SystemErrorText(error));
    }
    // Any other refusal (EACCES: not our file; EINVAL: no leases here) leaves
    // the file readable without the writer guard.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    file.fd = fd;
    file.size = static_cast<uint64_t>(info.st_size);
}

}  // namespace

StableReadFile::StableReadFile(const std::string& path) : m_impl(std::make_unique<Impl>())
{
    OpenGuarded(*m_impl, AT_FDCWD, path.c_str());
}

StableReadFile::StableReadFile(const HeldFolder& folder, const std::string& name) : m_impl(std::make_unique<Impl>())
{
    OpenGuarded(*m_impl, FolderDescriptor(folder), name.c_str());
}

StableReadFile::~StableReadFile()
{
    if (m_impl->fd >= 0) {
        if (m_impl->leased)
            fcntl(m_impl->fd, F_SETLEASE, F_UNLCK);
        // The file was sent and goes to the archive: its pages are of no more use.
        posix_fadvise(m_impl->fd, 0, 0, POSIX_FADV_DONTNEED);
        close(m_impl->fd);
    }
}

uint64_t StableReadFile::Size() const
{
    return m_impl->size;
}

void StableReadFile::Rewind()
{
    if (lseek(m_impl->fd, 0, SEEK_SET) < 0)
        throw Error(SystemErrorText(errno));
}

size_t StableReadFile::Read(char* buffer, size_t capacity)
{
    // A writer waiting for our lease: what we send next may no longer be the
    // file as it was attached, so the read fails and the writer can go on.
    if (m_impl->leased && fcntl(m_impl->fd, F_GETLEASE) != F_RDLCK)
        throw Error("The file was opened for writing while it was being read");
    for (;;) {
        const ssize_t got = read(m_impl->fd, buffer, capacity);
        if (got >= 0)
            return static_cast<size_t>(got);
        if (errno != EINTR)
            throw Error(SystemErrorText(errno));
    }
}

}  // namespace zsr::platform
