// The guard of one service process per folder: a second holder waits, calls
// back meanwhile, gives up at its bound, and takes the guard once the first
// lets go.
#include "platform/service_process_guard.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "tests/support/TempDir.h"

namespace zsr {
namespace {

using namespace std::chrono_literals;

// A service process stand-in: holds the guard on a thread of its own.
class GuardHolder {
public:
    explicit GuardHolder(const std::string& lockPath)
    {
        std::promise<void> held;
        m_thread = std::thread([this, lockPath, &held] {
            platform::ServiceProcessGuard guard(lockPath);
            EXPECT_TRUE(guard.Acquire(5s, 1s, [] {}));
            held.set_value();
            m_release.get_future().wait();
        });
        held.get_future().wait();
    }
    ~GuardHolder() { Release(); }
    void Release()
    {
        if (!m_thread.joinable())
            return;
        m_release.set_value();
        m_thread.join();
    }

private:
    std::promise<void> m_release;
    std::thread m_thread;
};

TEST(ServiceProcessGuard, ASecondHolderWaitsUntilTheBoundAndCallsBackMeanwhile)
{
    test::TempDir folder;
    GuardHolder first(folder.File("service.lock"));
    platform::ServiceProcessGuard second(folder.File("service.lock"));
    int calls = 0;
    EXPECT_FALSE(second.Acquire(300ms, 100ms, [&] { ++calls; }));
    EXPECT_GE(calls, 1);
    first.Release();
    EXPECT_TRUE(second.Acquire(300ms, 100ms, [] {}));
}

}  // namespace
}  // namespace zsr
