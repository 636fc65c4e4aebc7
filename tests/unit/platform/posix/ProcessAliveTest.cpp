// The companion's liveness check on Linux against real processes: this test's
// own, the same number with another start time, a child while it lives and
// once it has ended, a child whose name holds blanks and parentheses.
#include "platform/process_identity.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace zsr {
namespace {

// POSIX tells the service's process by its number and start alone.
constexpr std::string_view kUnaskedName = "unasked";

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
    EXPECT_TRUE(platform::ServiceProcessAlive(kUnaskedName, self));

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
        EXPECT_FALSE(platform::ServiceProcessAlive(kUnaskedName, row.identity));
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
        EXPECT_TRUE(platform::ServiceProcessAlive(kUnaskedName, identity));
        child.Finish();
        EXPECT_FALSE(platform::ServiceProcessAlive(kUnaskedName, identity)) << "ended";
    }
}

}  // namespace
}  // namespace zsr
