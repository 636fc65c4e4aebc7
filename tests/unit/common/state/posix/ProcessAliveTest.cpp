// The companion's liveness check on Linux against real processes: this test's
// own, the same number with another start time, a child while it lives and
// once it has ended, a child whose name holds blanks and parentheses. And the
// channel's files as other users meet them: the lock only its owner may
// open; the state every user's companion reads.
#include "platform/process_identity.h"
#include "platform/service_process_guard.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "common/ProgramFolder.h"
#include "common/state/ServiceState.h"
#include "common/state/ServiceStateChannel.h"
#include "tests/support/TempDir.h"

namespace zsr {
namespace {

using namespace std::chrono_literals;

// Clock ticks since boot, now.
uint64_t UptimeTicks()
{
    std::ifstream uptime("/proc/uptime");
    double seconds = 0;
    uptime >> seconds;
    return static_cast<uint64_t>(seconds * static_cast<double>(::sysconf(_SC_CLK_TCK))) + 1;
}

// A child process that names itself `name`, reports its identity and lives
// until Finish.
class Child {
public:
    explicit Child(const char* name)
    {
        int report[2];
        int finish[2];
        EXPECT_EQ(::pipe(report), 0);
        EXPECT_EQ(::pipe(finish), 0);
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only the parent may hold the finish pipe's writing end, or its close would not end the read.
            ::close(finish[1]);
            ::close(report[0]);
            ::prctl(PR_SET_NAME, name);
            const platform::ProcessIdentity identity = platform::CurrentProcessIdentity();
            char go = 0;
            const bool told = ::write(report[1], &identity, sizeof identity) == sizeof identity;
            const bool released = ::read(finish[0], &go, 1) >= 0;
            ::_exit(told && released ? 0 : 1);
        }
        ::close(report[1]);
        ::close(finish[0]);
        EXPECT_EQ(::read(report[0], &m_identity, sizeof m_identity), static_cast<ssize_t>(sizeof m_identity));
        ::close(report[0]);
        m_finish = finish[1];
    }
    ~Child() { Finish(); }

    const platform::ProcessIdentity& Identity() const { return m_identity; }

    // Ends the child and waits until the system has let go of its number's entry.
    void Finish()
    {
        if (m_finish < 0)
            return;
        ::close(m_finish);
        m_finish = -1;
        int status = 0;
        EXPECT_EQ(::waitpid(m_pid, &status, 0), m_pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

private:
    pid_t m_pid = -1;
    int m_finish = -1;
    platform::ProcessIdentity m_identity;
};

TEST(ServiceProcessAlive, AProcessCountsWhileItRunsWithTheStartItWasPublishedWith)
{
    const platform::ProcessIdentity self = platform::CurrentProcessIdentity();
    EXPECT_EQ(self.Id, static_cast<uint64_t>(::getpid()));
    EXPECT_GT(self.Start, 0u);
    EXPECT_LE(self.Start, UptimeTicks()) << "the start is a moment since boot";
    EXPECT_TRUE(platform::ServiceProcessAlive(kServiceName, self));

    const struct {
        const char* rule;
        platform::ProcessIdentity identity;
    } gone[] = {
        {"the number reused by a process started later", {self.Id, self.Start + 1}},
        {"the number reused by a process started earlier", {self.Id, self.Start - 1}},
        {"no process at all", {0, self.Start}},
        {"a number beyond any the system gives", {UINT64_MAX, self.Start}},
    };
    for (const auto& row : gone) {
        SCOPED_TRACE(row.rule);
        EXPECT_FALSE(platform::ServiceProcessAlive(kServiceName, row.identity));
    }
}

TEST(ServiceProcessAlive, AChildCountsUntilItHasEnded)
{
    const platform::ProcessIdentity self = platform::CurrentProcessIdentity();
    const char* names[] = {"plainchild", "x) y (z)", ") )"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Child child(name);
        const platform::ProcessIdentity identity = child.Identity();
        EXPECT_NE(identity.Id, self.Id);
        EXPECT_GE(identity.Start, self.Start) << "started after this test";
        EXPECT_LE(identity.Start, UptimeTicks());
        EXPECT_TRUE(platform::ServiceProcessAlive(kServiceName, identity));
        child.Finish();
        EXPECT_FALSE(platform::ServiceProcessAlive(kServiceName, identity)) << "ended";
    }
}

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
        platform::ServiceProcessGuard guard(lock);
        EXPECT_TRUE(guard.Acquire(1s, 1s, [] {}));
        EXPECT_EQ(mode(), 0600u) << "made anew, whatever the mask";
    }
    ::umask(before);

    // An earlier version made it readable by all.
    ASSERT_EQ(::chmod(lock.c_str(), 0644), 0);
    platform::ServiceProcessGuard guard(lock);
    EXPECT_TRUE(guard.Acquire(1s, 1s, [] {}));
    EXPECT_EQ(mode(), 0600u) << "narrowed by its owner";
}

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
