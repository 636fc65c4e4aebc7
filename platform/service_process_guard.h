// One service process per program folder at a time. A stop is reported while
// the last tick may still run, so a new start must wait until the old process
// has let go of the folders. Windows: a named mutex in the global namespace;
// POSIX: a lock on the file "ZSRService.lock" in the program folder. The
// system lets go of either when the process ends, however it ends, which
// also tells tray companions whether a service process is alive.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace zsr::platform {

class ServiceProcessGuard {
public:
    // `programFolder` ends in a path separator. Takes nothing yet.
    explicit ServiceProcessGuard(const std::string& programFolder);
    // Lets go if held.
    ~ServiceProcessGuard();
    ServiceProcessGuard(const ServiceProcessGuard&) = delete;
    ServiceProcessGuard& operator=(const ServiceProcessGuard&) = delete;

    // Waits up to `bound` for the guard, calling `stillWaiting` about once per
    // `step` while another process holds it. True once held; false after the
    // bound. Throws zsr::Error with the system's text when the guard cannot be
    // made at all.
    bool Acquire(std::chrono::milliseconds bound, std::chrono::milliseconds step, const std::function<void()>& stillWaiting);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// Whether a process holds the guard of `programFolder` now. Any user may ask;
// asking never makes a waiting service wait longer than a moment.
bool ServiceProcessRunning(const std::string& programFolder);

}  // namespace zsr::platform
