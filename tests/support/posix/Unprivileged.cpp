// Re-running one test as user "nobody" through setpriv.
#include "tests/support/posix/Unprivileged.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/paths.h"

namespace zsr::test {

// Lets a test about file permissions run under an account they bind. The rerun forks and replaces
// the child with this program under setpriv, limited to the current test; there PermissionsApply()
// is true, so the rerun does not start another.
bool PermissionsApply() { return ::geteuid() != 0; }

int RerunCurrentTestUnprivileged()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr)
        return -1;
    const std::string program = platform::RunningProgramPath();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        ::execlp("setpriv", "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", program.c_str(), filter.c_str(),
            static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    // 127 is what the child exits with when execlp cannot start setpriv, so it is reported as "not
    // started" rather than as a failed test.
    return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
}

}  // namespace zsr::test
