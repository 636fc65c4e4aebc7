// Starting, stopping and killing the copied service program; reading its logs.
#include "tests/integration/service/ServiceProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tests/support/TempDir.h"

namespace zsr::test {

namespace {

// Drives one child process with fork, exec and waitpid. The state is m_pid: positive while a child
// is still to be reaped, -1 otherwise. Start sets it, Wait and Kill clear it after reaping, and
// Stop, Running and the destructor build on those two; RunCommand reaps a child of its own and
// leaves m_pid alone. A wait status becomes one number, the exit code or 128 plus the signal, so
// an end by SIGKILL (9) gives 137.
int ExitCodeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

ServiceProcess::ServiceProcess(std::string programFolder) : m_folder(std::move(programFolder))
{
    m_programPath = m_folder + "ZOFASentrelService";
    m_errorFile = m_folder + "stderr.txt";
    std::filesystem::copy_file(ZSR_SERVICE_PROGRAM, m_programPath, std::filesystem::copy_options::overwrite_existing);
}

ServiceProcess::~ServiceProcess()
{
    // A test that leaves early through a failed ASSERT has not called Stop; without this the child
    // would outlive it.
    if (m_pid > 0)
        Kill();
}

void ServiceProcess::Start(const std::vector<std::pair<std::string, std::string>>& environment)
{
    // A second start would overwrite the only handle to the first child. One that has ended but
    // was not yet reaped still counts as running here.
    if (m_pid > 0)
        throw std::logic_error("the service process runs already");
    m_pid = fork();
    if (m_pid == 0) {
        // Cleared before the loop so that values from the caller win. systemd sets NOTIFY_SOCKET
        // and INVOCATION_ID for its units, and a test run inside one would pass them on.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("NOTIFY_SOCKET");
        unsetenv("INVOCATION_ID");
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        const int errorFd = ::open(m_errorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        const int devNull = ::open("/dev/null", O_RDWR);
        dup2(devNull, 0);
        dup2(devNull, 1);
        dup2(errorFd, 2);
        // The test runner may have blocked signals; the service starts clean.
        sigset_t none;
        // The signal mask survives exec: with SIGTERM blocked, Stop would run into its timeout and
        // have to kill.
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execl(m_programPath.c_str(), m_programPath.c_str(), static_cast<char*>(nullptr));
        // Reached only when exec failed. _exit skips the exit handlers and buffered output copied
        // from the test runner.
        _exit(127);
    }
    if (m_pid < 0)
        throw std::runtime_error("fork failed");
}

bool ServiceProcess::Running()
{
    // Not a pure query: when the child has ended, Wait reaps it here and its exit code is lost, so
    // a later Stop returns -1.
    return m_pid > 0 && Wait(0) == -1;
}

int ServiceProcess::Wait(int timeoutMs)
{
    if (m_pid <= 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            // Once reaped, the number may be given to another process, which a later kill would
            // hit.
            m_pid = -1;
            return ExitCodeOf(status);
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int ServiceProcess::Stop(int timeoutMs)
{
    if (m_pid <= 0)
        return -1;
    kill(m_pid, SIGTERM);
    const int code = Wait(timeoutMs);
    // -1 means the timeout passed. The child is killed, but -1 is still returned, so a test
    // expecting 0 fails.
    if (code == -1)
        Kill();
    return code;
}

void ServiceProcess::Kill()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGKILL);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
}

void ServiceProcess::Signal(int signal)
{
    if (m_pid > 0)
        kill(m_pid, signal);
}

std::string ServiceProcess::ErrorOutput() const
{
    std::error_code missing;
    return std::filesystem::exists(m_errorFile, missing) ? ReadFileBytes(m_errorFile) : std::string();
}

int ServiceProcess::RunCommand(const std::vector<std::string>& arguments, std::string& output) const
{
    const std::string outputFile = m_folder + "command-output.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        const int outputFd = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(outputFd, 1);
        dup2(outputFd, 2);
        std::vector<char*> argv {const_cast<char*>(m_programPath.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(m_programPath.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    output = ReadFileBytes(outputFile);
    return ExitCodeOf(status);
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Tested before the deadline, so the condition is tried at least once even with a timeout
        // of 0.
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

}  // namespace zsr::test
