// The log window's rows come from the log file through the log reader; Save
// writes the export lines.
#include "tray/logwindow/LogWindowModel.h"

#include <gtest/gtest.h>

#include "base/Error.h"
#include "common/logs/LogFileReader.h"
#include "common/logs/LogRecord.h"
#include "tests/support/TempDir.h"

namespace zsr {

// Stands in zsr, beside LogEntry, and not in the unnamed namespace below: the comparison of two
// vectors inside the standard library finds it through the namespace of its arguments.
bool operator==(const LogEntry& a, const LogEntry& b)
{
    return a.Time == b.Time && a.Title == b.Title && a.Description == b.Description;
}

}  // namespace zsr

namespace zsr::tray {
namespace {

std::vector<LogEntry> RowsOf(const LogWindowModel& model)
{
    // Fetches the rows one at a time by index, the way a caller on demand does, so both the row
    // count and each single read are put to the test.
    std::vector<LogEntry> rows;
    for (size_t i = 0; i < model.RowCount(); ++i)
        rows.push_back(model.Row(i));
    return rows;
}

TEST(LogWindowModel, RowsEqualWhatTheLogReaderReads)
{
    // No expected rows are written down: ParseLogText reads the same bytes and is the measure. The
    // model finds its records by its own index, and the two must agree on breaks, dropped lines
    // and where the text ends.
    const struct {
        const char* rule;
        // The row with the NUL gives its length because a string made from the bare literal would
        // stop at the NUL, after 44 characters, and the third record would never reach the model.
        std::string bytes;
    } rows[] = {
        {"empty file", ""},
        {"written records", RecordsText({{"3/14/2011 10:22:05 AM", "Succes", "report.txt"}, {"3/14/2011", "a>b", "c > d"}})},
        {"multi-line description, all breaks", "[1/2/2024 1:00:00]PHP Output>one\r\ntwo\nthree\r\r\n[1/2/2024 1:00:01]T>d\r\n"},
        {"lines before the first record dropped", "junk\nmore\nx[1/2/2024 1:00:00]T>d\n"},
        {"last line without a break", "[1/2/2024 1:00:00]T>d\r\n[1/2/2024 1:00:01]U>e"},
        {"a NUL ends the text", std::string("[1/2/2024 1:00:00]T>d\r\n[1/2/2024 1:00:01]U>e\0[1/2/2024 1:00:02]V>f\r\n", 69)},
        {"no record at all", "nothing\r\nhere [ only\r\n"},
        {"empty lines inside a description", "[1/2/2024 1:00:00]T>a\r\n\r\n\r\nb\r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rule);
        const LogWindowModel model(row.bytes);
        EXPECT_EQ(RowsOf(model), ParseLogText(row.bytes));
    }
}

TEST(LogWindowModel, ExportLinesAndSaveBytes)
{
    test::TempDir folder;
    test::WriteFileBytes(folder.File("Upload.log"),
        RecordsText({{"1/2/2024 1:00:00 AM", "Succes", "a.txt"}, {"1/2/2024", "x>y", "line\r\nnext"}}));
    LogWindowModel model = LogWindowModel::FromFile(folder.File("Upload.log"));
    ASSERT_EQ(model.RowCount(), 2u);
    EXPECT_EQ(model.ExportLineAt(0), "[1/2/2024 1:00:00 AM] Succes > a.txt");
    // Just the first two parts are set off by the brackets and " > "; a ">" in the title or a
    // break in the description is written as it is. One record can therefore take up two lines of
    // the saved file.
    EXPECT_EQ(model.ExportLineAt(1), "[1/2/2024] x>y > line\r\nnext");

    model.Save(folder.File("out.csv"));
    EXPECT_EQ(test::ReadFileBytes(folder.File("out.csv")),
        "[1/2/2024 1:00:00 AM] Succes > a.txt\r\n[1/2/2024] x>y > line\r\nnext\r\n");

    test::WriteFileBytes(folder.File("old.dat"), "something longer that was there before");
    model.Save(folder.File("old.dat"));
    EXPECT_EQ(test::ReadFileBytes(folder.File("old.dat")), model.ExportText()) << "an existing file is replaced";
}

TEST(LogWindowModel, AMissingOrEmptyLogSavesAnEmptyFile)
{
    test::TempDir folder;
    // The order counts: the pass without a file must come first, because the second creates
    // Download.log in the same folder.
    for (const bool exists : {false, true}) {
        if (exists)
            test::WriteFileBytes(folder.File("Download.log"), "");
        const LogWindowModel model = LogWindowModel::FromFile(folder.File("Download.log"));
        EXPECT_EQ(model.RowCount(), 0u);
        model.Save(folder.File("empty.csv"));
        EXPECT_EQ(test::ReadFileBytes(folder.File("empty.csv")), "");
    }
}

TEST(LogWindowModel, AFailingSaveCarriesTheMessage)
{
    test::TempDir folder;
    const LogWindowModel model(RecordsText({{"t", "T", "d"}}));
    // Uses the folder's last character as the separator, which relies on Folder() ending in one.
    // The folder in between is never created, so the file cannot be either.
    const std::string path = folder.Folder() + "no-such-folder" + folder.Folder().back() + "x.csv";
    try {
        model.Save(path);
        FAIL() << "no error";
    } catch (const Error& error) {
        // rfind from position 0 tests for a beginning. The rest of the message is left open and
        // shown when the test fails.
        EXPECT_EQ(std::string(error.what()).rfind("Cannot create file \"" + path + "\". ", 0), 0u) << error.what();
    }
}

TEST(LogWindowModel, AMillionRecordsAreIndexedAndReadOnDemand)
{
    std::string bytes;
    constexpr size_t kRecords = 1'000'000;
    // The number in the name equals the row's index, so an index off by one shows in the
    // description.
    for (size_t i = 0; i < kRecords; ++i)
        AppendRecord(bytes, {"1/2/2024 1:00:00 AM", "Succes", "file" + std::to_string(i) + ".txt"});
    // Moved, not copied, so the text of a million records is not held twice.
    const LogWindowModel model(std::move(bytes));
    ASSERT_EQ(model.RowCount(), kRecords);
    // First, middle and last row are read directly, without going through those in between.
    EXPECT_EQ(model.Row(0).Description, "file0.txt");
    EXPECT_EQ(model.Row(kRecords / 2).Description, "file500000.txt");
    EXPECT_EQ(model.ExportLineAt(kRecords - 1), "[1/2/2024 1:00:00 AM] Succes > file999999.txt");
}

}  // namespace
}  // namespace zsr::tray
