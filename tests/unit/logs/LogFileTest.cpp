// The log component on real files: reading back at start, the file after
// every entry, AutoSave, the destructor, failures and crash leftovers.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/error/Error.h"
#include "platform/paths.h"
#include "service/logs/LogFile.h"
#include "service/logs/LogRecord.h"
#include "service/logs/LogTimeText.h"
#include "tests/support/TempDir.h"

namespace zsr {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// Drives a LogFile with a settable clock against files in a temporary folder and compares its
// entries in memory with the bytes on disk. The saving tests keep one order of calls: SetFileName,
// which reads what the file holds, then SetAutoSave, then AddEntry, which stores the entry and
// writes it. RecordsText of the entries is the yardstick for the file, so the list in memory
// decides what the disk must hold, even after an outside change. NamesIn gives a sorted folder
// listing, which exposes temporary files left behind.
std::vector<std::string> NamesIn(const TempDir& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename().string());
    // directory_iterator promises no order, and the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(LogFile, NoFileAtStartFirstEntryCreatesIt)
{
    TempDir dir;
    ManualClock clock({2011, 3, 14, 10, 22, 5, 0});
    LogFile log(clock);
    log.SetFileName(dir.File("Upload.log"));
    log.SetAutoSave(true);
    // Neither naming a missing file nor switching AutoSave on may create it.
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_FALSE(std::filesystem::exists(dir.File("Upload.log")));

    log.AddEntry("Succes", "report.txt");
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].Time, LogTimeText({2011, 3, 14, 10, 22, 5, 0}));
    EXPECT_EQ(ReadFileBytes(dir.File("Upload.log")), "[" + log.Entries()[0].Time + "]Succes>report.txt\r\n");
}

TEST(LogFile, EntryAtMidnightHasTheDateAlone)
{
    // The 999 milliseconds are not shown, so this still counts as midnight and the text is the
    // date with no trailing space. One second later the same date is followed by a space and a
    // time.
    ManualClock clock({2024, 1, 31, 0, 0, 0, 999});
    LogFile log(clock);
    log.AddEntry("a", "");
    clock.Set({2024, 1, 31, 0, 0, 1, 0});
    log.AddEntry("b", "");
    const std::string date = log.Entries()[0].Time;
    EXPECT_FALSE(date.empty());
    EXPECT_NE(date.back(), ' ');
    EXPECT_EQ(log.Entries()[1].Time.substr(0, date.size() + 1), date + " ");
    EXPECT_GT(log.Entries()[1].Time.size(), date.size() + 1);
}

TEST(LogFile, AutoSaveBeforeFileNameStaysOff)
{
    TempDir dir;
    ManualClock clock;
    LogFile log(clock);
    // The switch needs a file name first. Without one it is refused, and naming the file later
    // does not turn it on, so the entry below stays in memory only.
    log.SetAutoSave(true);
    EXPECT_FALSE(log.AutoSave());
    log.SetFileName(dir.File("Upload.log"));
    log.AddEntry("a", "b");
    EXPECT_EQ(log.Entries().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir.File("Upload.log")));
}

TEST(LogFile, FileAtStartComesBackInTheWrittenForm)
{
    TempDir dir;
    const std::string path = dir.File("Upload.log");
    // Edited by hand: LF line ends, a stray line before the first record,
    // a title with an escaped ">", a record without separator.
    WriteFileBytes(path, "edited by hand\n[1/2/2024 9:00:00 AM]Incearca>a.txt\n[1/2/2024 9:00:01 AM]x>>y>z\n[1/2/2024]Note\n");
    ManualClock clock;
    LogFile log(clock);
    log.SetFileName(path);
    ASSERT_EQ(log.Entries().size(), 3u);
    EXPECT_EQ(log.Entries()[1].Title, "x>y");
    EXPECT_EQ(log.Entries()[2].Title, "Note");
    EXPECT_EQ(log.Entries()[2].Description, "");
    // Reading never writes.
    EXPECT_EQ(ReadFileBytes(path).substr(0, 14), "edited by hand");

    log.SetAutoSave(true);
    log.AddEntry("Succes", "b.txt");
    // The first save puts the whole file into the written form: the stray line is gone, LF has
    // become CRLF, the title x>y is escaped as x>>y again, and the bare Note gains its separator.
    EXPECT_EQ(ReadFileBytes(path), "[1/2/2024 9:00:00 AM]Incearca>a.txt\r\n[1/2/2024 9:00:01 AM]x>>y>z\r\n[1/2/2024]Note>\r\n[" +
            log.Entries()[3].Time + "]Succes>b.txt\r\n");
}

