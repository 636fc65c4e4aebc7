// A bounded log on real files: which files stand, and what each holds, after
// one record, for the size the log had, the record's size, the bound and the
// number of old files kept; and the bounds the settings give.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "common/logs/LogRecord.h"
#include "common/logs/LogTimeText.h"
#include "service/logs/LogFile.h"
#include "service/logs/LogRotation.h"
#include "tests/support/LogFixture.h"

namespace zsr {
namespace {

using test::LogFixture;
using test::ReadFileBytes;
using test::RegularFileNames;
using test::WriteFileBytes;

// What a file of the folder holds, by name: the log, and "1", "2"... for its old files.
using Files = std::map<std::string, std::string>;

struct RotationRow {
    std::string name;
    size_t sizeBefore;  // bytes of the log before the record
    size_t recordSize;  // bytes of the record
    uint64_t cap;       // LogBounds::maxBytes
    int keep;
    std::vector<int> oldFiles;  // numbered files there before, each holding "old <n>"
    // After the record, "log" standing for the log's bytes before and "record"
    // for the record's: the files, by name.
    std::map<std::string, std::vector<std::string>> after;
};

std::string Old(int number) { return "old " + std::to_string(number) + "\r\n"; }

class LogRotationTable : public testing::TestWithParam<RotationRow> {};

TEST_P(LogRotationTable, TheFilesAfterOneRecord)
{
    const RotationRow& row = GetParam();
    LogFixture fixture;
    fixture.clock.Set({2024, 3, 5, 14, 7, 9, 0});
    // A record of exactly recordSize bytes: its description fills it out.
    std::string record;
    AppendRecord(record, {LogTimeText(fixture.clock.Now()), "Succes", ""});
    ASSERT_GE(row.recordSize, record.size());
    const std::string description(row.recordSize - record.size(), 'r');
    record.clear();
    AppendRecord(record, {LogTimeText(fixture.clock.Now()), "Succes", description});
    ASSERT_EQ(record.size(), row.recordSize);

    const std::string before = row.sizeBefore == 0 ? "" : std::string(row.sizeBefore - 2, 'b') + "\r\n";
    if (row.sizeBefore > 0)
        WriteFileBytes(fixture.path, before);
    for (const int number : row.oldFiles)
        WriteFileBytes(fixture.path + "." + std::to_string(number), Old(number));

    LogFile& log = fixture.Open();
    log.SetBounds({row.cap, row.keep});
    log.AddEntry("Succes", description);
    EXPECT_EQ(log.PendingRecords(), "");

    std::map<std::string, std::string> expected;
    for (const auto& [name, parts] : row.after) {
        std::string bytes;
        for (const std::string& part : parts)
            bytes += part == "log" ? before : part == "record" ? record : part;
        expected[name == "log" ? "Upload.log" : "Upload.log." + name] = bytes;
    }
    std::map<std::string, std::string> found;
    for (const std::string& name : RegularFileNames(fixture.dir.Folder()))
        found[name] = ReadFileBytes(fixture.dir.File(name));
    EXPECT_EQ(found, expected);
}

INSTANTIATE_TEST_SUITE_P(SizeRecordCapKeep, LogRotationTable,
    testing::Values(
        RotationRow {"NoBound", 5000, 100, 0, 5, {}, {{"log", {"log", "record"}}}},
        RotationRow {"UnderTheBound", 800, 100, 1000, 5, {}, {{"log", {"log", "record"}}}},
        RotationRow {"ReachingTheBoundExactly", 900, 100, 1000, 5, {}, {{"log", {"log", "record"}}}},
        RotationRow {"OneBytePastTheBound", 901, 100, 1000, 5, {}, {{"1", {"log"}}, {"log", {"record"}}}},
        RotationRow {"NoLogYetTakesARecordLargerThanTheBound", 0, 2000, 1000, 5, {}, {{"log", {"record"}}}},
        RotationRow {"ARecordLargerThanTheBoundStartsAFileOfItsOwn", 10, 2000, 1000, 5, {},
            {{"1", {"log"}}, {"log", {"record"}}}},
        RotationRow {"ALogAlreadyPastTheBound", 3000, 100, 1000, 5, {}, {{"1", {"log"}}, {"log", {"record"}}}},
        RotationRow {"OldFilesMoveOneNumberUp", 950, 100, 1000, 5, {1, 2},
            {{"1", {"log"}}, {"2", {Old(1)}}, {"3", {Old(2)}}, {"log", {"record"}}}},
        RotationRow {"TheOldestBeyondKeepGoes", 950, 100, 1000, 3, {1, 2, 3},
            {{"1", {"log"}}, {"2", {Old(1)}}, {"3", {Old(2)}}, {"log", {"record"}}}},
        RotationRow {"OnlyUpToTheFirstFreeNumber", 950, 100, 1000, 5, {1, 3},
            {{"1", {"log"}}, {"2", {Old(1)}}, {"3", {Old(3)}}, {"log", {"record"}}}},
        RotationRow {"AFreeFirstNumberMovesNothing", 950, 100, 1000, 5, {2, 3},
            {{"1", {"log"}}, {"2", {Old(2)}}, {"3", {Old(3)}}, {"log", {"record"}}}},
        RotationRow {"ALowerKeepRemovesTheHigherNumbers", 950, 100, 1000, 2, {1, 2, 3, 4},
            {{"1", {"log"}}, {"2", {Old(1)}}, {"log", {"record"}}}},
        RotationRow {"KeepOneHasOnlyTheLastLog", 950, 100, 1000, 1, {1}, {{"1", {"log"}}, {"log", {"record"}}}},
        RotationRow {"KeepZeroKeepsNoOldLog", 950, 100, 1000, 0, {1}, {{"log", {"record"}}}}),
    [](const testing::TestParamInfo<RotationRow>& info) { return info.param.name; });

// Several records past the bound, a new file each time the bound is passed;
// every record stands once, in order, in one of the files.
TEST(LogRotation, EveryRecordLandsInExactlyOneFile)
{
    LogFixture fixture;
    LogFile& log = fixture.Open();
    log.SetBounds({300, 10});
    std::string all;
    for (int i = 0; i < 20; ++i) {
        fixture.clock.AdvanceMilliseconds(1000);
        const std::string description = "file" + std::to_string(i) + ".txt " + std::string(40, 'x');
        AppendRecord(all, {LogTimeText(fixture.clock.Now()), "Succes", description});
        log.AddEntry("Succes", description);
    }
    std::string joined;
    size_t files = 0;
    for (int number = 10; number >= 1; --number) {
        const std::string old = fixture.path + "." + std::to_string(number);
        if (std::filesystem::exists(old)) {
            const std::string bytes = ReadFileBytes(old);
            EXPECT_LE(bytes.size(), 300u) << old;
            joined += bytes;
            ++files;
        }
    }
    joined += ReadFileBytes(fixture.path);
    EXPECT_EQ(joined, all);
    EXPECT_GE(files, 3u);
}

struct BoundsRow {
    int32_t maxSizeMB;
    int32_t keep;
    uint64_t maxBytes;
    int keptFiles;
};

TEST(LogRotation, BoundsFromTheSettings)
{
    const BoundsRow rows[] = {
        {0, 5, 0, 5},
        {-3, 5, 0, 5},
        {1, 5, 1024 * 1024, 5},
        {10, 0, 10ull * 1024 * 1024, 0},
        {10, -2, 10ull * 1024 * 1024, 0},
        {2147483647, 100, 2147483647ull * 1024 * 1024, 100},
    };
    for (const BoundsRow& row : rows) {
        const LogBounds bounds = LogBoundsOf(row.maxSizeMB, row.keep);
        EXPECT_EQ(bounds.maxBytes, row.maxBytes) << row.maxSizeMB;
        EXPECT_EQ(bounds.keep, row.keptFiles) << row.keep;
    }
}

}  // namespace
}  // namespace zsr
