// Printed pages of the export lines: wraps, line feeds, form feeds, tabs and
// page breaks, measured through a fixed-pitch stand-in font.
#include "tray/logwindow/PrintLayout.h"

#include <gtest/gtest.h>

namespace zsr::tray {
namespace {

// Every character 10 wide ("W" 20), lines 12 high, average width 10.
class FixedMetrics final : public TextMetrics {
public:
    // Widths simply add up, so a wrap point can be worked out by hand: "aWWb" on a page 40 wide
    // breaks after "aW" (30), because the second W would reach 50.
    int TextWidth(std::string_view text) const override
    {
        int width = 0;
        for (const char c : text)
            width += c == 'W' ? 20 : 10;
        return width;
    }
    // A page 30 high takes two lines, since a third would end at 36; one 24 high takes exactly
    // two.
    int LineHeight() const override { return 12; }
    int AverageCharWidth() const override { return 10; }
};

// A page as "x,y:text" runs.
std::vector<std::string> Runs(const PrintedPage& page)
{
    // Flat strings let EXPECT_EQ compare whole pages and print both sides legibly on a failure.
    std::vector<std::string> runs;
    for (const PrintedRun& run : page)
        runs.push_back(std::to_string(run.X) + "," + std::to_string(run.Y) + ":" + run.Text);
    return runs;
}

// The outer list of pages holds one entry per page and the inner one its runs, so {{}} means one
// page without runs, not zero pages.
struct LayoutRow {
    const char* rule;
    std::vector<std::string> lines;
    int width;
    int height;
    std::vector<std::vector<std::string>> pages;
};

TEST(PrintLayout, LaysOutLinesOnPages)
{
    // Tab stops lie 80 apart. "ab" ends at 20, so its tab leads to 80; "abcdefgh" ends at 80,
    // already a stop, so its tab leads to 160. On a page 150 wide that stop is past the edge, and
    // the text after the tab starts the next line at 0.
    const LayoutRow rows[] = {
        {"each line at the left edge", {"abc", "de"}, 100, 100, {{"0,0:abc", "0,12:de"}}},
        {"wrap after the last character that fits", {"abcdefghijkl"}, 50, 100, {{"0,0:abcde", "0,12:fghij", "0,24:kl"}}},
        {"a character exactly at the edge still fits", {"abcde"}, 50, 100, {{"0,0:abcde"}}},
        {"wide characters wrap by their own width", {"aWWb"}, 40, 100, {{"0,0:aW", "0,12:Wb"}}},
        {"LF and CR LF start a new line", {"one\ntwo\r\nthree"}, 100, 100, {{"0,0:one", "0,12:two", "0,24:three"}}},
        {"FF starts a new page", {"a\fb", "c"}, 100, 100, {{"0,0:a"}, {"0,0:b", "0,12:c"}}},
        {"tab to the next multiple of 8 average widths", {"ab\tc\td"}, 1000, 100, {{"0,0:ab", "80,0:c", "160,0:d"}}},
        {"a tab at a stop goes to the next one", {"abcdefgh\tx"}, 1000, 100, {{"0,0:abcdefgh", "160,0:x"}}},
        {"a tab past the edge starts a new line", {"abcdefgh\tx"}, 150, 100, {{"0,0:abcdefgh", "0,12:x"}}},
        {"a new page when the next line would not fit", {"1", "2", "3", "4"}, 100, 30, {{"0,0:1", "0,12:2"}, {"0,0:3", "0,12:4"}}},
        {"empty lines take their place", {"a", "", "b"}, 100, 30, {{"0,0:a"}, {"0,0:b"}}},
        {"a wrapped line breaks pages too", {"abcdef"}, 20, 24, {{"0,0:ab", "0,12:cd"}, {"0,0:ef"}}},
        {"a character wider than the page is still printed", {"W"}, 15, 100, {{"0,0:W"}}},
        {"no lines: one empty page", {}, 100, 100, {{}}},
    };
    const FixedMetrics metrics;
    for (const LayoutRow& row : rows) {
        // Names the rule in each failure, as all rows share one assertion.
        SCOPED_TRACE(row.rule);
        const std::vector<PrintedPage> pages = LayOutPages(row.lines, metrics, row.width, row.height);
        std::vector<std::vector<std::string>> seen;
        for (const PrintedPage& page : pages)
            seen.push_back(Runs(page));
        EXPECT_EQ(seen, row.pages);
    }
}

}  // namespace
}  // namespace zsr::tray
