// The service program as a process for end-to-end tests: a copy of
// ZOFASentrelService in a folder of its own (its program folder, where
// Options.ini and the logs live), started, stopped with SIGTERM or killed.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "tests/support/LogRecords.h"

namespace zsr::test {

class ServiceProcess {
public:
    // Copies the service program into `programFolder` (ending in "/").
    explicit ServiceProcess(std::string programFolder);
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    const std::string& ProgramPath() const { return m_programPath; }

    // Starts the program without a switch; stderr goes to a file. DISPLAY and
    // NOTIFY_SOCKET are cleared unless `environment` sets them.
    void Start(const std::vector<std::pair<std::string, std::string>>& environment = {});
    bool Running();
    // Exit code after it ended by itself within `timeoutMs`, or -1 (still
    // running), or 128 + signal number.
    int Wait(int timeoutMs);
    // SIGTERM, then waits; the exit code as Wait gives it.
    int Stop(int timeoutMs = 15000);
    // SIGKILL, then waits.
    void Kill();
    // Sends a signal and returns at once.
    void Signal(int signal);
    // What the program has written to stderr so far (all runs).
    std::string ErrorOutput() const;

    // Runs the program with `arguments` to its end; stdout and stderr together.
    int RunCommand(const std::vector<std::string>& arguments, std::string& output) const;

private:
    std::string m_folder;
    std::string m_programPath;
    std::string m_errorFile;
    pid_t m_pid = -1;
};

// Polls `condition` every 25 ms for at most `timeoutMs`.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs);

}  // namespace zsr::test
