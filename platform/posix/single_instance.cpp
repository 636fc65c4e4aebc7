// POSIX: an exclusive lock on the file <name> in the session's runtime folder
// (XDG_RUNTIME_DIR; else /tmp, with the user id in the name), kept open until the process
// ends; the kernel drops the lock with the process, so a crash frees it.
#include "platform/single_instance.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zsr::platform {

namespace {

// The lock file in /tmp, where anyone may have put something under its name
// first: never a link, only a regular file of this user; else -1.
int OpenSharedFolderLock(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool AnotherInstanceHolds(const std::string& name)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const int fd = runtime && *runtime
        ? ::open((std::string(runtime) + "/" + name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)
        : OpenSharedFolderLock("/tmp/" + name + "-" + std::to_string(::getuid()));
    if (fd < 0)
        return false;  // nothing guards this copy, as when the system refuses a mutex
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return false;  // held, on purpose, until the process ends
    ::close(fd);
    return true;
}

}  // namespace zsr::platform
