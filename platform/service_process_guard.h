// One service process per program folder at a time. A stop is reported while
// the last tick may still run, so a new start must wait until the old process
// has let go of the folders. The guard is a lock file in the program folder,
// named by the caller: POSIX locks it (and only the service's account may open
// it), Windows holds it open without sharing (and only the system and
// administrators may open it). The system lets go of either when the process
// ends, however it ends.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace zsr::platform {

class ServiceProcessGuard {
public:
    // The guard is the file at `lockPath`, made when missing. Takes nothing yet.
    explicit ServiceProcessGuard(const std::string& lockPath);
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
    // One attempt, per side: true once held (also when held already), false
    // while another process holds the guard. Throws as Acquire does.
    bool TryHold();

    std::unique_ptr<Impl> m_impl;
};

}  // namespace zsr::platform
