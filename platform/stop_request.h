// Requests from outside to stop the service program running in the
// foreground: SIGTERM (systemd's stop, kill) and SIGINT (Ctrl+C) on POSIX.
// They are served on a thread of their own, as the Windows frame serves the
// Service Control Manager's stop on its worker thread.
#pragma once

#include <functional>
#include <memory>

namespace zsr::platform {

class StopRequests {
public:
    // From now on the requests are held back, none lost, until Watch serves
    // them. Create this before the program starts any other thread.
    StopRequests();
    ~StopRequests();
    StopRequests(const StopRequests&) = delete;
    StopRequests& operator=(const StopRequests&) = delete;

    // Calls `onStop` on a thread of its own for each request, also those held back so far.
    void Watch(std::function<void()> onStop);
    // Ends the watching thread; no call of `onStop` comes after it returns.
    void StopWatching();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace zsr::platform
