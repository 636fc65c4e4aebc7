// php -S on a free loopback port, stopped by PID when the test ends.
#include "tests/support/posix/PhpServer.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <fcntl.h>
#include <unistd.h>

namespace zsr::test {

// Runs PHP's web server as a child process for the lifetime of an object. The constructor picks a
// free port by opening and dropping a listener on port 0, forks, and returns once a connection to
// that port succeeds. The destructor stops the process group and waits, after which the data
// folder member is removed.
int FreeLoopbackPort(Loopback loopback)
{
    return (loopback == Loopback::V6 ? TcpListener::OpenLoopbackV6(0, 1) : TcpListener::OpenLoopback(0, 1))->Port();
}

bool WaitForListener(int port, int timeoutMs, Loopback loopback)
{
    platform::IpAddress address = platform::IpAddress::V4(0x7F000001);
    if (loopback == Loopback::V6) {
        address = {};
        address.family = platform::IpAddress::Family::V6;
        // Sixteen bytes, all zero but the last, are the address ::1.
        address.bytes[15] = 1;
    }
    // With a limit of 10'000 this makes up to 500 attempts, pausing 20 ms after each refused one.
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        try {
            platform::TcpConnection::Connect(address, static_cast<uint16_t>(port), 1000);
            return true;
        } catch (const std::exception&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    return false;
}

PhpServer::PhpServer(const std::string& documentRoot, Loopback loopback)
    : m_host(loopback == Loopback::V6 ? "[::1]" : "127.0.0.1")
{
    m_port = FreeLoopbackPort(loopback);
    const std::string listen = m_host + ":" + std::to_string(m_port);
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
        // Reached only when execlp fails. _exit ends the child without running destructors or exit
        // handlers copied from the parent, which would otherwise touch the test's own files.
        _exit(127);
    }
    if (m_pid < 0 || !WaitForListener(m_port, 10'000, loopback))
        throw std::runtime_error("php -S did not start on " + listen);
}

PhpServer::~PhpServer()
{
    if (m_pid > 0) {
        // The negative PID addresses the whole group that setpgid made in the child, so the
        // workers get the signal too.
        kill(-m_pid, SIGTERM);
        int status = 0;
        // Reaps the child, so no zombie is left and the main PHP process has ended before m_data
        // deletes its folder.
        waitpid(m_pid, &status, 0);
    }
}

std::string PhpServer::Url(const std::string& script) const
{
    return "http://" + m_host + ":" + std::to_string(m_port) + "/" + script;
}

}  // namespace zsr::test
