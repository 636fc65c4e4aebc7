// POSIX: the loopback listener, non-blocking like the clients' sockets.
#include "tests/support/TcpListener.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <system_error>

#include "platform/portable/socket_addresses.h"

namespace zsr::test {
namespace {

// Opens a listening TCP socket and accepts clients from it with a time limit. Listen() binds,
// reads back the port it got and hands descriptor and port to a TcpListener, which closes the
// descriptor when destroyed. Accept() polls first and returns null when no client came. Other
// failures go through Fail(), which reads errno and so has to run before another call changes it.
[[noreturn]] void Fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

int Fd(intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

std::unique_ptr<TcpListener> TcpListener::Listen(
    const platform::IpAddress& ip, uint16_t port, int backlog, const char* what)
{
    const auto target = platform::SocketAddressOf<socklen_t>(ip, port);
    const sockaddr* address = target.Get();
    const socklen_t length = target.length;
    const int fd = socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        Fail("socket");
    const int on = 1;
    // Lets a port be bound again while connections of an earlier listener are still in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (address->sa_family == AF_INET6)
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    if (bind(fd, address, length) != 0 || listen(fd, backlog) != 0) {
        // close() may overwrite errno, so the bind or listen error is kept across it for Fail().
        const int error = errno;
        close(fd);
        errno = error;
        Fail(what);
    }
    sockaddr_storage bound {};
    socklen_t boundLength = sizeof bound;
    // Port 0 asks the system to choose, so the real number is known only after bind; it comes in
    // network byte order, hence ntohs below.
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLength);
    const uint16_t boundPort = bound.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port
                                                      : reinterpret_cast<const sockaddr_in*>(&bound)->sin_port;
    return std::make_unique<TcpListener>(fd, ntohs(boundPort));
}

TcpListener::~TcpListener() { close(Fd(m_handle)); }

std::unique_ptr<platform::TcpConnection> TcpListener::Accept(int timeoutMs)
{
    pollfd entry {Fd(m_handle), POLLIN, 0};
    const int ready = poll(&entry, 1, timeoutMs);
    if (ready < 0 && errno != EINTR)
        Fail("poll");
    // A signal that interrupts poll counts like a timeout: the caller gets null, possibly before
    // timeoutMs has passed.
    if (ready <= 0)
        return nullptr;
    // On Linux an accepted socket does not inherit the listener's non-blocking flag, so both flags
    // are given again.
    const int fd = accept4(Fd(m_handle), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
        // The client can vanish between poll and accept; that is treated as no client yet, not as
        // a failure.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED)
            return nullptr;
        Fail("accept");
    }
    const int on = 1;
    // Sends small writes at once instead of holding them back to be merged.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return std::make_unique<platform::TcpConnection>(fd);
}

}  // namespace zsr::test
