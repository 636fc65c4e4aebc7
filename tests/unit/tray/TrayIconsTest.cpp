// The tray icons from the published state, and the state's text.
#include "tray/TrayIcons.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace zsr::tray {
namespace {

TEST(TrayIcons, ShownWhileRunningAndSwitchedOnWithTheIndicationAsImage)
{
    // A state reads {running, upload, download}, a direction {switched on, indication} and a view
    // {shown, image, tooltip}. Being shown needs both running and switched on, while the image
    // follows the indication even when hidden: upload {false, 2} gives {false, 2, ...}, and with
    // the service stopped download {true, 1} gives {false, 1, ...}.
    const struct {
        const char* rule;
        ServiceState state;
        TrayIconView upload;
        TrayIconView download;
    } rows[] = {
        {"running, both on, initial", {true, {true, 2}, {true, 2}},
            {true, 2, "ZOFA - Upload - by Kelbrook"}, {true, 2, "ZOFA - Download - by Kelbrook"}},
        {"busy upload, idle download", {true, {true, 1}, {true, 0}},
            {true, 1, "ZOFA - Upload - by Kelbrook"}, {true, 0, "ZOFA - Download - by Kelbrook"}},
        {"upload switched off", {true, {false, 2}, {true, 0}},
            {false, 2, "ZOFA - Upload - by Kelbrook"}, {true, 0, "ZOFA - Download - by Kelbrook"}},
        {"not running", {false, {true, 0}, {true, 1}},
            {false, 0, "ZOFA - Upload - by Kelbrook"}, {false, 1, "ZOFA - Download - by Kelbrook"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rule);
        EXPECT_EQ(TrayIconFor(TrayDirection::Upload, row.state), row.upload);
        EXPECT_EQ(TrayIconFor(TrayDirection::Download, row.state), row.download);
    }
}

TEST(ServiceStateText, ReadsBackWhatWasWrittenAndRefusesAnythingElse)
{
    // The last state puts the largest 64-bit value in both process numbers, so a parser that went
    // through a signed or narrower type would lose it.
    const PublishedServiceState states[] = {{}, {{true, {true, 1}, {false, 0}}, {4242, 987654321}},
        {{true, {false, 2}, {true, 2}}, {UINT64_MAX, UINT64_MAX}}};
    for (const PublishedServiceState& state : states)
        EXPECT_EQ(ParseServiceState(FormatServiceState(state)), state);

    const std::string good = FormatServiceState({{true, {true, 1}, {true, 0}}, {12, 34}});
    // The literal pins the format itself. The round trip above cannot do that, since a writer and
    // a reader changed in the same way would still agree.
    EXPECT_EQ(good, "ZSRServiceState 2\nrunning=1\nupload=1,1\ndownload=1,0\nprocess=12,34\n");
    // The parser must be strict about header, line order, line count and ranges. "cut short" drops
    // the last six characters, "12,34" and its line break, so the text ends in "process=" with no
    // numbers.
    const struct {
        const char* rule;
        std::string text;
    } bad[] = {
        {"empty", ""},
        {"another header", "Other 2\nrunning=1\nupload=1,1\ndownload=1,0\nprocess=12,34\n"},
        {"version 1, which had no process", "ZSRServiceState 1\nrunning=1\nupload=1,1\ndownload=1,0\n"},
        {"version 1 header over version 2 lines", "ZSRServiceState 1\nrunning=1\nupload=1,1\ndownload=1,0\nprocess=12,34\n"},
        {"cut short", good.substr(0, good.size() - 6)},
        {"no process line", "ZSRServiceState 2\nrunning=1\nupload=1,1\ndownload=1,0\n"},
        {"an extra line", good + "extra=1\n"},
        {"an empty line at the end", good + "\n"},
        {"indication out of range", "ZSRServiceState 2\nrunning=1\nupload=1,3\ndownload=1,0\nprocess=12,34\n"},
        {"flag not 0 or 1", "ZSRServiceState 2\nrunning=2\nupload=1,1\ndownload=1,0\nprocess=12,34\n"},
        {"lines swapped", "ZSRServiceState 2\nrunning=1\ndownload=1,0\nupload=1,1\nprocess=12,34\n"},
        {"process before the directions", "ZSRServiceState 2\nprocess=12,34\nrunning=1\nupload=1,1\ndownload=1,0\n"},
    };
    for (const auto& row : bad) {
        SCOPED_TRACE(row.rule);
        EXPECT_FALSE(ParseServiceState(row.text).has_value());
    }

    // These four lines are valid as they stand, so a refusal below can only be due to the process
    // line put after them.
    const std::string head = "ZSRServiceState 2\nrunning=1\nupload=1,1\ndownload=1,0\n";
    // Several of these would pass a lenient conversion such as strtoull, which skips leading
    // blanks, takes a sign and stops at the first odd character. 18446744073709551616 is one above
    // UINT64_MAX and must be refused, not wrapped to 0 or capped.
    const char* badProcesses[] = {"process=12", "process=12,", "process=,34", "process=a,34", "process=12,3x",
        "process=-12,34", "process=+12,34", "process=12,34,56", "process= 12,34", "process=18446744073709551616,1",
        "pid=12,34", "process"};
    for (const char* process : badProcesses) {
        SCOPED_TRACE(process);
        EXPECT_FALSE(ParseServiceState(head + process + "\n").has_value());
    }
}

}  // namespace
}  // namespace zsr::tray
