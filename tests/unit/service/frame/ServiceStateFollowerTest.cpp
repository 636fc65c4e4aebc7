// The frame keeps the published state in step with TZSRService: what an
// earlier process left is replaced, the indications and the running state follow.
#include "service/frame/ServiceStateFollower.h"

#include <gtest/gtest.h>

#include "platform/event_loop.h"
#include "tests/support/TempDir.h"

namespace zsr {
namespace {

// Follows one service through start, activity and stop and reads the state file after each step to
// see that it kept up. The follower links the service to the publisher, which writes the file into
// the same temporary folder.
TEST(ServiceStateFollower, PublishesTheServicesIndicationsAndRunningState)
{
    test::TempDir folder;
    platform::EventLoop loop;
    TZSRService service(loop, folder.Folder());
    ServiceStatePublisher publisher(folder.Folder());
    // Reads the file anew on each call, so the checks see what is on disk and not what the
    // publisher remembers.
    const auto published = [&]() -> std::optional<ServiceState> {
        const auto text = ParseServiceState(test::ReadFileBytes(ServiceStatePath(folder.Folder())));
        if (!text)
            return std::nullopt;
        EXPECT_EQ(text->Publisher, platform::CurrentProcessIdentity()) << "the service's own process";
        return text->State;
    };

    // Leaves a running state under the foreign identity {1, 2}; constructing the follower alone
    // must replace it.
    test::WriteFileBytes(ServiceStatePath(folder.Folder()), FormatServiceState({{true, {true, 0}, {true, 0}}, {1, 2}}));
    ServiceStateFollower follower(service, publisher);
    EXPECT_EQ(published(), ServiceState {}) << "what an earlier process left is replaced";

    // Written before ServiceStart so that the start finds the upload disabled, hence {false, 2}
    // for it below.
    test::WriteFileBytes(folder.File("Options.ini"), "[Upload]\ndisable=1\n");
    service.ServiceStart();
    follower.SetRunning(true);
    EXPECT_EQ(published(), (ServiceState {true, {false, 2}, {true, 2}}));
    service.DownloadActivity.Set(ActivityIndication::Busy);
    const auto thisProcess = [](const platform::ProcessIdentity& publisher) {
        return publisher == platform::CurrentProcessIdentity();
    };
    EXPECT_EQ(ReadServiceState(folder.Folder(), thisProcess), (ServiceState {true, {false, 2}, {true, 1}}));
    service.ServiceStop();
    follower.SetRunning(false);
    EXPECT_FALSE(published()->Running);
}

}  // namespace
}  // namespace zsr
