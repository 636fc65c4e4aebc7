// Archived files past keeping: which names carry a real date, which files of
// a real UsedFiles go for a day and a number of days, and the upload tick's
// look at the archive under a set clock: at most once an hour, one event-log
// entry 1013 per look that removed files, no log record.
#include "service/upload/ArchiveRetention.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/event_loop.h"
#include "platform/paths.h"
#include "service/host/ZSRService.h"
#include "tests/support/TempDir.h"

namespace zsr {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using test::ReadFileBytes;
using test::RegularFileNames;
using test::TempDir;
using test::WriteFileBytes;

TEST(ArchiveRetention, OnlyNamesThatBeginWithARealDateHaveOne)
{
    // A row without a date expects nullopt. The valid rows include a name of exactly eight digits,
    // so nothing has to follow the date.
    const struct {
        const char* name;
        std::optional<year_month_day> date;
    } rows[] = {
        {"20240131report.txt", year(2024) / January / 31},
        {"20240131", year(2024) / January / 31},
        {"20240229leap.txt", year(2024) / February / 29},
        {"20000229leap.txt", year(2000) / February / 29},
        {"00010101first.txt", year(1) / January / 1},
        {"20230229.txt", std::nullopt},    // not a leap year
        {"19000229.txt", std::nullopt},    // nor is 1900
        {"20240230.txt", std::nullopt},
        {"20240431.txt", std::nullopt},
        {"20241301.txt", std::nullopt},
        {"20240001.txt", std::nullopt},
        {"20240100.txt", std::nullopt},
        {"00000101.txt", std::nullopt},    // no year 0
        {"2024013", std::nullopt},         // seven digits
        {"2024o131.txt", std::nullopt},
        {"2024-01-31.txt", std::nullopt},
        {" 20240131.txt", std::nullopt},
        {"report.txt", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ArchiveDate(row.name), row.date) << row.name;
}

// One archive and what a look at it should remove. `gone` must name entries of `files`: its size
// is the expected return value, and the files left over are worked out from it.
struct RetentionRow {
    std::string name;
    std::vector<std::string> files;
    LocalDateTime today;
    int days;
    std::vector<std::string> gone;
};

class ArchiveRetentionTable : public testing::TestWithParam<RetentionRow> {};

// A real UsedFiles held as the tick holds it; a folder with a dated name stays.
TEST_P(ArchiveRetentionTable, WhatGoes)
{
    const RetentionRow& row = GetParam();
    TempDir upload;
    // Dated long before the limit of any row that removes files, so it would go too if folders
    // were treated like files.
    fs::create_directories(upload.Path() / "UsedFiles" / "20000101folder");
    for (const std::string& name : row.files)
        WriteFileBytes(upload.Folder() + "UsedFiles" + platform::kPathSeparator + name, name);
    // The handles are declared after the TempDir and are therefore destroyed before it, so the
    // folder is no longer held when the TempDir cleans up.
    const std::unique_ptr<platform::HeldFolder> folder = platform::HeldFolder::Open(upload.Folder());
    ASSERT_TRUE(folder);
    const platform::HeldSubFolder archive(*folder, "UsedFiles");

    EXPECT_EQ(RemoveOldArchives(archive, row.today, row.days), row.gone.size());

    std::vector<std::string> kept;
    for (const std::string& name : row.files) {
        if (std::find(row.gone.begin(), row.gone.end(), name) == row.gone.end())
            kept.push_back(name);
    }
    // The rows list files in any order, while the folder's names are compared as a sorted list.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(RegularFileNames(upload.Folder() + "UsedFiles"), kept);
    EXPECT_TRUE(fs::is_directory(upload.Path() / "UsedFiles" / "20000101folder"));
}

// Days on both sides of 2024-03-10, the day most rows use as today: the day before, the day itself
// and the day after are there to catch a limit that is off by one.
const std::vector<std::string> kMarch = {"20240301a.txt", "20240302b.txt", "20240303c.txt", "20240309d.txt",
    "20240310e.txt", "20240311f.txt"};

// Only the date of `today` counts, not its time: at 23:59:59.999 on 03-10 with 1 day, 03-09 still
// stays. Across the leap day, 2024-03-02 less 2 days is 02-29, so 20240229z.txt stays and
// 20240228y.txt goes; without the leap day the limit would fall on 02-28 and both would stay.
INSTANTIATE_TEST_SUITE_P(NamesTodayDays, ArchiveRetentionTable,
    testing::Values(
        // 2024-03-10 and 7 days: 03-03 is 7 days old and stays, 03-02 is 8 and goes.
        RetentionRow {"OlderThanTheDaysGo", kMarch, {2024, 3, 10, 9, 0, 0, 0}, 7, {"20240301a.txt", "20240302b.txt"}},
        RetentionRow {"OneDayKeepsYesterday", kMarch, {2024, 3, 10, 23, 59, 59, 999}, 1,
            {"20240301a.txt", "20240302b.txt", "20240303c.txt"}},
        RetentionRow {"DatesToComeStay", kMarch, {2024, 3, 1, 0, 0, 0, 0}, 1, {}},
        RetentionRow {"ManyDaysKeepEverything", kMarch, {2024, 3, 10, 12, 0, 0, 0}, 3650, {}},
        RetentionRow {"ZeroKeepsForEver", kMarch, {2030, 1, 1, 12, 0, 0, 0}, 0, {}},
        RetentionRow {"AcrossTheYearAndALeapDay", {"20231231x.txt", "20240228y.txt", "20240229z.txt", "20240301w.txt"},
            {2024, 3, 2, 8, 0, 0, 0}, 2, {"20231231x.txt", "20240228y.txt"}},
        RetentionRow {"NamesWithoutARealDateStay",
            {"report.txt", "2019013.txt", "20190230x.txt", "20191301x.txt", "00000101x.txt", "20190101old.txt",
                "20190101old(2).txt"},
            {2024, 3, 10, 12, 0, 0, 0}, 30, {"20190101old.txt", "20190101old(2).txt"}},
        RetentionRow {"NothingThere", {}, {2024, 3, 10, 12, 0, 0, 0}, 30, {}}),
    [](const testing::TestParamInfo<RetentionRow>& info) { return info.param.name; });

// Posted read-only, archived read-only: it goes all the same.
TEST(ArchiveRetention, AReadOnlyArchivedFileGoesToo)
{
    TempDir upload;
    const std::string file = upload.Folder() + "UsedFiles" + platform::kPathSeparator + "20200101locked.txt";
    fs::create_directories(upload.Path() / "UsedFiles");
    WriteFileBytes(file, "locked");
    // On Windows a file with the read-only attribute cannot be deleted until the attribute is
    // cleared. On POSIX the folder's permissions decide, so there the removal works without that
    // step.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::unique_ptr<platform::HeldFolder> folder = platform::HeldFolder::Open(upload.Folder());
    ASSERT_TRUE(folder);
    const platform::HeldSubFolder archive(*folder, "UsedFiles");
    EXPECT_EQ(RemoveOldArchives(archive, {2024, 1, 1, 0, 0, 0, 0}, 30), 1u);
    EXPECT_FALSE(fs::exists(file));
}

// The hour is counted from the last look and its end is included: after a look at 12:00,
// 12:59:59.999 is too early and 13:00:00.000 is due. A time before the last look is due as well;
// otherwise a clock set back would put off the next look until it had caught up.
TEST(ArchiveRetention, ALookIsDueOnceAnHourOrWhenTheClockWentBack)
{
    const LocalDateTime look {2024, 3, 10, 12, 0, 0, 0};
    EXPECT_TRUE(ArchiveLookDue(std::nullopt, look));
    EXPECT_FALSE(ArchiveLookDue(look, look));
    EXPECT_FALSE(ArchiveLookDue(look, {2024, 3, 10, 12, 59, 59, 999}));
    EXPECT_TRUE(ArchiveLookDue(look, {2024, 3, 10, 13, 0, 0, 0}));
    EXPECT_TRUE(ArchiveLookDue(look, {2024, 3, 11, 0, 0, 0, 0}));
    EXPECT_TRUE(ArchiveLookDue(look, {2024, 3, 10, 11, 59, 0, 0})) << "a clock set back looks at once";
}

// The upload tick with no file to post: only the look at the archive.
class ArchiveLook : public testing::Test {
protected:
    // The archive folder is made here because the service does not make it, and the service is
    // started with 30 days. A test that needs another number calls WriteOptions again before its
    // first tick.
    ArchiveLook() : clock({2024, 3, 10, 12, 0, 0, 0})
    {
        fs::create_directories(upload.Path() / "UsedFiles");
        WriteOptions("30");
    }

    // Writes the options and then replaces the service with a new one started on them, so a
    // changed number of days takes effect. The new service has no earlier look behind it, so its
    // first tick looks at the archive. `entries` is not cleared and goes on collecting.
    void WriteOptions(const std::string& days)
    {
        // Nothing is posted: no file matches, and the address leads nowhere.
        WriteFileBytes(program.File("Options.ini"),
            "[Upload]\r\nRoot=" + upload.Folder() + "\r\nPhp=http://127.0.0.1:9/upload.php\r\nKeepArchivedDays=" + days
                + "\r\n[Download]\r\ndisable=1\r\n");
        service = std::make_unique<TZSRService>(loop, program.Folder(), clock);
        // Set before the start, so an entry written while starting would be counted too and would
        // upset the tests that expect an exact number.
        service->SetEventReport([this](const platform::EventEntry& entry) { entries.push_back(entry); });
        service->ServiceStart();
    }

    // Each file holds its own name as content; the look goes by the name's date, not by the file's
    // time, which is that of the test run.
    void Archive(const std::string& name) const { WriteFileBytes(archive + name, name); }
    std::vector<std::string> Archived() const { return RegularFileNames(archive); }

    TempDir program;
    TempDir upload;
    // Built from `upload`, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    const std::string archive = upload.Folder() + "UsedFiles" + platform::kPathSeparator;
    platform::EventLoop loop;
    ManualClock clock;
    // Declared after the loop and the clock it is built with, so it is destroyed before them.
    std::unique_ptr<TZSRService> service;
    std::vector<platform::EventEntry> entries;
};

TEST_F(ArchiveLook, RemovesWhatIsPastKeepingAtMostOnceAnHourWithOneEntryPerLookThatRemoved)
{
    // With 30 days on 2024-03-10 the limit is 2024-02-09: ten days back is 02-29, twenty more is
    // 02-09. That file is exactly 30 days old and stays, while the January file and 20240201b.txt
    // go.
    for (const char* name : {"20240101a.txt", "20240201b.txt", "20240209c.txt", "20240301d.txt"})
        Archive(name);
    // The tick is called directly instead of waiting for the timer, so the set clock alone decides
    // what is due.
    service->TimerUploadTimer();
    EXPECT_EQ(Archived(), (std::vector<std::string> {"20240209c.txt", "20240301d.txt"}));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Number, platform::EventNumber::ArchiveRetention);
    EXPECT_EQ(entries[0].Direction, "upload");
    EXPECT_EQ(entries[0].Text, "Removed 2 archived files older than 30 days from \"" + archive + "\"");

    // Within the hour nothing is looked at, every second's tick alike.
    Archive("20240102e.txt");
    // Steps of 599 seconds give seven ticks, from 12:00:01 to 12:59:55, at changing minutes and
    // seconds. The expired file archived above must outlast them all.
    for (int second = 1; second < 3600; second += 599) {
        clock.Set({2024, 3, 10, 12, second / 60, second % 60, 0});
        service->TimerUploadTimer();
    }
    clock.Set({2024, 3, 10, 12, 59, 59, 999});
    service->TimerUploadTimer();
    EXPECT_EQ(Archived(), (std::vector<std::string> {"20240102e.txt", "20240209c.txt", "20240301d.txt"}));
    EXPECT_EQ(entries.size(), 1u);

    // Exactly one hour after the first look. The ticks in between must not have moved the time of
    // the last look, or this one would not be due yet.
    clock.Set({2024, 3, 10, 13, 0, 0, 0});
    service->TimerUploadTimer();
    EXPECT_EQ(Archived(), (std::vector<std::string> {"20240209c.txt", "20240301d.txt"}));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].Text, "Removed 1 archived file older than 30 days from \"" + archive + "\"");

    // A look that finds nothing writes nothing; the next day 20240209 is 31 days old.
    clock.Set({2024, 3, 10, 14, 0, 0, 0});
    service->TimerUploadTimer();
    EXPECT_EQ(entries.size(), 2u);
    // Ten hours after the look at 14:00, so a look is due; the limit has moved on to 2024-02-10.
    clock.Set({2024, 3, 11, 0, 0, 0, 0});
    service->TimerUploadTimer();
    EXPECT_EQ(Archived(), (std::vector<std::string> {"20240301d.txt"}));
    EXPECT_EQ(entries.size(), 3u);

    // The removals are reported through the event entries alone; not even an empty log file may
    // appear in the program's folder.
    for (const char* log : {"Upload.log", "Download.log", "Error.log"})
        EXPECT_FALSE(fs::exists(program.File(log))) << "no log record: " << log;
}

