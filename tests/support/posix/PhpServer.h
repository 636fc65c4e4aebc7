// The real peer of the integration tests: PHP's built-in web server on
// 127.0.0.1 (or ::1) serving the project's demo scripts, with a data folder
// of its own.
#pragma once

#include <string>
#include <sys/types.h>

#include "tests/support/TcpListener.h"
#include "tests/support/TempDir.h"

namespace zsr::test {

class PhpServer {
public:
    // Serves `documentRoot` (default: the project's demo/ folder). The scripts
    // find their data folder in the environment variable ZSR_DEMO_DATA.
    explicit PhpServer(const std::string& documentRoot = std::string(ZSR_SOURCE_DIR) + "/demo",
        Loopback loopback = Loopback::V4);
    explicit PhpServer(Loopback loopback) : PhpServer(std::string(ZSR_SOURCE_DIR) + "/demo", loopback) {}
    ~PhpServer();
    PhpServer(const PhpServer&) = delete;
    PhpServer& operator=(const PhpServer&) = delete;

    int Port() const { return m_port; }
    // "http://127.0.0.1:<port>/" (or "http://[::1]:<port>/") followed by `script`.
    std::string Url(const std::string& script) const;
    // The data folder the scripts keep their files and journal in (trailing "/").
    std::string DataFolder() const { return m_data.Folder(); }

private:
    TempDir m_data;
    std::string m_host;  // as an address writes it
    int m_port = 0;
    pid_t m_pid = -1;
};

// A free TCP port on 127.0.0.1 (or ::1) at the moment of asking.
int FreeLoopbackPort(Loopback loopback = Loopback::V4);
// Waits until something accepts connections on 127.0.0.1:port (or
// [::1]:port); false after `timeoutMs`.
bool WaitForListener(int port, int timeoutMs, Loopback loopback = Loopback::V4);

}  // namespace zsr::test
