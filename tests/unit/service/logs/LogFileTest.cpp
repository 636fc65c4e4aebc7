// The log component on real files: the file after every entry, a file that
// was there before or that another program edited, cut or removed, AutoSave,
// the destructor, failures and crash leftovers. The entries are read back
// from the file, as the log windows read them.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/Error.h"
#include "platform/paths.h"
#include "service/logs/LogFile.h"
#include "service/logs/LogFileReader.h"
#include "service/logs/LogRecord.h"
#include "service/logs/LogTimeText.h"
#include "tests/support/LogFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/ThrownMessage.h"

namespace zsr {
namespace {

using test::LogFixture;
using test::ReadFileBytes;
using test::TempDir;
using test::ThrownMessage;
using test::WriteFileBytes;

// Directory order is unspecified, so the names are sorted before they are compared with a literal
// list. Subfolders would be listed too, not just files.
std::vector<std::string> NamesIn(const TempDir& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Builds the expected bytes with AppendRecord, so escaping and line ends come from the same code
// that reads and writes the logs. The literal layout is therefore pinned only where a test spells
// it out, as the first test does.
std::string Record(const std::string& time, const std::string& title, const std::string& description)
{
    std::string text;
    AppendRecord(text, {time, title, description});
    return text;
}

// The message AddEntry fails with, or "" when it wrote.
std::string AddEntryError(LogFile& log, const std::string& title, const std::string& description)
{
    return ThrownMessage([&] { log.AddEntry(title, description); });
}

TEST(LogFile, NoFileAtStartFirstEntryCreatesIt)
{
    LogFixture fixture;
    fixture.clock.Set({2011, 3, 14, 10, 22, 5, 0});
    LogFile& log = fixture.Open();
    // Naming the file must not create it; the first entry does.
    EXPECT_FALSE(std::filesystem::exists(fixture.path));

    log.AddEntry("Succes", "report.txt");
    const std::vector<LogEntry> entries = ReadLogFile(fixture.path);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Time, LogTimeText({2011, 3, 14, 10, 22, 5, 0}));
    // The one check here of the raw layout, written out by hand: time in brackets, title, ">",
    // description, CRLF.
    EXPECT_EQ(ReadFileBytes(fixture.path), "[" + entries[0].Time + "]Succes>report.txt\r\n");
    EXPECT_EQ(log.PendingRecords(), "");
}

TEST(LogFile, EntryAtMidnightHasTheDateAlone)
{
    LogFixture fixture;
    // The 999 milliseconds check that a fraction of a second does not count as a time of day: the
    // text is still the date alone.
    fixture.clock.Set({2024, 1, 31, 0, 0, 0, 999});
    LogFile& log = fixture.Open();
    log.AddEntry("a", "");
    fixture.clock.Set({2024, 1, 31, 0, 0, 1, 0});
    log.AddEntry("b", "");
    const std::vector<LogEntry> entries = ReadLogFile(fixture.path);
    ASSERT_EQ(entries.size(), 2u);
    const std::string date = entries[0].Time;
    EXPECT_FALSE(date.empty());
    // Leaving out the time must also leave out the space that would separate it from the date.
    EXPECT_NE(date.back(), ' ');
    EXPECT_EQ(entries[1].Time.substr(0, date.size() + 1), date + " ");
    // Longer than the date and its space, so some time text really follows. The exact text depends
    // on the locale and is not compared.
    EXPECT_GT(entries[1].Time.size(), date.size() + 1);
}

// The order of the calls matters: AutoSave asked for without a file name is refused, and giving
// the name later does not switch it on. The entry therefore waits in memory and no file appears.
TEST(LogFile, AutoSaveBeforeFileNameStaysOff)
{
    LogFixture fixture;
    LogFile& log = fixture.log;
    log.SetAutoSave(true);
    EXPECT_FALSE(log.AutoSave());
    log.SetFileName(fixture.path);
    log.AddEntry("a", "b");
    EXPECT_EQ(log.PendingRecords(), Record(LogTimeText(fixture.clock.Now()), "a", "b"));
    EXPECT_FALSE(std::filesystem::exists(fixture.path));
}

TEST(LogFile, AFileThereAtStartIsAppendedToAsItStands)
{
    LogFixture fixture;
    const std::string& path = fixture.path;
    // Edited by hand: LF line ends, a stray line before the first record,
    // a title with an escaped ">", a record without separator.
    const std::string edited = "edited by hand\n[1/2/2024 9:00:00 AM]Incearca>a.txt\n[1/2/2024 9:00:01 AM]x>>y>z\n[1/2/2024]Note\n";
    WriteFileBytes(path, edited);
    LogFile& log = fixture.Open();
    EXPECT_EQ(ReadFileBytes(path), edited);  // taking the name reads nothing and writes nothing

    log.AddEntry("Succes", "b.txt");
    // The old bytes keep their LF ends; only the new record is added after them, with its own
    // CRLF.
    EXPECT_EQ(ReadFileBytes(path), edited + Record(LogTimeText(fixture.clock.Now()), "Succes", "b.txt"));
    const std::vector<LogEntry> entries = ReadLogFile(path);
    // Three records from the edited text and the new one; the stray first line yields no entry of
    // its own.
    ASSERT_EQ(entries.size(), 4u);
    // In "x>>y>z" the doubled ">" is one literal ">" of the title, and the next single one
    // separates the title from the description "z".
    EXPECT_EQ(entries[1].Title, "x>y");
    EXPECT_EQ(entries[2].Title, "Note");
    EXPECT_EQ(entries[3].Description, "b.txt");
}

TEST(LogFile, MultiLineDescriptionSurvivesARestart)
{
    LogFixture fixture("Download.log");
    const std::string& path = fixture.path;
    fixture.clock.Set({2024, 3, 5, 14, 7, 9, 0});
    // Chosen to confuse a reader that goes line by line: a line that starts with a bracket like a
    // record, an empty line, and a lone CR at the very end. All of it must come back byte for
    // byte.
    const std::string answer = "<html>\r\n[404] not here\n\r\n</html>\r";
    {
        LogFile earlier(fixture.clock);
        earlier.SetFileName(path);
        earlier.SetAutoSave(true);
        earlier.AddEntry("PHP Output", answer);
        // This description's ">" comes right after the separator, where the two could pass for an
        // escaped ">" in the title.
        earlier.AddEntry("Succes", ">x");
    }
    const std::string written = ReadFileBytes(path);
    LogFile& log = fixture.Open();
    log.AddEntry("Succes", "next");
    EXPECT_EQ(ReadFileBytes(path), written + Record(LogTimeText(fixture.clock.Now()), "Succes", "next"));
    const std::vector<LogEntry> entries = ReadLogFile(path);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Description, answer);
    EXPECT_EQ(entries[1].Description, ">x");
}

// One row of the table below: an edit made behind the log's back and the text expected ahead of
// the next record. That text includes the line break the log adds when the file no longer ends
// with one: "new text" becomes "new text\r\n", while an emptied file gets nothing.
struct ForeignChange {
    const char* name;
    std::function<void(const std::string& path)> change;
    std::function<std::string(const std::string& before)> left;  // what the change leaves of the file
};

TEST(LogFile, WhatAnotherProgramDidIsKeptAndNewRecordsFollowOnALineOfTheirOwn)
{
    const std::vector<ForeignChange> changes = {
        {"appended a line", [](const std::string& path) { WriteFileBytes(path, ReadFileBytes(path) + "[1/1/2000]hand>edit\r\n"); },
            [](const std::string& before) { return before + "[1/1/2000]hand>edit\r\n"; }},
        {"cut it inside a record", [](const std::string& path) { WriteFileBytes(path, ReadFileBytes(path).substr(0, 30)); },
            [](const std::string& before) { return before.substr(0, 30) + "\r\n"; }},
        {"emptied it", [](const std::string& path) { WriteFileBytes(path, ""); }, [](const std::string&) { return ""; }},
        {"replaced it", [](const std::string& path) { WriteFileBytes(path, "new text"); },
            [](const std::string&) { return "new text\r\n"; }},
        {"removed it", [](const std::string& path) { std::filesystem::remove(path); }, [](const std::string&) { return ""; }},
    };
    for (const ForeignChange& foreign : changes) {
        SCOPED_TRACE(foreign.name);
        LogFixture fixture;
        const std::string& path = fixture.path;
        // The same LogFile writes before and after the change, so it cannot rely on the size or
        // ending it left the file with.
        LogFile& log = fixture.Open();
        for (int i = 0; i < 3; ++i)
            log.AddEntry("Incearca", "file" + std::to_string(i) + ".txt");
        const std::string before = ReadFileBytes(path);
        foreign.change(path);
        log.AddEntry("Succes", "after");
        EXPECT_EQ(ReadFileBytes(path), foreign.left(before) + Record(LogTimeText(fixture.clock.Now()), "Succes", "after"));
        // The log alone stands in the folder: no temporary or second file is left by the recovery.
        EXPECT_EQ(NamesIn(fixture.dir), std::vector<std::string> {"Upload.log"});
    }
}

// Two lives of a log: in the first a failed record is written on destruction, in the second
// AutoSave was never on and the destructor must write nothing.
TEST(LogFile, DestructorWritesWhatWaitsOnceMore)
{
    TempDir dir;
    const std::string folder = dir.Folder() + "logs";
    const std::string path = folder + platform::kPathSeparator + "Error.log";
    ManualClock clock;
    {
        LogFile log(clock);
        log.SetFileName(path);
        log.SetAutoSave(true);
        EXPECT_THROW(log.AddEntry("Eroare", "x"), Error);
        // Made while the log still lives, so the destructor at the end of this block finds the
        // folder that AddEntry missed.
        std::filesystem::create_directory(folder);
    }
    EXPECT_EQ(ReadFileBytes(path), Record(LogTimeText(clock.Now()), "Eroare", "x"));
    {
        LogFile log(clock);
        log.SetFileName(dir.File("Other.log"));
        log.AddEntry("Eroare", "x");
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("Other.log")));
}

