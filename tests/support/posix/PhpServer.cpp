// php -S on a free loopback port, stopped by PID when the test ends.
#include "tests/support/posix/PhpServer.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <fcntl.h>
#include <unistd.h>

namespace zsr::test {

int FreeLoopbackPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

bool WaitForListener(int port, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        if (connected)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

PhpServer::PhpServer(const std::string& documentRoot)
{
    m_port = FreeLoopbackPort();
    const std::string listen = "127.0.0.1:" + std::to_string(m_port);
    const std::string data = m_data.Folder();
    m_pid = fork();
    if (m_pid == 0) {
        setpgid(0, 0);  // the server and its workers stop together
        setenv("ZSR_DEMO_DATA", data.c_str(), 1);
        // Several workers, so a test can hold one request open while others go on.
        setenv("PHP_CLI_SERVER_WORKERS", "4", 1);
        const int devNull = ::open("/dev/null", 1);
        dup2(devNull, 1);
        dup2(devNull, 2);
        execlp("php", "php", "-d", "variables_order=EGPCS", "-S", listen.c_str(), "-t", documentRoot.c_str(),
            static_cast<char*>(nullptr));
        _exit(127);
    }
    if (m_pid < 0 || !WaitForListener(m_port, 10'000))
        throw std::runtime_error("php -S did not start on " + listen);
}

PhpServer::~PhpServer()
{
    if (m_pid > 0) {
        kill(-m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
}

std::string PhpServer::Url(const std::string& script) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + "/" + script;
}

}  // namespace zsr::test
