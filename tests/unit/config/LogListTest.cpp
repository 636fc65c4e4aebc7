// The log lists: where lines end, what creation and Refresh show, a missing
// file, and lines read on demand from a long file.
#include <gtest/gtest.h>

#include "tests/unit/config/RecordingView.h"

namespace zsr::config::test {
namespace {

using zsr::test::WriteFileBytes;

// Checks how a log file becomes the lines of a list. The presenter loads the file at creation and
// again on Refresh and tells the view only a count; the texts are then fetched one at a time with
// LogLine, as a list does for the rows it draws. Upload and Download each have their own lines,
// count and scroll flag. The last test goes below the window and loads a LogLines object directly.
struct SplitCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

class LineEnds : public ::testing::TestWithParam<SplitCase> {};

TEST_P(LineEnds, EachLineIsOneEntryUnchanged)
{
    FormFixture window;
    WriteFileBytes(window.File("Upload.log"), GetParam().bytes);
    ASSERT_TRUE(window.form->FormCreate());
    std::vector<std::string> shown;
    // The count comes from the view and the texts from the presenter, so a difference between the
    // two shows up as missing or empty entries.
    for (size_t i = 0; i < window.view.logCount[LogSide::Upload]; ++i)
        shown.push_back(window.form->LogLine(LogSide::Upload, i));
    EXPECT_EQ(shown, GetParam().lines);
    EXPECT_FALSE(window.view.scrolledToLast[LogSide::Upload]) << "creation shows the first lines";
}

// CR LF is one end, while a lone CR, a lone LF and each half of LF CR are ends of their own.
// "a\r\n\r\n\n\rb\r\n" thus gives "a", three empty lines and "b". An end at the very end of the
// file opens no further line, and a last line without an end still counts.
INSTANTIATE_TEST_SUITE_P(Rows, LineEnds,
    ::testing::Values(SplitCase {"Empty", "", {}},
        SplitCase {"CrLf", "[t]a>b\r\n[t]c>d\r\n", {"[t]a>b", "[t]c>d"}},
        SplitCase {"LoneCrAndLoneLf", "one\rtwo\nthree\r\nfour", {"one", "two", "three", "four"}},
        SplitCase {"EmptyLinesKept", "a\r\n\r\n\n\rb\r\n", {"a", "", "", "", "b"}},
        SplitCase {"LfCrIsTwoEnds", "a\n\rb", {"a", "", "b"}},
        SplitCase {"DescriptionWithLineBreaks", "[t]Succes>first\r\nsecond\r\n", {"[t]Succes>first", "second"}},
        SplitCase {"BlanksAndTabsKept", "  lead\ttab  \r\n", {"  lead\ttab  "}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LogLists, RefreshReplacesTheLinesAndScrollsToTheLast)
{
    FormFixture window;
    WriteFileBytes(window.File("Download.log"), "a\r\n");
    ASSERT_TRUE(window.form->FormCreate());
    ASSERT_EQ(window.view.logCount[LogSide::Download], 1u);
    // The file grows from one line to three behind the window's back; the list takes notice only
    // when Refresh is called.
    WriteFileBytes(window.File("Download.log"), "a\r\nb\r\nc\r\n");
    window.form->btnRefreshDownloadClick();
    EXPECT_EQ(window.view.logCount[LogSide::Download], 3u);
    EXPECT_EQ(window.form->LogLine(LogSide::Download, 2), "c");
    EXPECT_TRUE(window.view.scrolledToLast[LogSide::Download]);
    EXPECT_FALSE(window.view.scrolledToLast[LogSide::Upload]);
}

TEST(LogLists, RefreshOfAMissingFileKeepsTheLinesAndScrolls)
{
    FormFixture window;
    WriteFileBytes(window.File("Upload.log"), "kept\r\n");
    ASSERT_TRUE(window.form->FormCreate());
    // The file vanishes after it was loaded. Refresh then keeps the one line of the last load,
    // shows no box and sets no status text, but still scrolls.
    std::filesystem::remove(window.File("Upload.log"));
    window.form->btnRefreshUploadClick();
    EXPECT_EQ(window.view.logCount[LogSide::Upload], 1u);
    EXPECT_EQ(window.form->LogLineCount(LogSide::Upload), 1u);
    EXPECT_TRUE(window.view.scrolledToLast[LogSide::Upload]);
    EXPECT_TRUE(window.view.boxes.empty());
    EXPECT_EQ(window.view.logStatus[LogSide::Upload], "");
}

TEST(LogLists, NoFileAtCreationLeavesTheListEmpty)
{
    FormFixture window;
    ASSERT_TRUE(window.form->FormCreate());
    EXPECT_EQ(window.form->LogLineCount(LogSide::Upload), 0u);
    EXPECT_EQ(window.form->LogLineCount(LogSide::Download), 0u);
    EXPECT_TRUE(window.view.boxes.empty());
}

TEST(LogLists, LinesAnywhereInALongFileAreReadOnDemand)
{
    FormFixture window;
    std::string bytes;
    // Each third line ends in a lone LF and the others in CR LF, so line starts cannot be worked
    // out from one fixed length of line end.
    for (int i = 0; i < 5000; ++i)
        bytes += "[t]line " + std::to_string(i) + (i % 3 == 0 ? "\n" : "\r\n");
    WriteFileBytes(window.File("Upload.log"), bytes);
    ASSERT_TRUE(window.form->FormCreate());
    ASSERT_EQ(window.form->LogLineCount(LogSide::Upload), 5000u);
    // Jumps back and forth, with the last line first and two neighbours in reverse order, since a
    // list may ask for lines in any order.
    for (size_t index : {4999u, 0u, 2500u, 129u, 128u, 4000u})
        EXPECT_EQ(window.form->LogLine(LogSide::Upload, index), "[t]line " + std::to_string(index));
    // The last valid index is 4999; one past it gives an empty text and no failure.
    EXPECT_EQ(window.form->LogLine(LogSide::Upload, 5000), "");
}

TEST(LogLines, ACrLfAcrossTheIndexBlockIsOneLineEnd)
{
    zsr::test::TempDir dir;
    // Puts the CR at offset 1048575, the last byte of the first 1 MiB, and the LF at offset
    // 1048576, the first byte after it. Were the pair split there, Count would be 3 and Line(1)
    // would be empty.
    std::string bytes((1 << 20) - 1, 'x');
    bytes += "\r\nnext\r\n";
    WriteFileBytes(dir.File("Upload.log"), bytes);
    LogLines lines;
    std::string failure;
    ASSERT_EQ(lines.Load(dir.File("Upload.log"), failure), LogLines::LoadOutcome::Loaded);
    ASSERT_EQ(lines.Count(), 2u);
    EXPECT_EQ(lines.Line(1), "next");
}

}  // namespace
}  // namespace zsr::config::test
