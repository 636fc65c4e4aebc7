// POSIX: BSD sockets kept non-blocking, every wait done by poll() so that each
// one is bounded; errno values leave through WinsockNumberOf.
#include "platform/socket.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/portable/socket_addresses.h"
#include "platform/socket_errors.h"

namespace zsr::platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

[[noreturn]] void FailWith(int systemError) { throw SocketFailure(WinsockNumberOf(systemError)); }

int Fd(intptr_t handle) { return static_cast<int>(handle); }

// Clamped at 0 because poll takes a negative timeout as no limit: a deadline passed 5 ms ago gives
// 0, not -5.
int RemainingMs(SteadyClock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events` on the socket until the deadline; false when it passed.
bool WaitFor(int fd, short events, int timeoutMs)
{
    // Fixed once, so a signal does not restart the wait: 1000 ms interrupted after 300 continues
    // with 700.
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pollfd entry {fd, events, 0};
        const int ready = poll(&entry, 1, RemainingMs(deadline));
        // Errors and hang-ups also count as ready, so true means only that the next call on the
        // socket will tell.
        if (ready > 0)
            return true;
        if (ready == 0)
            return false;
        if (errno != EINTR)
            FailWith(errno);
    }
}

int NewStreamSocket(int family)
{
    // Non-blocking from creation, so connect, send and recv return at once and the waiting is left
    // to WaitFor.
    const int fd = socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        FailWith(errno);
    return fd;
}

void DisableNagle(int fd)
{
    // Requests go out in few large writes; waiting to coalesce them only adds delay.
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

std::vector<IpAddress> ResolveHost(const std::string& hostName)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type, getaddrinfo may list each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // Every way a lookup can fail reads as "Host not found." to the user.
    if (getaddrinfo(hostName.c_str(), nullptr, &hints, &found) != 0)
        throw SocketFailure(kWsaHostNotFound);
    const std::vector<IpAddress> addresses = AddressesOf(found);
    // Freed before the empty check, so that both ways out release the list.
    freeaddrinfo(found);
    if (addresses.empty())
        throw SocketFailure(kWsaHostNotFound);
    return addresses;
}

std::unique_ptr<TcpConnection> TcpConnection::Connect(const IpAddress& address, uint16_t port, int timeoutMs)
{
    const auto target = SocketAddressOf<socklen_t>(address, port);
    const int fd = NewStreamSocket(target.storage.ss_family);
    // Takes the descriptor at once, so that each throw below closes it through the destructor.
    auto connection = std::make_unique<TcpConnection>(fd);
    if (connect(fd, target.Get(), target.length) != 0) {
        // After EINTR the attempt goes on in the background, so it is awaited like EINPROGRESS
        // rather than started again.
        if (errno != EINPROGRESS && errno != EINTR)
            FailWith(errno);
        if (!WaitFor(fd, POLLOUT, timeoutMs))
            throw ConnectTimedOut();
        // Writable means only that the attempt has ended; SO_ERROR holds its result, such as
        // ECONNREFUSED, or 0 for success.
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            FailWith(errno);
        if (error != 0)
            FailWith(error);
    }
    DisableNagle(fd);
    return connection;
}

TcpConnection::~TcpConnection()
{
    if (m_handle >= 0)
        close(Fd(m_handle));
}

// The timeout bounds each wait, not the whole call: a slow peer that keeps accepting bytes can
// stretch it well beyond timeoutMs.
void TcpConnection::SendAll(const char* data, size_t size, int timeoutMs)
{
    while (size > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into EPIPE instead of a SIGPIPE that
        // could end the process.
        const ssize_t sent = send(Fd(m_handle), data, size, MSG_NOSIGNAL);
        if (sent > 0) {
            data += sent;
            size -= static_cast<size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            FailWith(errno);
        if (!WaitFor(Fd(m_handle), POLLOUT, timeoutMs))
            throw SocketFailure(kWsaTimedOut);
    }
}

// Unlike in SendAll, one deadline covers the whole call. Data already there is returned even with
// a timeout of 0. Capacity must be above 0, since a recv of no bytes would read as Closed.
TcpConnection::Received TcpConnection::Receive(char* buffer, size_t capacity, int timeoutMs)
{
    // Try first: while data flows this saves the poll() per piece.
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const ssize_t got = recv(Fd(m_handle), buffer, capacity, 0);
        if (got > 0)
            return {Outcome::Data, static_cast<size_t>(got)};
        if (got == 0)
            return {Outcome::Closed, 0};
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            FailWith(errno);
        if (!WaitFor(Fd(m_handle), POLLIN, RemainingMs(deadline)))
            return {Outcome::TimedOut, 0};
    }
}

bool TcpConnection::HasNews(int waitMs)
{
    pollfd entry {Fd(m_handle), POLLIN, 0};
    const int ready = poll(&entry, 1, waitMs);
    // Failures count as news so that the caller goes on to Receive and learns the outcome there.
    return ready != 0;  // readable, hung up, failed, or poll itself failed
}

void TcpConnection::Abort()
{
    if (m_handle < 0)
        return;
    // Linger switched on with 0 seconds makes close drop unsent data and reset the connection
    // instead of ending it in order.
    const linger hard {1, 0};
    setsockopt(Fd(m_handle), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    close(Fd(m_handle));
    // Keeps the destructor or a second Abort from closing a descriptor number that may by then
    // belong to something else.
    m_handle = -1;
}

}  // namespace zsr::platform
