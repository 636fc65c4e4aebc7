// Linux: what the read lease behind AddFilePart can and cannot keep out.
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "service/upload/UploadForm.h"
#include "tests/support/TempDir.h"

namespace zsr {
namespace {

// A writer that comes while the form holds the file: its open is held off
// (here it asks not to wait, so it gets EWOULDBLOCK at once), and the form's
// next read fails instead of sending a file that may be changing.
TEST(UploadFormLease, AWriterArrivingDuringThePostStopsTheBody)
{
    test::TempDir dir;
    const std::string path = dir.File("report.txt");
    test::WriteFileBytes(path, std::string(100000, 'r'));
    ManualClock clock;
    auto form = std::make_unique<UploadForm>(clock);
    form->AddFilePart("AIRFile", path, "");
    char buffer[4096];
    ASSERT_GT(form->Read(buffer, sizeof buffer), 0u);

    const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    EXPECT_EQ(writer, -1);
    EXPECT_EQ(errno, EWOULDBLOCK);
    EXPECT_THROW(
        {
            while (form->Read(buffer, sizeof buffer) > 0) {
            }
        },
        std::exception);

    // Freeing the form lets the writer in.
    form.reset();
    const int later = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    EXPECT_GE(later, 0);
    if (later >= 0)
        close(later);
}

TEST(UploadFormLease, AFileOpenForWritingInAnotherProcessIsNotAttached)
{
    test::TempDir dir;
    const std::string path = dir.File("busy.txt");
    test::WriteFileBytes(path, "x");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(path.c_str(), O_WRONLY);
        char done = 'k';
        (void)!write(ready[1], &done, 1);
        pause();
        close(fd);
        _exit(0);
    }
    char done = 0;
    ASSERT_EQ(read(ready[0], &done, 1), 1);

    ManualClock clock;
    UploadForm form(clock);
    EXPECT_THROW(form.AddFilePart("AIRFile", path, ""), std::exception);

    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    form.AddFilePart("AIRFile", path, "");  // the writer is gone
}

}  // namespace
}  // namespace zsr
