// POSIX: an open-file-description write lock on the lock file. The kernel
// drops it when the process ends. The file is its owner's alone (0600): anyone
// who may open it may lock it, and a lock held by someone else would keep the
// service from starting.
#include "platform/service_process_guard.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Error.h"

namespace zsr::platform {
namespace {

struct flock WholeFile(short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}

// A file made by an earlier version is readable by all (0644); its owner
// takes the others' rights away.
void NarrowToOwner(int fd, const std::string& path)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        throw Error("Cannot open file \"" + path + "\". " + std::strerror(errno));
    if ((status.st_mode & 0077) == 0 || status.st_uid != ::geteuid())
        return;
    if (::fchmod(fd, status.st_mode & 0700) != 0)
        throw Error("Cannot set the rights of file \"" + path + "\". " + std::strerror(errno));
}

}  // namespace

struct ServiceProcessGuard::Impl {
    std::string path;
    int fd = -1;
};

ServiceProcessGuard::ServiceProcessGuard(const std::string& lockPath) : m_impl(std::make_unique<Impl>())
{
    m_impl->path = lockPath;
}

ServiceProcessGuard::~ServiceProcessGuard()
{
    if (m_impl->fd >= 0)
        ::close(m_impl->fd);
}

bool ServiceProcessGuard::TryHold()
{
    if (m_impl->fd < 0) {
        m_impl->fd = ::open(m_impl->path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_impl->fd < 0)
            throw Error("Cannot open file \"" + m_impl->path + "\". " + std::strerror(errno));
        NarrowToOwner(m_impl->fd, m_impl->path);
    }
    struct flock lock = WholeFile(F_WRLCK);
    if (::fcntl(m_impl->fd, F_OFD_SETLK, &lock) == 0)
        return true;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR)
        throw Error("Cannot lock file \"" + m_impl->path + "\". " + std::strerror(errno));
    return false;
}

}  // namespace zsr::platform