TEST(LogFile, CannotCreateKeepsTheEntryForTheNextWrite)
{
    LogFixture fixture(std::string("logs") + platform::kPathSeparator + "Upload.log");
    const std::string& path = fixture.path;
    LogFile& log = fixture.Open();
    const std::string error = AddEntryError(log, "Incearca", "a.txt");
    const std::string prefix = "Cannot create file \"" + path + "\". ";
    // Only the start is compared, because the system's reason after it differs by platform; the
    // next check just asks that there is one.
    EXPECT_EQ(error.substr(0, prefix.size()), prefix);
    EXPECT_GT(error.size(), prefix.size());
    const std::string waiting = Record(LogTimeText(fixture.clock.Now()), "Incearca", "a.txt");
    EXPECT_EQ(log.PendingRecords(), waiting);

    std::filesystem::create_directory(fixture.dir.Folder() + "logs");
    log.AddEntry("Succes", "a.txt");
    // The record that waited goes first, so the file keeps the order in which the entries were
    // made.
    EXPECT_EQ(ReadFileBytes(path), waiting + Record(LogTimeText(fixture.clock.Now()), "Succes", "a.txt"));
    EXPECT_EQ(log.PendingRecords(), "");
}

// 64 bits wide on purpose: 10240 * kMiB is 10,737,418,240, which does not fit in 32 bits.
constexpr uint64_t kMiB = 1024 * 1024;

