// POSIX: an exclusive lock on the file <name> in the session's runtime folder
// (XDG_RUNTIME_DIR; else /tmp, with the user id in the name), kept open until the process
// ends; the kernel drops the lock with the process, so a crash frees it.
#include "platform/single_instance.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zsr::platform {

bool AnotherInstanceHolds(const std::string& name)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string path = runtime && *runtime ? std::string(runtime) + "/" + name
                                                 : "/tmp/" + name + "-" + std::to_string(::getuid());
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;  // nothing guards this copy, as when the system refuses a mutex
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return false;  // held, on purpose, until the process ends
    ::close(fd);
    return true;
}

}  // namespace zsr::platform