TEST(LogFile, MultiLineDescriptionSurvivesARestart)
{
    TempDir dir;
    const std::string path = dir.File("Download.log");
    ManualClock clock({2024, 3, 5, 14, 7, 9, 0});
    // Each part could break the parsing: a line that starts with "[" like a record, a lone LF, an
    // empty line and a final CR. All must come back byte for byte.
    const std::string answer = "<html>\r\n[404] not here\n\r\n</html>\r";
    std::string written;
    {
        LogFile log(clock);
        log.SetFileName(path);
        log.SetAutoSave(true);
        log.AddEntry("PHP Output", answer);
        // This description starts with the separator itself, so the file must not let it pass for
        // an escaped ">" in the title.
        log.AddEntry("Succes", ">x");
        written = ReadFileBytes(path);
    }
    LogFile log(clock);
    log.SetFileName(path);
    ASSERT_EQ(log.Entries().size(), 2u);
    EXPECT_EQ(log.Entries()[0].Description, answer);
    EXPECT_EQ(log.Entries()[1].Description, ">x");
    log.SetAutoSave(true);
    log.AddEntry("Succes", "next");
    // Earlier bytes stay as they were; only the text of the entries from index 2 on is added.
    EXPECT_EQ(ReadFileBytes(path), written + RecordsText(log.Entries(), 2));
}

TEST(LogFile, FileIsWhatAWholeRewriteGivesAfterEveryEntry)
{
    TempDir dir;
    const std::string path = dir.File("Upload.log");
    ManualClock clock;
    LogFile log(clock);
    log.SetFileName(path);
    log.SetAutoSave(true);
    // Run after each step, since the file must equal the full text of the entries whether it was
    // appended to or rewritten.
    const auto expectWhole = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(ReadFileBytes(path), RecordsText(log.Entries()));
    };
    for (int i = 0; i < 5; ++i) {
        clock.AdvanceMilliseconds(1000);
        log.AddEntry("Incearca", "file" + std::to_string(i) + ".txt");
        expectWhole("appending");
    }
    // Another program appends a line: the next entry rewrites the whole file.
    WriteFileBytes(path, ReadFileBytes(path) + "[1/1/2000]hand>edit\r\n");
    log.AddEntry("Succes", "after an edit that grew the file");
    expectWhole("after a growing edit");
    log.AddEntry("Succes", "appending again");
    expectWhole("appending again");

    // An editor saves a same-size copy under the name (a new file).
    std::string bytes = ReadFileBytes(path);
    // Changes the first character after "[" to another digit, so the content differs while the
    // size does not. A check of the size alone would miss it.
    bytes[1] = bytes[1] == '9' ? '8' : '9';
    WriteFileBytes(path + ".edit", bytes);
    std::filesystem::rename(path + ".edit", path);
    log.AddEntry("Succes", "after a same-size replacement");
    expectWhole("after a same-size replacement");

    // Someone deletes the log.
    std::filesystem::remove(path);
    // The next entry must bring back all earlier records, not start a file with just the new one.
    log.AddEntry("Succes", "after a removal");
    expectWhole("after a removal");
    EXPECT_EQ(NamesIn(dir), std::vector<std::string> {"Upload.log"});
}