// A disk of 10 GiB keeps 1 %, about 102 MiB, free: a record that would eat
// into that waits, with the reason, and goes out with the next write the
// reserve allows.
TEST(LogFile, ARecordThatWouldEatIntoTheDiskReserveWaits)
{
    // One percent of 10240 MiB is 102.4 MiB, so with 102 MiB free the reserve is already touched
    // and even a short record must wait.
    FixedDiskSpace disk(platform::FreeSpace {102 * kMiB, 10240 * kMiB});
    LogFixture fixture("Download.log", disk);
    const std::string& path = fixture.path;
    LogFile& log = fixture.Open();
    EXPECT_EQ(AddEntryError(log, "Incearca", "a.txt"),
        "Disk nearly full: the log record waits to keep 102 MiB free on the disk of \"" + path + "\"");
    // The refusal comes before the file is opened for writing; not even an empty log is left.
    EXPECT_FALSE(std::filesystem::exists(path));
    const std::string waiting = Record(LogTimeText(fixture.clock.Now()), "Incearca", "a.txt");
    EXPECT_EQ(log.PendingRecords(), waiting);

    // 103 MiB is 0.6 MiB above the reserve, ample for the two short records.
    disk.Set(platform::FreeSpace {103 * kMiB, 10240 * kMiB});
    log.AddEntry("Succes", "a.txt");
    EXPECT_EQ(ReadFileBytes(path), waiting + Record(LogTimeText(fixture.clock.Now()), "Succes", "a.txt"));
}

