// The loopback listeners; each system binds and listens in its own way.
#include "tests/support/TcpListener.h"

namespace zsr::test {

std::unique_ptr<TcpListener> TcpListener::OpenLoopback(uint16_t port, int backlog)
{
    return Listen(platform::IpAddress::V4(0x7F000001), port, backlog, "listen on 127.0.0.1");
}

std::unique_ptr<TcpListener> TcpListener::OpenLoopbackV6(uint16_t port, int backlog)
{
    platform::IpAddress loopback;
    loopback.family = platform::IpAddress::Family::V6;
    loopback.bytes[15] = 1;
    return Listen(loopback, port, backlog, "listen on ::1");
}

}  // namespace zsr::test
