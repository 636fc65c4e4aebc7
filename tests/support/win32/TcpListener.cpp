// Win32: the loopback listener, non-blocking like the clients' sockets.
#include "tests/support/TcpListener.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>
#include <stdexcept>
#include <string>

#include "platform/portable/socket_addresses.h"

namespace zsr::test {
namespace {

// Opens a listening TCP socket through Winsock and accepts clients from it with a time limit.
// Listen() starts Winsock if needed, binds, reads back the port and hands socket and port to a
// TcpListener, which closes the socket when destroyed. Accept() waits in select and returns null
// when no client came. Other failures go through Fail(), which reads Winsock's last error and so
// has to run before another call changes it.
[[noreturn]] void Fail(const char* what)
{
    throw std::runtime_error(std::string(what) + " failed with Winsock error " + std::to_string(WSAGetLastError()));
}

SOCKET Sock(intptr_t handle) { return static_cast<SOCKET>(handle); }

void StartWinsockOnce()
{
    static std::once_flag started;
    // If the startup throws, the flag stays unset and the next call tries again; after a success
    // later calls do nothing.
    std::call_once(started, [] {
        WSADATA data {};
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
            Fail("WSAStartup");
    });
}

void MakeNonBlocking(SOCKET socket)
{
    u_long nonBlocking = 1;
    ioctlsocket(socket, FIONBIO, &nonBlocking);
}

}  // namespace

std::unique_ptr<TcpListener> TcpListener::Listen(
    const platform::IpAddress& ip, uint16_t port, int backlog, const char* what)
{
    const auto target = platform::SocketAddressOf<int>(ip, port);
    const sockaddr* address = target.Get();
    const int length = target.length;
    // Winsock refuses socket calls until it has been started, so this precedes the first one.
    StartWinsockOnce();
    const SOCKET socket = ::socket(address->sa_family, SOCK_STREAM, IPPROTO_TCP);
    if (socket == INVALID_SOCKET)
        Fail("socket");
    MakeNonBlocking(socket);
    if (address->sa_family == AF_INET6) {
        const DWORD on = 1;
        // Keeps IPv4 clients off the IPv6 socket, so the two families can use the same port number
        // separately.
        setsockopt(socket, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&on), sizeof on);
    }
    // SO_REUSEADDR is not set before this: on Windows it would let a second socket bind a port
    // already in use.
    if (bind(socket, address, length) == SOCKET_ERROR || listen(socket, backlog) == SOCKET_ERROR) {
        // closesocket may replace the last error, so the code from bind or listen is saved and put
        // back for Fail().
        const int error = WSAGetLastError();
        closesocket(socket);
        WSASetLastError(error);
        Fail(what);
    }
    sockaddr_storage bound {};
    int boundLength = sizeof bound;
    // With port 0 the system chooses, so the real number has to be read from the bound socket;
    // ntohs turns it from network to host byte order.
    getsockname(socket, reinterpret_cast<sockaddr*>(&bound), &boundLength);
    const u_short boundPort = bound.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port
                                                     : reinterpret_cast<const sockaddr_in*>(&bound)->sin_port;
    return std::make_unique<TcpListener>(static_cast<intptr_t>(socket), ntohs(boundPort));
}

TcpListener::~TcpListener() { closesocket(Sock(m_handle)); }

std::unique_ptr<platform::TcpConnection> TcpListener::Accept(int timeoutMs)
{
    fd_set wanted;
    FD_ZERO(&wanted);
    FD_SET(Sock(m_handle), &wanted);
    // Splits milliseconds into seconds and microseconds: 1500 becomes 1 and 500000.
    timeval limit {timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    // Winsock ignores the first argument. select rewrites the set it is given, which is why the
    // set is built anew in each call.
    const int ready = select(0, &wanted, nullptr, nullptr, &limit);
    if (ready == SOCKET_ERROR)
        Fail("select");
    if (ready == 0)
        return nullptr;
    const SOCKET socket = accept(Sock(m_handle), nullptr, nullptr);
    if (socket == INVALID_SOCKET) {
        const int error = WSAGetLastError();
        // A client can reset its connection between select and accept; the caller then gets null,
        // as after a timeout.
        if (error == WSAEWOULDBLOCK || error == WSAECONNRESET || error == WSAEINTR)
            return nullptr;
        Fail("accept");
    }
    MakeNonBlocking(socket);
    const BOOL on = TRUE;
    // Sends small writes at once instead of holding them back to be merged.
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    return std::make_unique<platform::TcpConnection>(static_cast<intptr_t>(socket));
}

}  // namespace zsr::test