// Past 10,000 waiting records the oldest go; the file then gets one record
// that counts them, stamped with the last one dropped, before those that waited.
TEST(LogFile, WaitingRecordsAreCappedAndTheDroppedOnesCounted)
{
    FixedDiskSpace disk(platform::FreeSpace {0, 10240 * kMiB});
    LogFixture fixture("Upload.log", disk);
    ManualClock& clock = fixture.clock;
    clock.Set({2024, 1, 2, 9, 0, 0, 0});
    LogFile& log = fixture.Open();
    const size_t made = LogFile::kMaxWaitingRecords + 3;
    for (size_t i = 0; i < made; ++i) {
        // One second per entry gives each its own stamp: entry i is made at 9:00:00 plus i + 1
        // seconds, which tells below exactly which ones were dropped.
        clock.AdvanceMilliseconds(1000);
        EXPECT_NE(AddEntryError(log, "Incearca", std::to_string(i)), "");
    }
    EXPECT_EQ(log.DroppedRecords(), 3u);

    disk.Set(platform::FreeSpace {1024 * kMiB, 10240 * kMiB});
    clock.AdvanceMilliseconds(1000);
    log.AddEntry("Succes", "last");
    const std::vector<LogEntry> entries = ReadLogFile(fixture.path);
    // The counting record, the full set of waiting ones and "last". The entry that gets through
    // does not push out another, although it comes when the waiting list is full.
    ASSERT_EQ(entries.size(), LogFile::kMaxWaitingRecords + 2);
    EXPECT_EQ(entries[0].Title, "Log");
    EXPECT_EQ(entries[0].Description, "3 records that could not be written were dropped");
    // Entries 0, 1 and 2 were dropped; the last of them was made at 9:00:03, and entry 3, the
    // first one kept, at 9:00:04.
    EXPECT_EQ(entries[0].Time, LogTimeText({2024, 1, 2, 9, 0, 3, 0}));
    EXPECT_EQ(entries[1].Description, "3");
    EXPECT_EQ(entries[1].Time, LogTimeText({2024, 1, 2, 9, 0, 4, 0}));
    // Behind the counting record, index n holds entry n + 2: index 1 holds "3", and index 10,000
    // holds "10002", the last of the 10,003 made.
    EXPECT_EQ(entries[LogFile::kMaxWaitingRecords].Description, std::to_string(made - 1));
    EXPECT_EQ(entries.back().Description, "last");
    EXPECT_EQ(log.PendingRecords(), "");
    // The count starts again once it has been written, so the same loss is not reported twice.
    EXPECT_EQ(log.DroppedRecords(), 0u);
}

TEST(LogFile, LeftoverTemporariesAreRemovedAndNeverRead)
{
    LogFixture fixture;
    const std::string& path = fixture.path;
    WriteFileBytes(path, "[1/2/2024]a>b\r\n");
    // What a crash between writing and renaming left behind (earlier versions
    // rewrote the log through a temporary file).
    WriteFileBytes(path + ".~zsr123-4.tmp", "[1/2/2024]half>writ");
    // This one carries another log's name, so it is not for this log to remove.
    WriteFileBytes(fixture.dir.File("Download.log.~zsr123-5.tmp"), "[1/2/2024]other>log");
    // This one starts with the log's name but has no numbers after the mark, so it does not match
    // the pattern and must stay.
    WriteFileBytes(fixture.dir.File("Upload.log.~zsrnot-ours.tmp"), "kept");
    LogFile& log = fixture.Open();
    // The cleanup happens on opening, before any entry is written.
    EXPECT_EQ(NamesIn(fixture.dir),
        (std::vector<std::string> {"Download.log.~zsr123-5.tmp", "Upload.log", "Upload.log.~zsrnot-ours.tmp"}));
    log.AddEntry("c", "d");
    const std::vector<LogEntry> entries = ReadLogFile(path);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Title, "a");
}

// An entry may come before the file has a name. Taking the name of a missing file neither fails
// nor clears what waits, and with AutoSave off it writes nothing either.
TEST(LogFile, SetFileNameOnAMissingFileKeepsWhatWaits)
{
    LogFixture fixture;
    LogFile& log = fixture.log;
    log.AddEntry("a", "b");
    const std::string waiting = log.PendingRecords();
    log.SetFileName(fixture.path);
    EXPECT_EQ(log.PendingRecords(), waiting);
    EXPECT_EQ(log.FileName(), fixture.path);
}

// The temporary folder lives until the whole expression is done, so only the file is missing
// during the read, and that counts as an empty log, not an error.
TEST(ReadLogFile, AMissingFileHasNoEntries) { EXPECT_TRUE(ReadLogFile(TempDir().File("none.log")).empty()); }

}  // namespace
}  // namespace zsr
