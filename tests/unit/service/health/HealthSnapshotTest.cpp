// The health file's text: what is written is read back alike, and what this
// version cannot read is told apart (another version, a damaged file).
#include "service/health/HealthSnapshot.h"

#include <gtest/gtest.h>

namespace zsr {
namespace {

// Pins the health file's text from both sides: FormatHealth must give an exact text, and
// ParseHealth must turn such text back into an equal snapshot or name the fault. Filled supplies
// the sample the tests share, with unlike numbers in most fields so that two swapped lines show
// up. The first test fixes the layout, the second sends changed samples through both functions,
// and the third damages the good text one place at a time.
HealthSnapshot Filled()
{
    HealthSnapshot snapshot;
    snapshot.Written = 1706702400;
    snapshot.Started = 1706700000;
    // The values go in by position. The two zeros after the last post are the fetch and
    // confirmation times, for which the text has no upload lines; another value there would be
    // lost in the file and break the comparison after reading.
    snapshot.Upload = {DirectionMode::Paused, 1706703060, 1706702300, 1706702000, 0, 0, 1706702340,
        {FailureStep::Post, 500, 0}, 3, 2, 17, 123456, 4, 1706701000};
    snapshot.Download = {DirectionMode::Working, 0, 1706702399, 0, 1706702100, 1706702101, 1706702200,
        {FailureStep::Fetch, 0, 10061}, 1, 0, 9, 99, 2, 1706702000};
    return snapshot;
}

TEST(HealthSnapshot, IsWrittenAsAVersionLineAndNameValueLines)
{
    // Comparing one whole string fixes the names, the order of the lines and the newline after the
    // last one. The three parts of the last failure come at the end of a direction, not where the
    // structure holds them.
    EXPECT_EQ(FormatHealth(Filled()),
        "ZSRServiceHealth 1\n"
        "written=1706702400\n"
        "started=1706700000\n"
        "upload.state=paused\n"
        "upload.paused_until=1706703060\n"
        "upload.last_contact=1706702300\n"
        "upload.last_post=1706702000\n"
        "upload.last_failure=1706702340\n"
        "upload.failures=3\n"
        "upload.pauses=2\n"
        "upload.files=17\n"
        "upload.bytes=123456\n"
        "upload.waiting=4\n"
        "upload.oldest_waiting_since=1706701000\n"
        "upload.last_failure_step=post\n"
        "upload.last_failure_status=500\n"
        "upload.last_failure_socket_error=0\n"
        "download.state=working\n"
        "download.paused_until=0\n"
        "download.last_contact=1706702399\n"
        "download.last_fetch=1706702100\n"
        "download.last_confirmation=1706702101\n"
        "download.last_failure=1706702200\n"
        "download.failures=1\n"
        "download.pauses=0\n"
        "download.files=9\n"
        "download.bytes=99\n"
        "download.waiting=2\n"
        "download.oldest_waiting_since=1706702000\n"
        "download.last_failure_step=fetch\n"
        "download.last_failure_status=0\n"
        "download.last_failure_socket_error=10061\n");
}

TEST(HealthSnapshot, IsReadBackAsItWasWrittenForEveryModeAndStep)
{
    // The mode is varied on the download and the step on the upload, so 3 modes times 8 steps give
    // 24 texts and both directions' name lines are exercised.
    for (const DirectionMode mode : {DirectionMode::Off, DirectionMode::Working, DirectionMode::Paused}) {
        for (const FailureStep step : {FailureStep::None, FailureStep::Post, FailureStep::List, FailureStep::Fetch,
                 FailureStep::Confirmation, FailureStep::Folder, FailureStep::DiskReserve, FailureStep::Size}) {
            HealthSnapshot snapshot = Filled();
            snapshot.Download.Mode = mode;
            snapshot.Upload.LastFailure.Step = step;
            const HealthRead read = ParseHealth(FormatHealth(snapshot));
            // A faulty read ends the test here, since its snapshot would only add a second,
            // misleading difference.
            ASSERT_EQ(read.Fault, HealthReadFault::None) << FailureStepName(step);
            EXPECT_EQ(read.Snapshot, snapshot) << FailureStepName(step);
        }
    }
}

TEST(HealthSnapshot, WhatThisVersionCannotReadIsToldApart)
{
    const std::string good = FormatHealth(Filled());
    // Changes the first match in a copy, so the rows do not affect one another. The searched text
    // must occur in the good one: otherwise find gives npos and std::string::replace throws
    // out_of_range.
    const auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const struct {
        const char* name;
        std::string text;
        HealthReadFault fault;
    } rows[] = {
        {"empty", "", HealthReadFault::Unreadable},
        {"another program's file", "[Upload]\nRoot=/x\n", HealthReadFault::Unreadable},
        {"a later version", replaced("ZSRServiceHealth 1", "ZSRServiceHealth 2"), HealthReadFault::OtherVersion},
        {"cut short", good.substr(0, good.size() / 2), HealthReadFault::Unreadable},
        {"a line without '='", replaced("upload.files=17", "upload.files 17"), HealthReadFault::Unreadable},
        {"a number that is none", replaced("upload.bytes=123456", "upload.bytes=12x"), HealthReadFault::Unreadable},
        {"a negative count", replaced("upload.files=17", "upload.files=-1"), HealthReadFault::Unreadable},
        {"an unknown state", replaced("upload.state=paused", "upload.state=sleeping"), HealthReadFault::Unreadable},
        {"an unknown step", replaced("=post\n", "=posting\n"), HealthReadFault::Unreadable},
        {"a line this version does not know is passed over", good + "later.name=1\n", HealthReadFault::None},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ParseHealth(row.text).Fault, row.fault) << row.name;
}

}  // namespace
}  // namespace zsr
