// The log file's bytes: records as written, lines as read back, and what
// comes back after a restart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/logs/ExportLine.h"
#include "common/logs/LogFileReader.h"
#include "common/logs/LogRecord.h"

namespace zsr {
namespace {

// Fixes the log format from both sides. RecordsText writes an entry as [time]title>description
// with a line break, doubling each ">" of the title so that a lone one can mark its end.
// ParseLogText undoes this, and uses the shape of the bracketed text to tell a new record from a
// further line of a description. ExportLine makes a separate form for reading by people, without
// the doubling. A change to the writer or the reader has to keep the round trips in these tests
// intact.
std::vector<LogEntry> Entries(std::initializer_list<LogEntry> entries) { return entries; }

TEST(LogRecord, WrittenExactly)
{
    // In the second row the title "a>b>>c>" becomes "a>>b>>>>c>>", and the separator follows
    // directly, which gives three signs before the "d". Only the title is escaped; brackets in the
    // time and signs in the description are written as they are.
    const struct {
        const char* rule;
        LogEntry entry;
        std::string record;
    } rows[] = {
        {"the example record", {"3/14/2011 10:22:05 AM", "Succes", "report.txt"}, "[3/14/2011 10:22:05 AM]Succes>report.txt\r\n"},
        {"every > of the title doubled", {"t", "a>b>>c>", "d"}, "[t]a>>b>>>>c>>>d\r\n"},
        {"time and description unchanged", {"[x]>", "T", "<b>ok</b> [1] > 2"}, "[[x]>]T><b>ok</b> [1] > 2\r\n"},
        {"line breaks of the description kept", {"t", "PHP Output", "line 1\r\nline 2\nline 3\r"}, "[t]PHP Output>line 1\r\nline 2\nline 3\r\r\n"},
        {"8-bit bytes as held", {"t", "Eroare", "fi\xBA" "ier \xE2\x82\xAC"}, "[t]Eroare>fi\xBA" "ier \xE2\x82\xAC\r\n"},
        {"empty texts", {"", "", ""}, "[]>\r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rule);
        EXPECT_EQ(RecordsText({row.entry}), row.record);
    }
    EXPECT_EQ(RecordsText({}), "");
    // The second argument is the index of the first entry to write, so 1 leaves out the first of
    // the two.
    EXPECT_EQ(RecordsText(Entries({{"1", "a", "b"}, {"2", "c", "d"}}), 1), "[2]c>d\r\n");
}

struct ReadRow {
    const char* rule;
    std::string bytes;
    std::vector<LogEntry> entries;
};

void ExpectEntries(const std::vector<LogEntry>& actual, const std::vector<LogEntry>& expected)
{
    // ASSERT leaves this helper before the loop could index past the shorter list. It does not end
    // the calling test, so the remaining rows still run.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_EQ(actual[i].Time, expected[i].Time);
        EXPECT_EQ(actual[i].Title, expected[i].Title);
        EXPECT_EQ(actual[i].Description, expected[i].Description);
    }
}

TEST(LogReader, LinesAndRecords)
{
    // Before the first record any bracketed text counts as a time, even "t" and even after other
    // text in the line. Later records need a real time text, which is why rows with several
    // records use 1/2/2024. Pairs of ">" are taken from the left: in "a>>>c" the first two are one
    // escaped sign and the third is the separator. The row with NUL passes an explicit length
    // because the string would otherwise end at the NUL itself.
    const ReadRow rows[] = {
        {"empty file", "", {}},
        {"one record", "[3/14/2011 10:22:05 AM]Succes>report.txt\r\n", {{"3/14/2011 10:22:05 AM", "Succes", "report.txt"}}},
        {"CR LF, lone CR, lone LF", "[1/2/2024]a>1\r\n[1/2/2024]b>2\r[1/2/2024]c>3\n[1/2/2024]d>4",
            {{"1/2/2024", "a", "1"}, {"1/2/2024", "b", "2"}, {"1/2/2024", "c", "3"}, {"1/2/2024", "d", "4"}}},
        {"NUL ends the text", std::string("[1/2/2024]a>1\r\n[1/2/2024]b>2\0\r\n[1/2/2024]c>3\r\n", 40),
            {{"1/2/2024", "a", "1"}, {"1/2/2024", "b", "2"}}},
        {"text before the first [ ignored", "junk [t]a>b\r\n", {{"t", "a", "b"}}},
        {"time up to the first ]", "[t]]a>b\r\n", {{"t", "]a", "b"}}},
        {"[ without ] holds no record", "[t a>b\r\n[1/2/2024]x>y\r\n", {{"1/2/2024", "x", "y"}}},
        {"empty line holds no record", "\r\n\r\n[1/2/2024]x>y\r\n", {{"1/2/2024", "x", "y"}}},
        {"line without [ holds no record", "no record\r\n[t]x>y\r\n", {{"t", "x", "y"}}},
        {">> is an escaped > of the title", "[t]a>>b>c>d\r\n", {{"t", "a>b", "c>d"}}},
        {"title ending in >", "[t]a>>>c\r\n", {{"t", "a>", "c"}}},
        {"no separator: the whole rest is the title", "[t]Succes\r\n", {{"t", "Succes", ""}}},
        {"empty title and description", "[t]>\r\n", {{"t", "", ""}}},
    };
    for (const ReadRow& row : rows) {
        SCOPED_TRACE(row.rule);
        ExpectEntries(ParseLogText(row.bytes), row.entries);
    }
}

TEST(LogReader, LaterLinesOfADescriptionStayWithTheirEntry)
{
    // Only the one line break that closes a record is removed, so "x" followed by CR CR LF gives
    // back "x" and a CR. Once a record is open, a line starts a new one only if its very first
    // character is "[" and the bracket holds a time text. A description line that itself begins
    // with a bracketed time would therefore be read as a record of its own.
    const ReadRow rows[] = {
        {"continuation lines with their own breaks", "[1/2/2024 1:02:03 PM]PHP Output>line 1\r\nline 2\nline 3\r\n[1/2/2024]a>b\r\n",
            {{"1/2/2024 1:02:03 PM", "PHP Output", "line 1\r\nline 2\nline 3"}, {"1/2/2024", "a", "b"}}},
        {"empty lines in and at the end of a description", "[1/2/2024]a>x\r\n\r\ny\r\n\r\n",
            {{"1/2/2024", "a", "x\r\n\r\ny\r\n"}}},
        {"a lone CR ending the description", "[1/2/2024]a>x\r\r\n", {{"1/2/2024", "a", "x\r"}}},
        {"a bracketed line that is no time text", "[1/2/2024]a>x\r\n[404] Not Found>here\r\n[error] y\r\n",
            {{"1/2/2024", "a", "x\r\n[404] Not Found>here\r\n[error] y"}}},
        {"text before [ after a record", "[1/2/2024]a>x\r\n  [1/2/2024]b>y\r\n", {{"1/2/2024", "a", "x\r\n  [1/2/2024]b>y"}}},
        {"a time text begins a record", "[1/2/2024]a>x\r\n[03/14/11 10:22:05]b>y\r\n[14-Mar-11]c>z\r\n",
            {{"1/2/2024", "a", "x"}, {"03/14/11 10:22:05", "b", "y"}, {"14-Mar-11", "c", "z"}}},
    };
    for (const ReadRow& row : rows) {
        SCOPED_TRACE(row.rule);
        ExpectEntries(ParseLogText(row.bytes), row.entries);
    }
}

TEST(LogReader, DescriptionThatBeginsWithSeparatorSign)
{
    // The writer always writes a separator after the title. A record whose
    // scan finds no lone ">" holds one next to an escaped pair: it is the
    // first ">", and the description begins with ">".
    const struct {
        const char* rule;
        LogEntry entry;
    } comeBack[] = {
        {"one >", {"t", "A", ">x"}},
        {"three >", {"t", "A", ">>>x"}},
        {"only >", {"t", "A", ">"}},
        {"empty title", {"t", "", ">x"}},
        {"later pairs", {"t", "A", ">x>>y"}},
    };
    // For ">>>x" the record holds "A>>>>x", which is two pairs and no lone sign. The reader then
    // falls back to the first ">" as separator and takes all that follows as the description,
    // without undoing any pairs.
    for (const auto& row : comeBack) {
        SCOPED_TRACE(row.rule);
        ExpectEntries(ParseLogText(RecordsText({row.entry})), {row.entry});
    }
    // Where the same bytes are also a title with ">" and a plain description,
    // the title reading wins: its ">" always comes back.
    const struct {
        const char* rule;
        LogEntry written;
        LogEntry read;
    } ambiguous[] = {
        {"two > at the start of the description", {"t", "A", ">>x"}, {"t", "A>", "x"}},
        {"a lone > later in the description", {"t", "A", ">x>y"}, {"t", "A>x", "y"}},
        {"title with > and description with >", {"t", "A>B", ">x"}, {"t", "A", ">B>>x"}},
    };
    // With ">>x" the bytes are "A>>>x": one pair and then a lone sign, so the normal reading
    // applies and the title becomes "A>". In the last row "A>>B>>x" has no lone sign, so the
    // fallback splits at the first one and the title loses its "B".
    for (const auto& row : ambiguous) {
        SCOPED_TRACE(row.rule);
        ExpectEntries(ParseLogText(RecordsText({row.written})), {row.read});
    }
}

TEST(LogReader, WrittenEntriesComeBackAndRewriteUnchanged)
{
    // Each time after the first must pass LooksLikeTimeText, or its record would be joined to the
    // description before it. The descriptions include ones that end in line breaks, are empty, or
    // begin with ">".
    const std::vector<LogEntry> entries = {
        {"3/14/2011 10:22:05 AM", "Incearca", "report.txt"},
        {"3/14/2011 10:22:06 AM", "PHP Output", "<html>\r\n<body>OK</body>\n</html>\r\n"},
        {"3/14/2011", "Eroare", "Socket Error # 10061\r\nConnection refused."},
        {"03/14/11 10:22:07", "a>b", "c > d"},
        {"14.03.2011 10:22:08", "Succes", ">quoted"},
        {"2011-03-14 10:22:09", "Succes", ""},
        {"2011-03-14 10:22:10", "", "\r\n\r\n"},
    };
    const std::string bytes = RecordsText(entries);
    const std::vector<LogEntry> back = ParseLogText(bytes);
    ExpectEntries(back, entries);
    EXPECT_EQ(RecordsText(back), bytes);
}

TEST(LogReader, TimeTextShapes)
{
    // The shapes differ in order, separators, month names, era letters and day-half words, and one
    // begins with a blank. If one were refused, records written with it would run into the entry
    // before them.
    for (const char* text : {"3/14/2011 10:22:05 AM", "03/14/11 10:22:05", "14.03.2011", "2011-03-14 22:10:09", "1/2/24",
             "14-Mar-11", " 5.03.2024 14:07:09", "H23/3/14", "2024. 03. 14. \xEC\x98\xA4\xED\x9B\x84 2:07:09"}) {
        EXPECT_TRUE(LooksLikeTimeText(text)) << text;
    }
    // Accepting one of these would split a description at a line such as "[404] Not Found". A
    // letter in front does not decide it alone: "H23/3/14" passes and "v1.2.3" does not.
    for (const std::string& text : {std::string(""), std::string("404"), std::string("error"), std::string("1.2"),
             std::string("v1.2.3"), std::string("a\tb 10:20"), std::string(65, '1')}) {
        EXPECT_FALSE(LooksLikeTimeText(text)) << text;
    }
}

TEST(ExportLine, BlanksAroundTheSeparatorNoDoubling)
{
    // No line end is added, and signs in the title stay single, so "a>b > c>d" cannot be split
    // back with certainty. Empty texts keep the blanks around them, hence two blanks after "[]".
    EXPECT_EQ(ExportLine({"3/14/2011 10:22:05 AM", "Succes", "report.txt"}), "[3/14/2011 10:22:05 AM] Succes > report.txt");
    EXPECT_EQ(ExportLine({"t", "a>b", "c>d"}), "[t] a>b > c>d");
    EXPECT_EQ(ExportLine({"", "", ""}), "[]  > ");
    EXPECT_EQ(ExportLine({"t", "x", "1\r\n2"}), "[t] x > 1\r\n2");
}

}  // namespace
}  // namespace zsr
