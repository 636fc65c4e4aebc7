// The /status report: its exit code and lines from what the command read, the
// first rule that applies deciding; and the ages it takes.
#include "service/health/StatusReport.h"

#include <functional>

#include <gtest/gtest.h>

#include "tests/unit/service/health/UtcTime.h"

namespace zsr {
namespace {

using Lines = std::vector<std::string>;

// Feeds ReportStatus, ServiceStatusLine and ReadStatusAges made-up input and compares the exit
// codes and the exact lines they give. Most cases start from the healthy snapshot of Working,
// change a few fields and state the outcome. Times are set relative to kNoon and shown through
// test::UtcTimeOf, so the expected texts hold whatever zone the machine is in. No file is read and
// no clock is asked: the snapshot, the fault and the present time are all passed in.
constexpr int64_t kNoon = 1706702400;  // 2024-01-31 12:00:00 UTC

// The healthy starting point: the last post was 60 seconds before noon, hence 11:59:00 in the
// expected lines, while the download has no fetch time and so reads "no fetch yet".
HealthSnapshot Working()
{
    HealthSnapshot snapshot;
    snapshot.Written = kNoon;
    snapshot.Started = kNoon - 3600;
    snapshot.Upload.Mode = DirectionMode::Working;
    snapshot.Upload.LastPost = kNoon - 60;
    snapshot.Download.Mode = DirectionMode::Working;
    return snapshot;
}

// One case: change edits a fresh healthy snapshot, and code and lines are what the report must
// then give. The last two members have defaults so that a row names them only when its rule
// depends on them.
struct Row {
    const char* name;
    std::function<void(HealthSnapshot&)> change;
    StatusCode code;
    Lines lines;
    int64_t now = kNoon;
    // One row sets 10 and 20 minutes. The others use the defaults of StatusAges, under which a
    // wait of 1800 seconds still passes and one of 1801 seconds warns.
    StatusAges ages = {};
};

TEST(StatusReport, TheFirstRuleThatAppliesGivesTheCodeAndEachDirectionALine)
{
    // Failures is set to the same number as Pauses, as if each pause had come from a single
    // failure. The end of the pause, 660 seconds after noon, is the 12:11:00 in the lines. One
    // pause warns, and the second without a success between is critical.
    const auto paused = [](DirectionHealth& side, HealthFailure failure, uint64_t pauses) {
        side.Mode = DirectionMode::Paused;
        side.PausedUntil = kNoon + 660;
        side.LastFailure = failure;
        side.LastFailureTime = kNoon - 1;
        side.Failures = pauses;
        side.Pauses = pauses;
    };
    // Takes the age in seconds, while the report shows whole minutes: 30 * 60 + 1 seconds is past
    // the limit yet still reads "30 minutes".
    const auto waiting = [](DirectionHealth& side, uint64_t count, int64_t seconds) {
        side.Waiting = count;
        side.OldestWaitingSince = kNoon - seconds;
    };
    // The age of the file itself comes before the state of the directions: at 180 seconds it still
    // counts, at 181 the report is a single UNKNOWN line, with 181 / 60 cut to 3 minutes. In the
    // last row 12 hours and one second before noon is 23:59:59 of the day before, which is why the
    // date appears.
    const Row rows[] = {
        {"both work", [](HealthSnapshot&) {}, StatusCode::Ok,
            {"OK: both directions work", "Upload: OK, last post 11:59:00, 0 waiting",
                "Download: OK, no fetch yet, 0 listed files waiting"}},
        {"a file written three minutes ago still tells", [](HealthSnapshot&) {}, StatusCode::Ok,
            {"OK: both directions work", "Upload: OK, last post 11:59:00, 0 waiting",
                "Download: OK, no fetch yet, 0 listed files waiting"},
            kNoon + 180},
        {"written more than three minutes ago", [](HealthSnapshot&) {}, StatusCode::Unknown,
            {"UNKNOWN: the health file ZSRService.health was written 3 minutes ago"}, kNoon + 181},
        {"a switched-off direction is OK",
            [](HealthSnapshot& s) {
                s.Upload.Mode = DirectionMode::Off;
                // Five pauses would be critical on a working direction. Here they must not count,
                // because a switched-off direction is left out of the rules.
                s.Upload.Pauses = 5;
            },
            StatusCode::Ok,
            {"OK: the download works, the upload is switched off", "Upload: switched off",
                "Download: OK, no fetch yet, 0 listed files waiting"}},
        {"both switched off",
            [](HealthSnapshot& s) {
                s.Upload.Mode = DirectionMode::Off;
                s.Download.Mode = DirectionMode::Off;
            },
            StatusCode::Ok, {"OK: both directions are switched off", "Upload: switched off", "Download: switched off"}},
        {"paused once", [&](HealthSnapshot& s) { paused(s.Download, {FailureStep::List, 500, 0}, 1); },
            StatusCode::Warning,
            {"WARNING: the download is paused", "Upload: OK, last post 11:59:00, 0 waiting",
                "Download: PAUSED until 12:11:00 after a failed list (HTTP 500), 0 listed files waiting"}},
        {"paused twice with no success between",
            [&](HealthSnapshot& s) { paused(s.Upload, {FailureStep::Post, 0, 10061}, 2); }, StatusCode::Critical,
            {"CRITICAL: the upload has been paused 2 times with no success between",
                "Upload: PAUSED until 12:11:00 after a failed post (socket error 10061), 2 pauses since the last success, "
                "0 waiting",
                "Download: OK, no fetch yet, 0 listed files waiting"}},
        {"paused twice, the second pause over and no success yet",
            [&](HealthSnapshot& s) {
                paused(s.Upload, {FailureStep::Post, 500, 0}, 2);
                // Undoes the mode that paused has just set, so the order of these two lines
                // matters. The two pauses still make the code critical until a success comes,
                // while the direction's line follows the mode: it says OK and tells the failures
                // instead of the pause's end.
                s.Upload.Mode = DirectionMode::Working;
            },
            StatusCode::Critical,
            {"CRITICAL: the upload has been paused 2 times with no success between",
                "Upload: OK, last post 11:59:00, 2 failures since the last success, the last one a failed post (HTTP 500), "
                "0 waiting",
                "Download: OK, no fetch yet, 0 listed files waiting"}},
        {"failures without a pause only show",
            [](HealthSnapshot& s) {
                // Pauses stays 0, so even 57 failures leave the code at OK; they appear in the
                // direction's line only.
                s.Download.Failures = 57;
                s.Download.LastFailure = {FailureStep::Fetch, 404, 0};
                s.Download.Waiting = 1;
                // 125 seconds is shown as 2 minutes, the remainder being dropped.
                s.Download.OldestWaitingSince = kNoon - 125;
            },
            StatusCode::Ok,
            {"OK: both directions work", "Upload: OK, last post 11:59:00, 0 waiting",
                "Download: OK, no fetch yet, 57 failures since the last success, the last one a failed fetch (HTTP 404), "
                "1 listed file waiting for 2 minutes"}},
        {"waiting exactly the warning age", [&](HealthSnapshot& s) { waiting(s.Upload, 3, 30 * 60); }, StatusCode::Ok,
            {"OK: both directions work", "Upload: OK, last post 11:59:00, 3 waiting, the oldest for 30 minutes",
                "Download: OK, no fetch yet, 0 listed files waiting"}},
        {"waiting past the warning age", [&](HealthSnapshot& s) { waiting(s.Upload, 3, 30 * 60 + 1); },
            StatusCode::Warning,
            {"WARNING: a file has waited 30 minutes for the upload",
                "Upload: OK, last post 11:59:00, 3 waiting, the oldest for 30 minutes",
                "Download: OK, no fetch yet, 0 listed files waiting"}},
        {"missing past the critical age", [&](HealthSnapshot& s) { waiting(s.Download, 1, 121 * 60); },
            StatusCode::Critical,
            {"CRITICAL: a listed file has been missing 121 minutes in the download folder",
                "Upload: OK, last post 11:59:00, 0 waiting",
                "Download: OK, no fetch yet, 1 listed file waiting for 121 minutes"}},
        {"ages given", [&](HealthSnapshot& s) { waiting(s.Download, 2, 15 * 60); }, StatusCode::Warning,
            {"WARNING: a listed file has been missing 15 minutes in the download folder",
                "Upload: OK, last post 11:59:00, 0 waiting",
                "Download: OK, no fetch yet, 2 listed files waiting, the oldest for 15 minutes"},
            kNoon, {10, 20}},
        {"the critical rule before the warning one",
            [&](HealthSnapshot& s) {
                // A first pause would give a warning by itself. With the 200-minute wait below,
                // the critical rule decides the code and the first line names that alone; the
                // pause is still told in the upload's own line.
                paused(s.Upload, {FailureStep::Folder, 0, 0}, 1);
                waiting(s.Download, 1, 200 * 60);
            },
            StatusCode::Critical,
            {"CRITICAL: a listed file has been missing 200 minutes in the download folder",
                "Upload: PAUSED until 12:11:00 after a folder error, 0 waiting",
                "Download: OK, no fetch yet, 1 listed file waiting for 200 minutes"}},
        {"everything that warns is named",
            [&](HealthSnapshot& s) {
                // Two warnings of equal rank are both named in the first line, joined by a
                // semicolon. The long wait stands before the pause, although the pause is set
                // first here.
                paused(s.Download, {FailureStep::DiskReserve, 0, 0}, 1);
                waiting(s.Upload, 1, 31 * 60);
            },
            StatusCode::Warning,
            {"WARNING: a file has waited 31 minutes for the upload; the download is paused",
                "Upload: OK, last post 11:59:00, 1 waiting for 31 minutes",
                "Download: PAUSED until 12:11:00 after the disk reserve, 0 listed files waiting"}},
        {"a success of another day shows its date", [](HealthSnapshot& s) { s.Upload.LastPost = kNoon - 12 * 3600 - 1; },
            StatusCode::Ok,
            {"OK: both directions work", "Upload: OK, last post 2024-01-30 23:59:59, 0 waiting",
                "Download: OK, no fetch yet, 0 listed files waiting"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Built anew for each row, so that one row's change cannot leak into the next.
        HealthSnapshot snapshot = Working();
        row.change(snapshot);
        const StatusReport report = ReportStatus(true, {HealthReadFault::None, snapshot}, row.now, row.ages, test::UtcTimeOf);
        EXPECT_EQ(report.Code, row.code);
        EXPECT_EQ(report.Lines, row.lines);
    }
}

// The snapshot passed in is healthy in every row, so the outcome can come only from the running
// flag and the fault. A stopped service is critical even when its last file reads well, and a
// missing file does not turn that into UNKNOWN.
TEST(StatusReport, NotRunningComesFirstThenAHealthFileThatCannotBeRead)
{
    const struct {
        bool running;
        HealthReadFault fault;
        StatusCode code;
        const char* line;
    } rows[] = {
        {false, HealthReadFault::None, StatusCode::Critical, "CRITICAL: the service is not running"},
        {false, HealthReadFault::Missing, StatusCode::Critical, "CRITICAL: the service is not running"},
        {true, HealthReadFault::Missing, StatusCode::Unknown, "UNKNOWN: the health file ZSRService.health is missing"},
        {true, HealthReadFault::Unreadable, StatusCode::Unknown,
            "UNKNOWN: the health file ZSRService.health cannot be read"},
        {true, HealthReadFault::OtherVersion, StatusCode::Unknown,
            "UNKNOWN: the health file ZSRService.health is of another version"},
    };
    for (const auto& row : rows) {
        const StatusReport report = ReportStatus(row.running, {row.fault, Working()}, kNoon, {}, test::UtcTimeOf);
        EXPECT_EQ(report.Code, row.code) << row.line;
        // The report must hold this one line and none for the directions, whose state is not known
        // in these cases.
        EXPECT_EQ(report.Lines, Lines {row.line});
    }
}

TEST(StatusReport, TheStatusLineJoinsTheDirectionsAsOfTheWriting)
{
    HealthSnapshot snapshot = Working();
    snapshot.Download.Waiting = 2;
    // ServiceStatusLine is given no present time, so it counts the wait up to Written, which is
    // noon here: 600 seconds, or 10 minutes.
    snapshot.Download.OldestWaitingSince = kNoon - 600;
    EXPECT_EQ(ServiceStatusLine(snapshot, test::UtcTimeOf),
        "Upload: OK, last post 11:59:00, 0 waiting; Download: OK, no fetch yet, 2 listed files waiting, the oldest for "
        "10 minutes");
}

// An age that is not given takes its default, 30 or 120, and the two are compared afterwards. A
// lone critical age of 31 is therefore accepted, while 20 is refused against a warning age nobody
// typed. Equal ages are refused too.
TEST(StatusReport, AgesAreWholeMinutesFromOneOnAndTheWarningBelowTheCritical)
{
    using Value = std::optional<std::string>;
    // A null refusal marks an accepted pair; in the other rows the two minute values are not
    // looked at. The number of twenty digits does not fit into 64 bits and must be refused, not
    // cut or wrapped.
    const struct {
        Value warn;
        Value crit;
        int64_t warnMinutes;
        int64_t critMinutes;
        const char* refusal;
    } rows[] = {
        {{}, {}, 30, 120, nullptr},
        {"45", "90", 45, 90, nullptr},
        {"1", {}, 1, 120, nullptr},
        {{}, "31", 30, 31, nullptr},
        {"0", {}, 0, 0, "UNKNOWN: /warn-age takes a whole number of minutes from 1 on, not \"0\""},
        {"-5", {}, 0, 0, "UNKNOWN: /warn-age takes a whole number of minutes from 1 on, not \"-5\""},
        {{}, "1.5", 0, 0, "UNKNOWN: /crit-age takes a whole number of minutes from 1 on, not \"1.5\""},
        {{}, "abc", 0, 0, "UNKNOWN: /crit-age takes a whole number of minutes from 1 on, not \"abc\""},
        {"", {}, 0, 0, "UNKNOWN: /warn-age takes a whole number of minutes from 1 on, not \"\""},
        {" 5", {}, 0, 0, "UNKNOWN: /warn-age takes a whole number of minutes from 1 on, not \" 5\""},
        {"99999999999999999999", {}, 0, 0,
            "UNKNOWN: /warn-age takes a whole number of minutes from 1 on, not \"99999999999999999999\""},
        {{}, "20", 0, 0, "UNKNOWN: /warn-age (30 minutes) must be below /crit-age (20 minutes)"},
        {"60", "60", 0, 0, "UNKNOWN: /warn-age (60 minutes) must be below /crit-age (60 minutes)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.warn.value_or("-") + " " + row.crit.value_or("-"));
        const StatusAgesRead read = ReadStatusAges(row.warn, row.crit);
        if (!row.refusal) {
            ASSERT_FALSE(read.Refusal);
            EXPECT_EQ(read.Ages.WarnMinutes, row.warnMinutes);
            EXPECT_EQ(read.Ages.CritMinutes, row.critMinutes);
            continue;
        }
        // Checked with ASSERT because the next lines dereference the optional. A failure here ends
        // the test, and the remaining rows are not run.
        ASSERT_TRUE(read.Refusal);
        EXPECT_EQ(read.Refusal->Code, StatusCode::Unknown);
        EXPECT_EQ(read.Refusal->Lines, Lines {row.refusal});
    }
}

}  // namespace
}  // namespace zsr
