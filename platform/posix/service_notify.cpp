// POSIX: systemd's notification protocol written by hand: one datagram on an
// AF_UNIX socket whose path (or, after "@", abstract name) NOTIFY_SOCKET gives.
#include "platform/service_notify.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zsr::platform {

void NotifyServiceManager(const std::string& state)
{
    const char* socketName = std::getenv("NOTIFY_SOCKET");
    if (!socketName || (socketName[0] != '/' && socketName[0] != '@'))
        return;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const size_t length = std::strlen(socketName);
    if (length >= sizeof address.sun_path)
        return;
    std::memcpy(address.sun_path, socketName, length);
    if (address.sun_path[0] == '@')
        address.sun_path[0] = '\0';  // abstract namespace
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    const auto addressLength = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length);
    // A lost notification only delays systemd's view of us; nothing to do about it here.
    [[maybe_unused]] const ssize_t sent = ::sendto(fd, state.data(), state.size(), MSG_NOSIGNAL,
        reinterpret_cast<const sockaddr*>(&address), addressLength);
    ::close(fd);
}

}  // namespace zsr::platform
