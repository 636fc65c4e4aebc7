// A listening socket on 127.0.0.1 (or ::1) for the servers that tests and
// benchmarks run; what it accepts is a platform connection, as the clients'
// own are.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/socket.h"

namespace zsr::test {

// Which loopback address a test's server listens on.
enum class Loopback { V4, V6 };

class TcpListener {
public:
    // Port 0 picks a free port; `backlog` bounds the connections waiting to be accepted.
    static std::unique_ptr<TcpListener> OpenLoopback(uint16_t port = 0, int backlog = 64);
    // The same on the IPv6 loopback address ::1, for IPv6 only.
    static std::unique_ptr<TcpListener> OpenLoopbackV6(uint16_t port = 0, int backlog = 64);

    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    uint16_t Port() const { return m_port; }
    // The next connection, or nullptr when none came within `timeoutMs`.
    std::unique_ptr<platform::TcpConnection> Accept(int timeoutMs);

    TcpListener(intptr_t handle, uint16_t port) : m_handle(handle), m_port(port) {}

private:
    // Binds a new socket of the address's family to it and listens; `what`
    // names the step in the error.
    static std::unique_ptr<TcpListener> Listen(
        const platform::IpAddress& address, uint16_t port, int backlog, const char* what);

    intptr_t m_handle;
    uint16_t m_port;
};

}  // namespace zsr::test
