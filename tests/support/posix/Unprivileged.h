// File-permission tests as an ordinary user: root writes through read-only
// folders and files, so a test that runs as root runs itself again as user
// "nobody" (setpriv) and takes that run's verdict.
#pragma once

namespace zsr::test {

// True when file permissions bind this process (not root).
bool PermissionsApply();

// Runs the current test alone, in a fresh copy of this test program, as
// uid/gid 65534 with no supplementary groups. Returns the exit status (0 when
// it passed), or -1 when it could not be started.
int RerunCurrentTestUnprivileged();

}  // namespace zsr::test

// Opens a permission test: as root, reruns it as "nobody" and takes that verdict.
#define RUN_AS_ORDINARY_USER()                                              \
    if (!::zsr::test::PermissionsApply()) {                                 \
        const int status = ::zsr::test::RerunCurrentTestUnprivileged();     \
        if (status < 0)                                                     \
            GTEST_SKIP() << "running as root and setpriv is not available"; \
        EXPECT_EQ(status, 0) << "the run as user nobody failed";           \
        return;                                                             \
    }
