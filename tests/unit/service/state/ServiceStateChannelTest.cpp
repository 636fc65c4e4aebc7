// The state channel: the service publishes on change only; a companion reads
// the current state, and "not running" once the service process is gone.
#include "service/state/ServiceStateChannel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <thread>

#include "platform/event_loop.h"
#include "platform/service_process_guard.h"
#include "service/frame/ServiceStateFollower.h"
#include "tests/support/TempDir.h"

namespace zsr {
namespace {

using namespace std::chrono_literals;

// A service process stand-in: holds the folder's guard on a thread of its own.
class GuardHolder {
public:
    // Returns once the thread has the guard, so a test can rely on the folder being held from the
    // next line on.
    explicit GuardHolder(const std::string& folder)
    {
        // Lives on the constructor's stack and is captured by reference, which works because the
        // constructor waits for it below before leaving.
        std::promise<void> held;
        m_thread = std::thread([this, folder, &held] {
            platform::ServiceProcessGuard guard(folder);
            EXPECT_TRUE(guard.Acquire(5s, 1s, [] {}));
            held.set_value();
            // The thread parks here with the guard still in scope; the guard is given up when the
            // lambda ends, on the thread that took it.
            m_release.get_future().wait();
        });
        held.get_future().wait();
    }
    ~GuardHolder() { Release(); }
    // Joins before returning, so the guard is free when the caller goes on. After the join the
    // thread is no longer joinable, so the destructor's call after an explicit release returns
    // early; a second set_value would throw.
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

TEST(ServiceStateChannel, ACompanionSeesTheStateWhileTheProcessLives)
{
    test::TempDir folder;
    bool alive = true;
    // Captures `alive` by reference, so a test can let the process "die" between two reads without
    // touching the file.
    const auto read = [&] { return ReadServiceState(folder.Folder(), [&] { return alive; }); };
    EXPECT_FALSE(read().Running) << "nothing published yet";

    ServiceStatePublisher publisher(folder.Folder());
    const ServiceState running {true, {true, 1}, {false, 2}};
    publisher.Publish(running);
    EXPECT_EQ(read(), running);

    publisher.Publish({false, {true, 1}, {false, 2}});
    EXPECT_FALSE(read().Running) << "stopped";

    publisher.Publish(running);
    alive = false;
    EXPECT_FALSE(read().Running) << "the process is gone, the file still says running";
}

TEST(ServiceStateChannel, NothingIsWrittenWhenNothingChanged)
{
    test::TempDir folder;
    ServiceStatePublisher publisher(folder.Folder());
    const std::string path = ServiceStatePath(folder.Folder());
    publisher.Publish({true, {true, 0}, {true, 0}});
    // Overwrites the file behind the publisher's back. An equal state leaves the marker, so the
    // comparison is with what was last published, not with the file's content.
    test::WriteFileBytes(path, "marker");
    publisher.Publish({true, {true, 0}, {true, 0}});
    EXPECT_EQ(test::ReadFileBytes(path), "marker");
    publisher.Publish({true, {true, 1}, {true, 0}});
    EXPECT_EQ(ParseServiceState(test::ReadFileBytes(path)), (ServiceState {true, {true, 1}, {true, 0}}));
}

TEST(ServiceStateChannel, AFailedWriteIsTriedAgainWithTheNextChange)
{
    test::TempDir folder;
    // Folder() ends with a separator; its last character is reused so that the missing folder's
    // path ends with one too.
    const std::string missing = folder.Folder() + "gone" + folder.Folder().back();
    ServiceStatePublisher publisher(missing);
    publisher.Publish({true, {true, 0}, {true, 0}});
    std::filesystem::create_directory(folder.Path() / "gone");
    // The same state as before: the file appears only if the failed write was not remembered as
    // published.
    publisher.Publish({true, {true, 0}, {true, 0}});
    EXPECT_TRUE(std::filesystem::exists(ServiceStatePath(missing)));
}

TEST(ServiceStateFollower, PublishesTheServicesIndicationsAndRunningState)
{
    test::TempDir folder;
    platform::EventLoop loop;
    TZSRService service(loop, folder.Folder());
    ServiceStatePublisher publisher(folder.Folder());
    const auto published = [&] { return ParseServiceState(test::ReadFileBytes(ServiceStatePath(folder.Folder()))); };

    // A leftover that says running; building the follower is enough to replace it with the default
    // state.
    test::WriteFileBytes(ServiceStatePath(folder.Folder()), FormatServiceState({true, {true, 0}, {true, 0}}));
    ServiceStateFollower follower(service, publisher);
    EXPECT_EQ(published(), ServiceState {}) << "what an earlier process left is replaced";

    test::WriteFileBytes(folder.File("Options.ini"), "[Upload]\ndisable=1\n");
    service.ServiceStart();
    follower.SetRunning(true);
    // Upload is disabled in the options, so the first pair carries false and the second, for
    // download, true. Busy then turns the second pair's number from 2 to 1.
    EXPECT_EQ(published(), (ServiceState {true, {false, 2}, {true, 2}}));
    service.DownloadActivity.Set(ActivityIndication::Busy);
    EXPECT_EQ(ReadServiceState(folder.Folder(), [] { return true; }), (ServiceState {true, {false, 2}, {true, 1}}));
    service.ServiceStop();
    follower.SetRunning(false);
    EXPECT_FALSE(published()->Running);
}

TEST(ServiceProcessGuard, ASecondHolderWaitsUntilTheBoundAndCallsBackMeanwhile)
{
    test::TempDir folder;
    GuardHolder first(folder.Folder());
    platform::ServiceProcessGuard second(folder.Folder());
    int calls = 0;
    EXPECT_FALSE(second.Acquire(300ms, 100ms, [&] { ++calls; }));
    // Asks for at least one call, not an exact count, since the number depends on thread
    // scheduling.
    EXPECT_GE(calls, 1);
    first.Release();
    EXPECT_TRUE(second.Acquire(300ms, 100ms, [] {}));
}

}  // namespace
}  // namespace zsr
