// The log on this system's files, one suite for both systems over the table
// of LogFileSystem.h: the system's texts in the messages, entries appended to
// the log itself, another program or the file's rights in the way of a write,
// a read or the rename of a full log, and the time text under regional
// settings.
#include "tests/unit/service/logs/LogFileSystem.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/paths.h"
#include "service/logs/LogFile.h"
#include "common/logs/LogFileReader.h"
#include "common/logs/LogTimeText.h"
#include "tests/support/LogFixture.h"
#include "tests/support/ThrownMessage.h"

namespace zsr::test {
namespace {

const LogFileSystem& ThisSystem()
{
    static const LogFileSystem table = ThisSystemsTable();
    return table;
}

// A row of obstacles, met by a log of its own.
class ObstacleRow : public testing::TestWithParam<ObstacleCase> {
protected:
    // False when the row ran elsewhere, as an ordinary user.
    bool GoesOnHere() const { return !GetParam().asOrdinaryUser || GoesOnAsAnOrdinaryUser(); }

    LogFixture fixture;
};

std::string RowName(const testing::TestParamInfo<ObstacleCase>& info) { return info.param.name; }

TEST(LogFileOnThisSystem, AMissingFolderGivesTheSystemsText)
{
    LogFixture fixture(std::string("missing") + platform::kPathSeparator + "Upload.log");
    LogFile& log = fixture.Open();
    EXPECT_EQ(ThrownMessage([&] { log.AddEntry("a", "b"); }), CannotCreate(fixture.path, ThisSystem().missingFolderText));
}

TEST(LogFileOnThisSystem, EntriesAreAppendedToTheLogItself)
{
    // A whole rewrite would put a new file in the log's place; an append keeps it.
    LogFixture fixture;
    WriteFileBytes(fixture.path, "[1/2/2024]a>b\r\n");
    LogFile& log = fixture.Open();
    const uint64_t first = ThisSystem().fileIdentity(fixture.path);
    for (int i = 0; i < 3; ++i) {
        log.AddEntry("Succes", "f" + std::to_string(i));
        EXPECT_EQ(ThisSystem().fileIdentity(fixture.path), first);
    }
    EXPECT_EQ(ReadLogFile(fixture.path).size(), 4u);
}

class LogFileWriteObstacle : public ObstacleRow {};

// Twice in the way: each write fails with the row's message and leaves the
// file as it was, or goes through; what waited reaches the file with the next
// write, after another program's line that was left without its end.
TEST_P(LogFileWriteObstacle, AFailedWriteLeavesTheFileAndTheEntryWaits)
{
    if (!GoesOnHere())
        return;
    const ObstacleCase& row = GetParam();
    const std::string& path = fixture.path;
    LogFile& log = fixture.Open();
    log.AddEntry("a", "first");
    WriteFileBytes(path, ReadFileBytes(path) + "x");
    for (const char* description : {"second", "third"}) {
        SCOPED_TRACE(description);
        const std::string before = ReadFileBytes(path);
        const std::string message = row.message(path);
        {
            const std::unique_ptr<Undo> obstacle = row.put(path);
            EXPECT_EQ(ThrownMessage([&] { log.AddEntry("a", description); }), message);
        }
        if (!message.empty()) {
            EXPECT_EQ(ReadFileBytes(path), before);
        }
    }
    log.AddEntry("a", "fourth");
    EXPECT_EQ(log.PendingRecords(), "");
    const std::vector<LogEntry> entries = ReadLogFile(path);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].Description, "first\r\nx");
    EXPECT_EQ(entries[1].Description, "second");
    EXPECT_EQ(entries[2].Description, "third");
    EXPECT_EQ(entries[3].Description, "fourth");
}

INSTANTIATE_TEST_SUITE_P(ThisSystem, LogFileWriteObstacle, testing::ValuesIn(ThisSystem().writeObstacles), RowName);

class LogFileReadObstacle : public ObstacleRow {};

