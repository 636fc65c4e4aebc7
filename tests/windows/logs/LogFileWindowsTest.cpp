// The log component under the real Win32 API: regional settings for the time
// text, files held open by another program, the system's texts in messages.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include <windows.h>

#include "base/Error.h"
#include "service/logs/LogFile.h"
#include "common/logs/LogFileReader.h"
#include "common/logs/LogRecord.h"
#include "common/logs/LogTimeText.h"
#include "tests/support/TempDir.h"

namespace zsr {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// Gives the system's own wording for an error number, so the expected messages hold in whatever
// language Windows reports them. If the system has no text for the number, the length is 0 and the
// result is empty.
std::string SystemText(DWORD error)
{
    char buffer[512] {};
    // No arguments are passed, so inserts such as %1 must be left as they stand; without that flag
    // the call would look for values to put there.
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, buffer, sizeof buffer, nullptr);
    // System messages end in a line break, which is cut here along with spaces. Testing the length
    // first keeps the index from going below 0.
    while (length > 0 && (buffer[length - 1] == '\r' || buffer[length - 1] == '\n' || buffer[length - 1] == ' '))
        --length;
    return std::string(buffer, length);
}

// Runs the action and returns the text of the Error it throws, or "<no error>" when it returns
// normally, so that a missing failure shows up in the comparison. Exceptions of other types pass
// through and fail the test.
std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return "<no error>";
}

// Another program's handle on the file, for the test's duration.
class OtherProgramHandle {
public:
    // The share argument states what others may do while this handle is open, and that is what the
    // tests vary. OPEN_EXISTING never creates the file, so the log must have written it
    // beforehand; tests check Valid before relying on the handle.
    OtherProgramHandle(const std::string& path, DWORD access, DWORD share)
        : m_handle(CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~OtherProgramHandle()
    {
        // CreateFile reports failure with INVALID_HANDLE_VALUE, not with null, so a null check
        // would not do here.
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
    }
    bool Valid() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

// 0x0409 is the locale number of English (United States).
bool UsesUnitedStatesSettings() { return GetUserDefaultLCID() == 0x0409; }

TEST(LogFileWindows, TheExampleRecordWithUnitedStatesSettings)
{
    // The time text follows the user's regional settings, so elsewhere the expected strings would
    // differ without anything being broken.
    if (!UsesUnitedStatesSettings())
        GTEST_SKIP() << "the user's regional settings are not United States";
    TempDir dir;
    ManualClock clock({2011, 3, 14, 10, 22, 5, 0});
    LogFile log(clock);
    log.SetFileName(dir.File("Upload.log"));
    log.SetAutoSave(true);
    log.AddEntry("Succes", "report.txt");
    EXPECT_EQ(ReadFileBytes(dir.File("Upload.log")), "[3/14/2011 10:22:05 AM]Succes>report.txt\r\n");
    EXPECT_EQ(LogTimeText({2024, 3, 5, 14, 7, 9, 0}), "3/5/2024 2:07:09 PM");
    // At midnight the time part is left out altogether, and the 500 milliseconds do not bring it
    // back.
    EXPECT_EQ(LogTimeText({2024, 3, 5, 0, 0, 0, 500}), "3/5/2024");
}

TEST(LogFileWindows, ReadersThatLetWritersInNeverMakeAWriteFail)
{
    TempDir dir;
    const std::string path = dir.File("Upload.log");
    // The wording is "Cannot create file" even though the log already exists when the write is
    // refused.
    const std::string held = "Cannot create file \"" + path + "\". " + SystemText(ERROR_SHARING_VIOLATION);
    constexpr DWORD kFullSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    ManualClock clock;
    LogFile log(clock);
    log.SetFileName(path);
    log.SetAutoSave(true);
    log.AddEntry("a", "first");
    {
        // A log window's reader: open with every kind of sharing.
        OtherProgramHandle reader(path, GENERIC_READ, kFullSharing);
        ASSERT_TRUE(reader.Valid());
        log.AddEntry("a", "second");
    }
    // Another program's line stays; the next record starts on a line of its own.
    WriteFileBytes(path, ReadFileBytes(path) + "x");
    {
        OtherProgramHandle reader(path, GENERIC_READ, kFullSharing);
        ASSERT_TRUE(reader.Valid());
        log.AddEntry("a", "third");
    }
    // A program that keeps writers out still makes the write fail; the entry
    // reaches the file with the next write.
    const std::string before = ReadFileBytes(path);
    {
        // This reader shares reading only, so opening the log for writing is a sharing violation
        // for as long as the handle lives.
        OtherProgramHandle reader(path, GENERIC_READ, FILE_SHARE_READ);
        ASSERT_TRUE(reader.Valid());
        EXPECT_EQ(MessageOf([&] { log.AddEntry("a", "fourth"); }), held);
    }
    // The refused write must not have changed a single byte of the file.
    EXPECT_EQ(ReadFileBytes(path), before);
    // The reader is gone, so this write carries the waiting "fourth" as well, ahead of "fifth".
    log.AddEntry("a", "fifth");
    const std::vector<LogEntry> entries = ReadLogFile(path);
    // Five entries, not six: the foreign line "x" has no time stamp of its own and is read as a
    // second line of "second".
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].Description, "first");
    EXPECT_EQ(entries[1].Description, "second\r\nx");
    EXPECT_EQ(entries[2].Description, "third");
    EXPECT_EQ(entries[3].Description, "fourth");
    EXPECT_EQ(entries[4].Description, "fifth");
    // Once a write succeeds nothing may stay pending, or the next one would repeat records.
    EXPECT_EQ(log.PendingRecords(), "");
}

