// The service's guard on Linux as other users meet it: the lock only its
// owner may open.
#include "platform/service_process_guard.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>

#include "tests/support/TempDir.h"

namespace zsr {
namespace {

using namespace std::chrono_literals;

TEST(ServiceProcessGuard, TheLockIsItsOwnersAlone)
{
    test::TempDir folder;
    const std::string lock = folder.File("ZSRService.lock");
    const auto mode = [&] {
        struct stat status {};
        EXPECT_EQ(::stat(lock.c_str(), &status), 0);
        return status.st_mode & 07777;
    };

    const mode_t before = ::umask(0);
    {
        platform::ServiceProcessGuard guard(folder.Folder());
        EXPECT_TRUE(guard.Acquire(1s, 1s, [] {}));
        EXPECT_EQ(mode(), 0600u) << "made anew, whatever the mask";
    }
    ::umask(before);

    // An earlier version made it readable by all.
    ASSERT_EQ(::chmod(lock.c_str(), 0644), 0);
    platform::ServiceProcessGuard guard(folder.Folder());
    EXPECT_TRUE(guard.Acquire(1s, 1s, [] {}));
    EXPECT_EQ(mode(), 0600u) << "narrowed by its owner";
}

}  // namespace
}  // namespace zsr
