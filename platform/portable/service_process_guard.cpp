// The wait for the guard, the same on every system over each side's attempt.
#include "platform/service_process_guard.h"

#include <thread>

namespace zsr::platform {

bool ServiceProcessGuard::Acquire(
    std::chrono::milliseconds bound, std::chrono::milliseconds step, const std::function<void()>& stillWaiting)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    auto nextCall = std::chrono::steady_clock::now() + step;
    for (;;) {
        if (TryHold())
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        if (now >= nextCall) {
            stillWaiting();
            nextCall = now + step;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace zsr::platform
