// Win32: Winsock sockets kept non-blocking, every wait done by select() so
// that each one is bounded. Winsock is started once, on first use.
#include "platform/socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include "platform/portable/socket_addresses.h"
#include "platform/socket_errors.h"

namespace zsr::platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Gives TCP calls with time limits on top of non-blocking sockets. Connect creates the socket,
// starts the connection and waits for its outcome; SendAll and Receive try the transfer first and
// wait in select() only when Winsock says it would block. System errors leave as SocketFailure
// with a Winsock number, while a connect time-out has its own exception and a receive time-out is
// an ordinary result. ResolveHost and NewStreamSocket make sure Winsock is started before they use
// it.
void StartWinsockOnce()
{
    static std::once_flag started;
    std::call_once(started, [] {
        WSADATA data {};
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
            throw SocketFailure(WinsockNumberOf(WSAGetLastError()));
    });
}

[[noreturn]] void FailWith(int systemError) { throw SocketFailure(WinsockNumberOf(systemError)); }
[[noreturn]] void FailWithLastError() { FailWith(WSAGetLastError()); }

SOCKET Sock(intptr_t handle) { return static_cast<SOCKET>(handle); }

int RemainingMs(SteadyClock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    // A deadline that has passed gives 0, which makes select() a poll instead of a negative wait.
    return left > 0 ? static_cast<int>(left) : 0;
}

enum class Direction { Read, Write };

// Waits until the socket can be read (or written), or failed; false on time-out.
bool WaitFor(SOCKET socket, Direction direction, int timeoutMs, bool* failed = nullptr)
{
    fd_set wanted;
    fd_set failures;
    FD_ZERO(&wanted);
    FD_ZERO(&failures);
    FD_SET(socket, &wanted);
    // Winsock reports a failed non-blocking connect in the exception set, not in the write set.
    FD_SET(socket, &failures);
    // The limit is split into seconds and microseconds: 2500 ms becomes 2 and 500000.
    timeval limit {timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    const int ready = direction == Direction::Read ? select(0, &wanted, nullptr, &failures, &limit)
                                                   : select(0, nullptr, &wanted, &failures, &limit);
    if (ready == SOCKET_ERROR)
        FailWithLastError();
    if (failed != nullptr)
        *failed = FD_ISSET(socket, &failures) != 0;
    return ready > 0;
}

SOCKET NewStreamSocket(int family)
{
    StartWinsockOnce();
    const SOCKET socket = ::socket(family, SOCK_STREAM, IPPROTO_TCP);
    if (socket == INVALID_SOCKET)
        FailWithLastError();
    u_long nonBlocking = 1;
    ioctlsocket(socket, FIONBIO, &nonBlocking);
    return socket;
}

void DisableNagle(SOCKET socket)
{
    // Requests go out in few large writes; waiting to coalesce them only adds delay.
    const BOOL on = TRUE;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
}

}  // namespace

std::vector<IpAddress> ResolveHost(const std::string& hostName)
{
    StartWinsockOnce();
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // Every way a lookup can fail reads as "Host not found." to the user.
    if (getaddrinfo(hostName.c_str(), nullptr, &hints, &found) != 0)
        throw SocketFailure(kWsaHostNotFound);
    const std::vector<IpAddress> addresses = AddressesOf(found);
    freeaddrinfo(found);
    if (addresses.empty())
        throw SocketFailure(kWsaHostNotFound);
    return addresses;
}

std::unique_ptr<TcpConnection> TcpConnection::Connect(const IpAddress& address, uint16_t port, int timeoutMs)
{
    const auto target = SocketAddressOf<int>(address, port);
    const SOCKET socket = NewStreamSocket(target.storage.ss_family);
    // From here the connection owns the socket, so a throw below closes it.
    auto connection = std::make_unique<TcpConnection>(static_cast<intptr_t>(socket));
    if (connect(socket, target.Get(), target.length) == SOCKET_ERROR) {
        // WSAEWOULDBLOCK only means that the attempt is under way; another code is final.
        if (WSAGetLastError() != WSAEWOULDBLOCK)
            FailWithLastError();
        bool failed = false;
        if (!WaitFor(socket, Direction::Write, timeoutMs, &failed))
            throw ConnectTimedOut();
        int error = 0;
        int length = sizeof error;
        // The wait tells that the attempt has ended, not how; SO_ERROR holds its result, 0 for
        // success.
        if (getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0)
            FailWithLastError();
        if (error != 0)
            FailWith(error);
        // select() flagged a failure but no code was left, so it is reported as a refused
        // connection.
        if (failed)
            FailWith(WSAECONNREFUSED);
    }
    DisableNagle(socket);
    return connection;
}

TcpConnection::~TcpConnection()
{
    if (m_handle != static_cast<intptr_t>(INVALID_SOCKET))
        closesocket(Sock(m_handle));
}

void TcpConnection::SendAll(const char* data, size_t size, int timeoutMs)
{
    // send() may take only part of the data, so the loop advances by what went out. The time limit
    // applies to each wait, not to the whole: with 5000 ms, a peer that makes room every 4 s does
    // not time out.
    while (size > 0) {
        const int piece = size > 0x40000000 ? 0x40000000 : static_cast<int>(size);
        const int sent = send(Sock(m_handle), data, piece, 0);
        if (sent > 0) {
            data += sent;
            size -= static_cast<size_t>(sent);
            continue;
        }
        if (sent == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK)
            FailWithLastError();
        if (!WaitFor(Sock(m_handle), Direction::Write, timeoutMs))
            throw SocketFailure(kWsaTimedOut);
    }
}

TcpConnection::Received TcpConnection::Receive(char* buffer, size_t capacity, int timeoutMs)
{
    // One deadline covers the whole call, so a wake-up without data does not restart the limit.
    // With a limit of 0, recv() is still tried once.
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    const int wanted = capacity > 0x40000000 ? 0x40000000 : static_cast<int>(capacity);
    for (;;) {
        const int got = recv(Sock(m_handle), buffer, wanted, 0);
        if (got > 0)
            return {Outcome::Data, static_cast<size_t>(got)};
        if (got == 0)
            return {Outcome::Closed, 0};
        if (WSAGetLastError() != WSAEWOULDBLOCK)
            FailWithLastError();
        if (!WaitFor(Sock(m_handle), Direction::Read, RemainingMs(deadline)))
            return {Outcome::TimedOut, 0};
    }
}

bool TcpConnection::HasNews(int waitMs)
{
    fd_set readable;
    fd_set failures;
    FD_ZERO(&readable);
    FD_ZERO(&failures);
    FD_SET(Sock(m_handle), &readable);
    FD_SET(Sock(m_handle), &failures);
    timeval limit {waitMs / 1000, (waitMs % 1000) * 1000};
    // Data, a close by the peer and a socket failure all count, and so does SOCKET_ERROR, since -1
    // is not 0; only a quiet wait gives false.
    return select(0, &readable, nullptr, &failures, &limit) != 0;
}

void TcpConnection::Abort()
{
    if (m_handle == static_cast<intptr_t>(INVALID_SOCKET))
        return;
    // Linger switched on with zero seconds makes closesocket() drop unsent data and reset the
    // connection.
    const linger hard {1, 0};
    setsockopt(Sock(m_handle), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard), sizeof hard);
    closesocket(Sock(m_handle));
    // The destructor and a second Abort see this value and do not close the handle again.
    m_handle = static_cast<intptr_t>(INVALID_SOCKET);
}

}  // namespace zsr::platform