TEST(LogFileWindows, ReadFailsWhileAnotherProgramWritesTheFile)
{
    TempDir dir;
    const std::string path = dir.File("Upload.log");
    WriteFileBytes(path, "[1/2/2024]a>b\r\n");
    // The writer lets others read and write, so the violation below comes from the log's side: its
    // open for reading does not accept a program that is writing.
    OtherProgramHandle writer(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(writer.Valid());
    ManualClock clock;
    LogFile log(clock);
    // SetFileName reads the existing file at once, so the failure appears here and not at the
    // first entry.
    EXPECT_EQ(MessageOf([&] { log.SetFileName(path); }), "Cannot open file \"" + path + "\". " + SystemText(ERROR_SHARING_VIOLATION));
    // The name is kept although the call threw.
    EXPECT_EQ(log.FileName(), path);
}

// Returns the number that identifies the file itself, whatever its path: another file moved to the
// same path would give another number.
uint64_t FileIndexOf(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    BY_HANDLE_FILE_INFORMATION info {};
    GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 0x100000005.
    return (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

TEST(LogFileWindows, EntriesAreAppendedToTheLogItself)
{
    // A whole rewrite would move a new file over the log; an append keeps it.
    TempDir dir;
    const std::string path = dir.File("Upload.log");
    WriteFileBytes(path, "[1/2/2024]a>b\r\n");
    ManualClock clock;
    LogFile log(clock);
    log.SetFileName(path);
    log.SetAutoSave(true);
    const uint64_t first = FileIndexOf(path);
    for (int i = 0; i < 3; ++i) {
        log.AddEntry("Succes", "f" + std::to_string(i));
        EXPECT_EQ(FileIndexOf(path), first);
    }
    // The record that was there before plus the three added ones.
    EXPECT_EQ(ReadLogFile(path).size(), 4u);
}

TEST(LogFileWindows, MissingFolderMessage)
{
    TempDir dir;
    const std::string path = dir.Folder() + "missing\\Upload.log";
    ManualClock clock;
    LogFile log(clock);
    // Naming a log in a folder that does not exist is accepted; only the write in AddEntry fails,
    // with the system's text for a missing path.
    log.SetFileName(path);
    log.SetAutoSave(true);
    EXPECT_EQ(MessageOf([&] { log.AddEntry("a", "b"); }), "Cannot create file \"" + path + "\". " + SystemText(ERROR_PATH_NOT_FOUND));
}

}  // namespace
}  // namespace zsr