// Given the name of a file it cannot read, the log fails with the row's
// message, keeps the name and keeps what waits.
TEST_P(LogFileReadObstacle, TakingTheNameFailsAndWhatWaitsStays)
{
    if (!GoesOnHere())
        return;
    const ObstacleCase& row = GetParam();
    const std::string& path = fixture.path;
    WriteFileBytes(path, "[1/2/2024]a>b\r\n");
    const std::unique_ptr<Undo> obstacle = row.put(path);
    fixture.log.AddEntry("kept", "");
    EXPECT_EQ(ThrownMessage([&] { fixture.log.SetFileName(path); }), row.message(path));
    EXPECT_EQ(fixture.log.FileName(), path);
    EXPECT_NE(fixture.log.PendingRecords().find("]kept>"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(ThisSystem, LogFileReadObstacle, testing::ValuesIn(ThisSystem().readObstacles), RowName);

class LogFileRenameObstacle : public ObstacleRow {};

// A full log that cannot be renamed away takes its records all the same;
// once nothing is in the way, the next record renames it away and starts a
// new file. Every record stands once, in order, and the old file too, however
// far the attempts in the way got.
TEST_P(LogFileRenameObstacle, TheRenameIsTriedAgainAtTheNextRecordAndNoRecordIsLost)
{
    if (!GoesOnHere())
        return;
    const std::string& path = fixture.path;
    WriteFileBytes(path + ".1", "[1/1/2024]Old>one\r\n");
    LogFile& log = fixture.Open();
    log.SetBounds({200, 5});
    log.AddEntry("Succes", std::string(180, 'a'));
    {
        const std::unique_ptr<Undo> obstacle = GetParam().put(path);
        for (const char* description : {"second", "third"}) {
            EXPECT_EQ(ThrownMessage([&] { log.AddEntry("Succes", description); }), "") << description;
            EXPECT_EQ(log.PendingRecords(), "");
        }
    }
    EXPECT_EQ(ReadLogFile(path).size(), 3u) << "not renamed away while held";
    log.AddEntry("Succes", "fourth");

    const std::vector<LogEntry> old = ReadLogFile(path + ".1");
    ASSERT_EQ(old.size(), 3u);
    EXPECT_EQ(old[0].Description, std::string(180, 'a'));
    EXPECT_EQ(old[1].Description, "second");
    EXPECT_EQ(old[2].Description, "third");
    const std::vector<LogEntry> current = ReadLogFile(path);
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(current[0].Description, "fourth");
    EXPECT_EQ(ReadFileBytes(path + ".2"), "[1/1/2024]Old>one\r\n");
    EXPECT_FALSE(platform::FileExists(path + ".3"));
}

INSTANTIATE_TEST_SUITE_P(ThisSystem, LogFileRenameObstacle, testing::ValuesIn(ThisSystem().renameObstacles), RowName);

class LogTimeTextSettings : public testing::TestWithParam<TimeTextCase> {};

// Each time's text, and the record a log writes at that time.
TEST_P(LogTimeTextSettings, RecordsCarryTheTimeInTheSettingsFormat)
{
    const TimeTextCase& row = GetParam();
    const std::unique_ptr<Undo> settings = row.enter();
    if (!settings)
        GTEST_SKIP() << "this machine does not have the " << row.name;
    LogFixture fixture;
    LogFile& log = fixture.Open();
    std::string written;
    for (const TimeTextRow& time : row.rows) {
        SCOPED_TRACE(time.text);
        EXPECT_EQ(LogTimeText(time.time), time.text);
        fixture.clock.Set(time.time);
        log.AddEntry("Succes", "report.txt");
        written += "[" + time.text + "]Succes>report.txt\r\n";
        EXPECT_EQ(ReadFileBytes(fixture.path), written);
    }
}

INSTANTIATE_TEST_SUITE_P(ThisSystem, LogTimeTextSettings, testing::ValuesIn(ThisSystem().timeTexts),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zsr::test