TEST(LogFile, DestructorWritesOnceMore)
{
    TempDir dir;
    const std::string path = dir.File("Error.log");
    ManualClock clock;
    std::string expected;
    {
        LogFile log(clock);
        log.SetFileName(path);
        log.SetAutoSave(true);
        log.AddEntry("Eroare", "x");
        // Taken before the file is removed, so only the destructor at the end of this block can
        // put these bytes back.
        expected = RecordsText(log.Entries());
        std::filesystem::remove(path);
    }
    EXPECT_EQ(ReadFileBytes(path), expected);
    {
        // AutoSave is off here, so the destructor must leave no file.
        LogFile log(clock);
        log.SetFileName(dir.File("Other.log"));
        log.AddEntry("Eroare", "x");
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("Other.log")));
}

TEST(LogFile, CannotCreateKeepsTheEntryForTheNextWrite)
{
    TempDir dir;
    // The folder is not created yet, which makes the first write fail.
    const std::string folder = dir.Folder() + "logs";
    const std::string path = folder + platform::kPathSeparator + "Upload.log";
    ManualClock clock;
    LogFile log(clock);
    log.SetFileName(path);
    log.SetAutoSave(true);
    try {
        log.AddEntry("Incearca", "a.txt");
        FAIL() << "no error";
    } catch (const Error& error) {
        // Only the start of the message is fixed; some reason must follow it, whatever its
        // wording.
        const std::string prefix = "Cannot create file \"" + path + "\". ";
        EXPECT_EQ(std::string(error.what()).substr(0, prefix.size()), prefix);
        EXPECT_GT(std::string(error.what()).size(), prefix.size());
    }
    EXPECT_EQ(log.Entries().size(), 1u);

    std::filesystem::create_directory(folder);
    // The entry whose write failed is still in the list, so this write saves both.
    log.AddEntry("Succes", "a.txt");
    EXPECT_EQ(ReadFileBytes(path), RecordsText(log.Entries()));
    EXPECT_EQ(log.Entries().size(), 2u);
}

TEST(LogFile, LeftoverTemporariesAreRemovedAndNeverRead)
{
    TempDir dir;
    const std::string path = dir.File("Upload.log");
    WriteFileBytes(path, "[1/2/2024]a>b\r\n");
    // What a crash between writing and renaming leaves behind.
    WriteFileBytes(path + ".~zsr123-4.tmp", "[1/2/2024]half>writ");
    // Neither this leftover of another log nor the next name, which lacks the digits, may be
    // removed when Upload.log is opened.
    WriteFileBytes(dir.File("Download.log.~zsr123-5.tmp"), "[1/2/2024]other>log");
    WriteFileBytes(dir.File("Upload.log.~zsrnot-ours.tmp"), "kept");
    ManualClock clock;
    LogFile log(clock);
    log.SetFileName(path);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].Title, "a");
    // The cleanup has happened by now, before any entry is written.
    EXPECT_EQ(NamesIn(dir), (std::vector<std::string> {"Download.log.~zsr123-5.tmp", "Upload.log", "Upload.log.~zsrnot-ours.tmp"}));
    log.SetAutoSave(true);
    log.AddEntry("c", "d");
    EXPECT_EQ(NamesIn(dir), (std::vector<std::string> {"Download.log.~zsr123-5.tmp", "Upload.log", "Upload.log.~zsrnot-ours.tmp"}));
}

TEST(LogFile, SetFileNameOnAMissingFileKeepsTheEntries)
{
    TempDir dir;
    ManualClock clock;
    LogFile log(clock);
    // Added before there is a name; a missing file must not empty the list.
    log.AddEntry("a", "b");
    log.SetFileName(dir.File("Upload.log"));
    EXPECT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.FileName(), dir.File("Upload.log"));
}

}  // namespace
}  // namespace zsr
