// The state file as other users meet it on Linux: every user's companion
// reads it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "service/state/ServiceState.h"
#include "service/state/ServiceStateChannel.h"
#include "tests/support/TempDir.h"

namespace zsr {
namespace {

// The service runs with a umask that keeps its logs from other users; the
// state file must still reach every user's companion, also when it is made
// anew or found narrowed.
TEST(ServiceStatePublisher, TheStateFileIsReadableByEveryUserWhateverTheMask)
{
    test::TempDir folder;
    const std::string path = ServiceStatePath(folder.Folder());
    const auto mode = [&] {
        struct stat status {};
        EXPECT_EQ(::stat(path.c_str(), &status), 0);
        return status.st_mode & 07777;
    };
    const mode_t before = ::umask(0027);
    ServiceStatePublisher publisher(folder.Folder());
    publisher.Publish(ServiceState {true, {true, 0}, {false, 2}});
    EXPECT_EQ(mode(), 0644u) << "made anew";
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    publisher.Publish(ServiceState {true, {true, 1}, {false, 2}});
    EXPECT_EQ(mode(), 0644u) << "rewritten over a narrowed file";
    ::umask(before);
}

}  // namespace
}  // namespace zsr
