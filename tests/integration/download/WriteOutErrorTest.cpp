// A write-out error is reported by the kernel once per open file, to the first
// call that waits for it; the write-behind meets it before the final fsync
// can, so it must keep it. The write-out calls fail here on purpose.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/posix/write_behind.h"
#include "tests/support/TempDir.h"

namespace zsr {
namespace {

using platform::WriteBehind;

// What the stand-in calls do, and how often they were called; plain
// functions read them.
struct Behaviour {
    int rangeError = 0;  // errno of a failing sync_file_range
    bool onlyWaitingCallsFail = false;
    int dataSyncError = 0;  // errno of a failing fdatasync
};
Behaviour script;
int rangeCalls = 0;
std::atomic<int> dataSyncCalls = 0;  // counted on the flushing thread

int ScriptedSyncRange(int, off_t, off_t, unsigned int flags)
{
    ++rangeCalls;
    const bool waits = (flags & SYNC_FILE_RANGE_WAIT_AFTER) != 0;
    if (script.rangeError == 0 || (script.onlyWaitingCallsFail && !waits))
        return 0;
    errno = script.rangeError;
    return -1;
}

int ScriptedDataSync(int)
{
    ++dataSyncCalls;
    if (script.dataSyncError == 0)
        return 0;
    errno = script.dataSyncError;
    return -1;
}

const platform::WriteOutCalls kScriptedCalls {ScriptedSyncRange, ScriptedDataSync};

struct Case {
    const char* name;
    Behaviour script;
    int expectedError;  // what Finish returns
    bool writeOutGoesOn;  // range calls continue after the first
};

class WriteOutErrorTest : public testing::TestWithParam<Case> {};

TEST_P(WriteOutErrorTest, FinishReturnsTheFirstErrorTheWriteOutMet)
{
    script = GetParam().script;
    rangeCalls = 0;
    dataSyncCalls = 0;
    test::TempDir dir;
    const int fd = open(dir.File("f").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    {
        WriteBehind writeBehind(fd, kScriptedCalls);
        // Past the first background flush and several waited-for ranges.
        for (uint64_t end = WriteBehind::kRange; end <= WriteBehind::kFlushEvery + 8 * WriteBehind::kRange;
             end += WriteBehind::kRange)
            writeBehind.Written(end);
        // The flush runs on its own thread; a Finish before it began would skip it.
        for (int i = 0; i < 500 && GetParam().writeOutGoesOn && dataSyncCalls == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(writeBehind.Finish(), GetParam().expectedError);
        EXPECT_EQ(writeBehind.Finish(), GetParam().expectedError) << "kept";
    }
    close(fd);
    if (GetParam().writeOutGoesOn) {
        EXPECT_GT(rangeCalls, 16);
        EXPECT_EQ(dataSyncCalls, 1) << "the background flush ran";
    } else {
        EXPECT_EQ(rangeCalls, 1) << "no range write-out on this file system: stopped asking";
        EXPECT_EQ(dataSyncCalls, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Errors, WriteOutErrorTest,
    testing::Values(Case {"NoError", {}, 0, true},
        Case {"WaitedRangeFails", {.rangeError = EIO, .onlyWaitingCallsFail = true}, EIO, true},
        Case {"StartedRangeFails", {.rangeError = ENOSPC}, ENOSPC, true},
        Case {"BackgroundFlushFails", {.dataSyncError = EIO}, EIO, true},
        Case {"RangeErrorComesFirst", {.rangeError = EDQUOT, .onlyWaitingCallsFail = true, .dataSyncError = EIO}, EDQUOT,
            true},
        Case {"NoRangeWriteOutOnThisFileSystem", {.rangeError = ESPIPE}, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zsr
