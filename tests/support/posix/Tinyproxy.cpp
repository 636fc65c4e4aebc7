// tinyproxy -d runs in the foreground, so the test owns its PID and stops it.
#include "tests/support/posix/Tinyproxy.h"

#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/posix/PhpServer.h"

namespace zsr::test {

// Runs tinyproxy as a child process on a free loopback port for the lifetime of an object. The
// constructor writes the configuration, forks, and waits until the port accepts connections. The
// destructor stops the process, and Log() reads the log file afresh on each call.
Tinyproxy::Tinyproxy(std::optional<Credentials> demanded)
{
    m_port = FreeLoopbackPort();
    const std::string config = m_folder.File("tinyproxy.conf");
    std::string text = "Port " + std::to_string(m_port) + "\n"
        "Listen 127.0.0.1\n"
        "Timeout 30\n"
        "MaxClients 20\n"
        "Allow 127.0.0.1\n"
        "LogFile \"" + m_folder.File("tinyproxy.log") + "\"\n"
        "LogLevel Info\n";
    // Without credentials no BasicAuth line is written, so the proxy demands none.
    if (demanded)
        text += "BasicAuth " + demanded->user + " " + demanded->password + "\n";
    // The file has to be complete before the fork, because the child reads it as soon as it
    // starts.
    WriteFileBytes(config, text);

    m_pid = fork();
    if (m_pid == 0) {
        const int devNull = ::open("/dev/null", O_WRONLY);
        dup2(devNull, 1);
        dup2(devNull, 2);
        execlp("tinyproxy", "tinyproxy", "-d", "-c", config.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (m_pid < 0 || !WaitForListener(m_port, 10'000))
        throw std::runtime_error("tinyproxy did not start on port " + std::to_string(m_port));
}

Tinyproxy::~Tinyproxy()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        // Waiting here means the proxy has ended before m_folder removes its configuration and
        // log.
        waitpid(m_pid, &status, 0);
    }
}

std::string Tinyproxy::Log() const
{
    return ReadFileBytes(m_folder.File("tinyproxy.log"));
}

}  // namespace zsr::test
