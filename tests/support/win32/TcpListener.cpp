// Win32: the loopback listener, non-blocking like the clients' sockets.
#include "tests/support/TcpListener.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>
#include <stdexcept>
#include <string>

namespace zsr::test {
namespace {

[[noreturn]] void Fail(const char* what)
{
    throw std::runtime_error(std::string(what) + " failed with Winsock error " + std::to_string(WSAGetLastError()));
}

SOCKET Sock(intptr_t handle) { return static_cast<SOCKET>(handle); }

void StartWinsockOnce()
{
    static std::once_flag started;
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

namespace {

// Binds a new socket of the address's family to it and listens.
std::unique_ptr<TcpListener> Listen(const sockaddr* address, int length, int backlog, const char* what)
{
    StartWinsockOnce();
    const SOCKET socket = ::socket(address->sa_family, SOCK_STREAM, IPPROTO_TCP);
    if (socket == INVALID_SOCKET)
        Fail("socket");
    MakeNonBlocking(socket);
    if (address->sa_family == AF_INET6) {
        const DWORD on = 1;
        setsockopt(socket, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&on), sizeof on);
    }
    if (bind(socket, address, length) == SOCKET_ERROR || listen(socket, backlog) == SOCKET_ERROR) {
        const int error = WSAGetLastError();
        closesocket(socket);
        WSASetLastError(error);
        Fail(what);
    }
    sockaddr_storage bound {};
    int boundLength = sizeof bound;
    getsockname(socket, reinterpret_cast<sockaddr*>(&bound), &boundLength);
    const u_short port = bound.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port
                                                     : reinterpret_cast<const sockaddr_in*>(&bound)->sin_port;
    return std::make_unique<TcpListener>(static_cast<intptr_t>(socket), ntohs(port));
}

}  // namespace

std::unique_ptr<TcpListener> TcpListener::OpenLoopback(uint16_t port, int backlog)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return Listen(reinterpret_cast<const sockaddr*>(&address), sizeof address, backlog, "listen on 127.0.0.1");
}

std::unique_ptr<TcpListener> TcpListener::OpenLoopbackV6(uint16_t port, int backlog)
{
    sockaddr_in6 address {};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    address.sin6_port = htons(port);
    return Listen(reinterpret_cast<const sockaddr*>(&address), sizeof address, backlog, "listen on ::1");
}

TcpListener::~TcpListener() { closesocket(Sock(m_handle)); }

std::unique_ptr<platform::TcpConnection> TcpListener::Accept(int timeoutMs)
{
    fd_set wanted;
    FD_ZERO(&wanted);
    FD_SET(Sock(m_handle), &wanted);
    timeval limit {timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    const int ready = select(0, &wanted, nullptr, nullptr, &limit);
    if (ready == SOCKET_ERROR)
        Fail("select");
    if (ready == 0)
        return nullptr;
    const SOCKET socket = accept(Sock(m_handle), nullptr, nullptr);
    if (socket == INVALID_SOCKET) {
        const int error = WSAGetLastError();
        if (error == WSAEWOULDBLOCK || error == WSAECONNRESET || error == WSAEINTR)
            return nullptr;
        Fail("accept");
    }
    MakeNonBlocking(socket);
    const BOOL on = TRUE;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    return std::make_unique<platform::TcpConnection>(static_cast<intptr_t>(socket));
}

}  // namespace zsr::test
