// The real proxy of the integration tests: Debian's tinyproxy on a free
// loopback port, with a configuration file of the test's own (only 127.0.0.1
// allowed in; optionally demanding Basic credentials) and its log in a temp folder.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

#include "tests/support/TempDir.h"

namespace zsr::test {

class Tinyproxy {
public:
    struct Credentials {
        std::string user;
        std::string password;
    };

    explicit Tinyproxy(std::optional<Credentials> demanded = std::nullopt);
    ~Tinyproxy();
    Tinyproxy(const Tinyproxy&) = delete;
    Tinyproxy& operator=(const Tinyproxy&) = delete;

    int Port() const { return m_port; }
    // What tinyproxy logged so far; each request appears as
    // "Request (file descriptor n): <request line>".
    std::string Log() const;

private:
    TempDir m_folder;
    int m_port = 0;
    pid_t m_pid = -1;
};

}  // namespace zsr::test
