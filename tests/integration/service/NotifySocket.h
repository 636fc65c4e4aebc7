// A datagram socket standing in for systemd's notification socket.
#pragma once

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

namespace zsr::test {

class NotifySocket {
public:
    explicit NotifySocket(const std::string& path) : m_path(path)
    {
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    ~NotifySocket() { ::close(m_fd); }

    // The next datagram, or "" when none came within `timeoutMs`.
    std::string Next(int timeoutMs)
    {
        timeval timeout {timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        char buffer[512];
        const ssize_t size = ::recv(m_fd, buffer, sizeof buffer, 0);
        return size > 0 ? std::string(buffer, static_cast<size_t>(size)) : std::string();
    }

    // The next datagram that tells the service's state (READY=1,
    // STOPPING=1...), passing over the status lines ("STATUS=...") that
    // come between; "" when none came within `timeoutMs` of each wait.
    std::string NextState(int timeoutMs)
    {
        for (;;) {
            std::string datagram = Next(timeoutMs);
            if (datagram.rfind("STATUS=", 0) != 0)
                return datagram;
        }
    }

private:
    std::string m_path;
    int m_fd = -1;
};

}  // namespace zsr::test
