// POSIX: an open-file-description write lock on "ZSRService.lock". The kernel
// drops it when the process ends; F_OFD_GETLK asks without taking it.
#include "platform/service_process_guard.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

#include "base/Error.h"

namespace zsr::platform {
namespace {

std::string LockPath(const std::string& programFolder) { return programFolder + "ZSRService.lock"; }

struct flock WholeFile(short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}

}  // namespace

struct ServiceProcessGuard::Impl {
    std::string path;
    int fd = -1;
};

ServiceProcessGuard::ServiceProcessGuard(const std::string& programFolder) : m_impl(std::make_unique<Impl>())
{
    m_impl->path = LockPath(programFolder);
}

ServiceProcessGuard::~ServiceProcessGuard()
{
    if (m_impl->fd >= 0)
        ::close(m_impl->fd);
}

bool ServiceProcessGuard::Acquire(
    std::chrono::milliseconds bound, std::chrono::milliseconds step, const std::function<void()>& stillWaiting)
{
    if (m_impl->fd < 0) {
        m_impl->fd = ::open(m_impl->path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_impl->fd < 0)
            throw Error("Cannot open file \"" + m_impl->path + "\". " + std::strerror(errno));
    }
    const auto deadline = std::chrono::steady_clock::now() + bound;
    auto nextCall = std::chrono::steady_clock::now() + step;
    for (;;) {
        struct flock lock = WholeFile(F_WRLCK);
        if (::fcntl(m_impl->fd, F_OFD_SETLK, &lock) == 0)
            return true;
        if (errno != EAGAIN && errno != EACCES && errno != EINTR)
            throw Error("Cannot lock file \"" + m_impl->path + "\". " + std::strerror(errno));
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        if (now >= nextCall) {
            stillWaiting();
            nextCall = now + step;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool ServiceProcessRunning(std::string_view, const std::string& programFolder)
{
    const int fd = ::open(LockPath(programFolder).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock lock = WholeFile(F_RDLCK);
    const bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

}  // namespace zsr::platform
