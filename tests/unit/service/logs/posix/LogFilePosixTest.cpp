// The log component on Linux: time text in the POSIX locale, the system's
// texts in the error messages, permissions (as an ordinary user) and a disk
// that takes fewer bytes than given (a file size limit).
#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>

#include "base/Error.h"
#include "service/logs/LogFile.h"
#include "common/logs/LogFileReader.h"
#include "common/logs/LogRecord.h"
#include "common/logs/LogTimeText.h"
#include "tests/support/TempDir.h"
#include "tests/support/posix/Unprivileged.h"

namespace zsr {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return "<no error>";
}

TEST(LogTimeTextPosix, PosixLocaleDateAndTime)
{
    // The POSIX locale's d_fmt is "%m/%d/%y" and t_fmt "%H:%M:%S".
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    EXPECT_EQ(LogTimeText({2011, 3, 14, 10, 22, 5, 0}), "03/14/11 10:22:05");
    EXPECT_EQ(LogTimeText({2011, 3, 14, 0, 0, 0, 0}), "03/14/11");
    EXPECT_EQ(LogTimeText({2011, 3, 14, 0, 0, 0, 999}), "03/14/11");
    EXPECT_EQ(LogTimeText({2011, 3, 14, 0, 0, 1, 0}), "03/14/11 00:00:01");
    EXPECT_EQ(LogTimeText({2024, 12, 31, 23, 59, 59, 0}), "12/31/24 23:59:59");
}

TEST(LogTimeTextPosix, UsLocaleWhenInstalled)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "en_US.UTF-8") == nullptr)
        GTEST_SKIP() << "the en_US.UTF-8 locale is not installed";
    // glibc's en_US: d_fmt "%m/%d/%Y", t_fmt "%r" (12-hour clock with AM/PM).
    EXPECT_EQ(LogTimeText({2011, 3, 14, 10, 22, 5, 0}), "03/14/2011 10:22:05 AM");
    EXPECT_EQ(LogTimeText({2011, 3, 14, 14, 7, 9, 0}), "03/14/2011 02:07:09 PM");
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(LogFilePosix, MissingFolderMessage)
{
    TempDir dir;
    const std::string path = dir.Folder() + "missing/Upload.log";
    ManualClock clock;
    LogFile log(clock);
    log.SetFileName(path);
    log.SetAutoSave(true);
    EXPECT_EQ(MessageOf([&] { log.AddEntry("a", "b"); }), "Cannot create file \"" + path + "\". No such file or directory");
}

TEST(LogFilePosix, ReadOnlyFolderCannotCreate)
{
    RUN_AS_ORDINARY_USER();
    TempDir dir;
    const std::string path = dir.File("Upload.log");
    ManualClock clock;
    LogFile log(clock);
    log.SetFileName(path);
    log.SetAutoSave(true);
    log.AddEntry("a", "first");
    const std::string before = ReadFileBytes(path);
    ::chmod(path.c_str(), 0444);
    EXPECT_EQ(MessageOf([&] { log.AddEntry("a", "second"); }), "Cannot create file \"" + path + "\". Permission denied");
    ::chmod(dir.Path().c_str(), 0555);
    ::unlink(path.c_str());  // impossible in a read-only folder: still there
    EXPECT_EQ(MessageOf([&] { log.AddEntry("a", "third"); }), "Cannot create file \"" + path + "\". Permission denied");
    ::chmod(dir.Path().c_str(), 0755);
    ::chmod(path.c_str(), 0644);
    EXPECT_EQ(ReadFileBytes(path), before);
    // What waited reaches the file with the next write that succeeds.
    log.AddEntry("a", "fourth");
    const std::vector<LogEntry> entries = ReadLogFile(path);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[1].Description, "second");
    EXPECT_EQ(entries[3].Description, "fourth");
}

TEST(LogFilePosix, UnreadableFileCannotOpen)
{
    RUN_AS_ORDINARY_USER();
    TempDir dir;
    const std::string path = dir.File("Upload.log");
    WriteFileBytes(path, "[1/2/2024]a>b\r\n");
    ::chmod(path.c_str(), 0200);
    ManualClock clock;
    LogFile log(clock);
    log.AddEntry("kept", "");
    EXPECT_EQ(MessageOf([&] { log.SetFileName(path); }), "Cannot open file \"" + path + "\". Permission denied");
    EXPECT_EQ(log.FileName(), path);
    EXPECT_NE(log.PendingRecords().find("]kept>"), std::string::npos);
}

TEST(LogFilePosix, EntriesAreAppendedToTheLogItself)
{
    // A whole rewrite would rename a new file over the log; an append keeps it.
    TempDir dir;
    const std::string path = dir.File("Upload.log");
    WriteFileBytes(path, "[1/2/2024]a>b\r\n");
    ManualClock clock;
    LogFile log(clock);
    log.SetFileName(path);
    log.SetAutoSave(true);
    struct stat first {};
    ASSERT_EQ(::stat(path.c_str(), &first), 0);
    for (int i = 0; i < 3; ++i) {
        log.AddEntry("Succes", "f" + std::to_string(i));
        struct stat now {};
        ASSERT_EQ(::stat(path.c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, first.st_ino);
    }
    EXPECT_EQ(ReadLogFile(path).size(), 4u);
}

// A file size limit makes the disk take fewer bytes than given.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_previous {};
    void (*m_handler)(int) = nullptr;
};

TEST(LogFilePosix, StreamWriteErrorLeavesTheEarlierRecords)
{
    TempDir dir;
    const std::string path = dir.File("Upload.log");
    ManualClock clock;
    LogFile log(clock);
    log.SetFileName(path);
    log.SetAutoSave(true);
    log.AddEntry("a", "first");
    const std::string before = ReadFileBytes(path);
    {
        // Appending to the file as we left it.
        FileSizeLimit limit(before.size() + 10);
        EXPECT_EQ(MessageOf([&] { log.AddEntry("a", std::string(100, 'x')); }), "Stream write error");
    }
    EXPECT_EQ(ReadFileBytes(path), before);
    {
        // Again, with the record that waits and a new one.
        FileSizeLimit limit(before.size() + 10);
        EXPECT_EQ(MessageOf([&] { log.AddEntry("a", "third"); }), "Stream write error");
    }
    EXPECT_EQ(ReadFileBytes(path), before);
    log.AddEntry("a", "fourth");
    EXPECT_EQ(log.PendingRecords(), "");
    const std::vector<LogEntry> entries = ReadLogFile(path);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[1].Description, std::string(100, 'x'));
    EXPECT_EQ(entries[3].Description, "fourth");
}

}  // namespace
}  // namespace zsr