TEST_F(ArchiveLook, ZeroDaysKeepsEverything)
{
    WriteOptions("0");
    Archive("19990101old.txt");
    service->TimerUploadTimer();
    // Far more than an hour later, so the second tick is not held back by the hourly limit, and
    // the file would be decades past any limit.
    clock.Set({2030, 1, 1, 0, 0, 0, 0});
    service->TimerUploadTimer();
    EXPECT_EQ(Archived(), std::vector<std::string> {"19990101old.txt"});
    EXPECT_TRUE(entries.empty());
}

TEST_F(ArchiveLook, AMissingArchiveIsNotMade)
{
    // fs::remove takes away a folder only when it is empty, which holds here because nothing has
    // been archived yet.
    fs::remove(upload.Path() / "UsedFiles");
    service->TimerUploadTimer();
    EXPECT_FALSE(fs::exists(upload.Path() / "UsedFiles"));
    EXPECT_TRUE(entries.empty());
}

TEST_F(ArchiveLook, OneDayIsSpelledInTheSingular)
{
    // With 1 day on 2024-03-10 the limit is 03-09, so the file of 03-08 goes and that of 03-09
    // stays. The words "file" and "day" follow their own numbers: one file with 30 days reads "1
    // archived file older than 30 days".
    WriteOptions("1");
    Archive("20240308a.txt");
    Archive("20240309b.txt");
    service->TimerUploadTimer();
    EXPECT_EQ(Archived(), std::vector<std::string> {"20240309b.txt"});
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Text, "Removed 1 archived file older than 1 day from \"" + archive + "\"");
}

}  // namespace
}  // namespace zsr
