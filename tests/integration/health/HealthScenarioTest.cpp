// The health from end to end: the service module's ticks against the demo
// scripts under php -S, under a clock the test sets, through a run of
// events (a post that succeeds, one that fails and pauses, the pause's end, a
// second pause, a file waiting past the ages, a fetch that fails without a
// pause, the disk reserve). After each, the publisher makes its round; the
// table holds the numbered entries written, and the /status code and lines
// of what it wrote. The last round's metrics file is read whole.
#include <filesystem>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "common/ProgramFolder.h"
#include "platform/event_loop.h"
#include "service/health/HealthPublisher.h"
#include "service/health/MetricsText.h"
#include "service/host/HealthBacklog.h"
#include "service/host/ZSRService.h"
#include "tests/support/DemoJournal.h"
#include "tests/support/TempDir.h"
#include "tests/support/posix/PhpServer.h"
#include "tests/unit/service/health/UtcTime.h"

namespace zsr {
namespace {

namespace fs = std::filesystem;
using platform::EventNumber;
using test::WriteControl;
using test::WriteFileBytes;

// Drives the service's upload and download ticks by direct calls and checks what an operator would
// see afterwards. One fixture serves the whole table of steps, so the clock, pauses, lists and
// files a step leaves behind are where the next one starts, and the order of the steps is fixed.
// The ticks change the service's Health, the publisher turns that into the health file and the
// metrics file, and the test parses the health file back into a status report. Event entries take
// a second path, through a callback into a vector. The totals at the end sum up all the steps.
constexpr uint64_t kMiB = 1024 * 1024;

// Little space in the download folder when the test says so; plenty elsewhere.
class DownloadFolderSpace final : public DiskSpace {
public:
    explicit DownloadFolderSpace(std::string folder) : m_folder(std::move(folder)) {}
    std::optional<platform::FreeSpace> Of(const std::string& path) const override
    {
        // With a start of 0, rfind can match only at the beginning, so this is a prefix test. The
        // folder is given with its closing slash: a path under down/ counts, the bare name without
        // the slash does not.
        const bool download = path.rfind(m_folder, 0) == 0;
        // The 0 applies only when the path is in the folder and full is set. Otherwise it is 10240
        // MiB, 10,737,418,240 bytes, which does not fit in 32 bits; the 64-bit kMiB carries the
        // product.
        return platform::FreeSpace {download && full ? 0 : 10240 * kMiB, 10240 * kMiB};
    }
    // Public so that the test can flip it between two ticks. It is set once and not taken back, so
    // the last step still meets a full folder.
    bool full = false;

private:
    std::string m_folder;
};

// An entry as the table expects it: its number and direction, and how its text begins.
struct Entry {
    EventNumber number;
    std::string direction;
    // The written text is cut to this length before the comparison, so whatever follows it may
    // vary.
    std::string textStart;
};

// One row of the table: the action runs, the publisher makes one round, and then the entries, code
// and lines must match.
struct Step {
    const char* name;
    std::function<void()> action;
    // Compared by position, so the order counts; an empty list means that the step must write no
    // entry at all.
    std::vector<Entry> entries;
    StatusCode code;
    std::vector<std::string> lines;
};

class HealthScenario : public testing::Test {
protected:
    // The disk is built from program.Folder(), which works because program is declared before
    // disk; members are initialised in the order of their declaration, not of this list.
    HealthScenario() : clock({2024, 1, 31, 9, 0, 0, 0}), disk(program.Folder() + "down/")
    {
        fs::create_directories(Upload());
        fs::create_directories(Download());
        fs::create_directories(metrics.Path());
        // The options name the folders and the two script addresses, so they must be on disk
        // before the service is built on this folder and started.
        WriteFileBytes(program.File("Options.ini"),
            "[Upload]\r\nRoot=" + Upload() + "\r\nPhp=" + server.Url("upload.php") + "\r\n[Download]\r\nRoot="
                + Download() + "\r\nPhp=" + server.Url("download.php") + "\r\n[Monitor]\r\nTextfileFolder="
                + metrics.Folder() + "\r\n");
        service = std::make_unique<TZSRService>(loop, program.Folder(), clock, disk);
        // Set before ServiceStart so that an entry raised while starting has somewhere to go. The
        // test empties the vector before its first step, so such an entry would not be counted
        // there.
        service->SetEventReport([this](const platform::EventEntry& entry) { written.push_back(entry); });
        service->ServiceStart();
        // The publisher works from the same Health that the ticks update. The version given here
        // returns as the label of the build_info line in the metrics.
        publisher = std::make_unique<HealthPublisher>(service->Health,
            HealthOutlets {program.File(kServiceHealthFileName), "1.2.1", CountBacklog, {}, test::UtcTimeOf});
    }

    std::string Upload() const { return program.Folder() + "up/"; }
    std::string Download() const { return program.Folder() + "down/"; }
    // Creates the folder on first use. Writing a removed name again offers the file anew, which is
    // how d.txt goes missing and later arrives.
    void Outbox(const std::string& name, const std::string& bytes) const
    {
        fs::create_directories(server.DataFolder() + "outbox");
        WriteFileBytes(server.DataFolder() + "outbox/" + name, bytes);
    }
    // The LL suffix makes the product 64 bits wide. Minutes(90) moves the clock by 5,400,000 ms at
    // once, and no real time passes.
    void Minutes(int minutes) { clock.AdvanceMilliseconds(minutes * 60'000LL); }
    // One publisher round at the clock's present time. Ages and warnings are worked out in rounds,
    // so moving the clock alone writes no entry.
    void Look() { publisher->Publish(true); }

    // Members are destroyed from the last to the first: the publisher goes before the service, and
    // the service before the loop, clock and disk it was given. Keep that order when adding one.
    test::PhpServer server;
    test::TempDir program;
    test::TempDir metrics;
    platform::EventLoop loop;
    ManualClock clock;
    DownloadFolderSpace disk;
    std::unique_ptr<TZSRService> service;
    std::unique_ptr<HealthPublisher> publisher;
    std::vector<platform::EventEntry> written;
};

TEST_F(HealthScenario, EachEventShowsInTheEntriesTheStatusAndTheMetrics)
{
    TZSRService& s = *service;
    const std::string reserveReason = "-> Suspend on exception (getFile) : Disk nearly full: the fetch stopped";
    // The clock starts at 09:00 and moves only where a step calls Minutes, so each expected time
    // can be added up from the steps above it.
    const Step steps[] = {
        {"the start", [] {}, {}, StatusCode::Ok,
            {"OK: both directions work", "Upload: OK, no post yet, 0 waiting",
                "Download: OK, no fetch yet, 0 listed files waiting"}},
        {"a post succeeds",
            [&] {
                WriteFileBytes(Upload() + "a.txt", "first\n");
                s.TimerUploadTimer();
            },
            {}, StatusCode::Ok,
            {"OK: both directions work", "Upload: OK, last post 09:00:00, 0 waiting",
                "Download: OK, no fetch yet, 0 listed files waiting"}},
        {"a post fails and the upload pauses",
            [&] {
                // The script uses this status for one post only, so a later tick succeeds unless a
                // new status is written.
                WriteControl(server.DataFolder(), "upload-status", "500\n");
                WriteFileBytes(Upload() + "b.txt", "second\n");
                // The tick comes at 09:01 and the pause runs 11 minutes, to 09:12. The file's age
                // counts from when it was first seen, not from when it was written, hence 0
                // minutes.
                Minutes(1);
                s.TimerUploadTimer();
            },
            {{EventNumber::UploadPaused, "upload",
                "The upload is paused after a failed post (HTTP 500): Suspend on exception ... [  ]"}},
            StatusCode::Warning,
            {"WARNING: the upload is paused",
                "Upload: PAUSED until 09:12:00 after a failed post (HTTP 500), 1 waiting for 0 minutes",
                "Download: OK, no fetch yet, 0 listed files waiting"}},
        {"the pause ends", [&] { Minutes(11); },
            {}, StatusCode::Ok,
            {"OK: both directions work",
                "Upload: OK, last post 09:00:00, 1 failure since the last success, the last one a failed post (HTTP 500), "
                "1 waiting for 11 minutes",
                "Download: OK, no fetch yet, 0 listed files waiting"}},
        {"a second pause with no success between raises no entry",
            [&] {
                WriteControl(server.DataFolder(), "upload-status", "503\n");
                // The step before moved the clock to 09:12, where the pause was over without any
                // tick. This makes it 09:13, so the new pause ends at 09:24 and b.txt, first seen
                // at 09:01, has waited 12 minutes.
                Minutes(1);
                s.TimerUploadTimer();
            },
            {}, StatusCode::Critical,
            {"CRITICAL: the upload has been paused 2 times with no success between",
                "Upload: PAUSED until 09:24:00 after a failed post (HTTP 503), 2 pauses since the last success, 1 "
                "waiting for 12 minutes",
                "Download: OK, no fetch yet, 0 listed files waiting"}},
        {"the first post after the pauses",
            [&] {
                // Reaches 09:24, exactly the end of the second pause; a tick at that very minute
                // already posts. The success also resets the pause count and brings the entry that
                // the upload works again.
                Minutes(11);
                s.TimerUploadTimer();
            },
            {{EventNumber::UploadWorking, "upload", "The upload works again: a post succeeded"}}, StatusCode::Ok,
            {"OK: both directions work", "Upload: OK, last post 09:24:00, 0 waiting",
                "Download: OK, no fetch yet, 0 listed files waiting"}},
        {"a file waits past the warning age",
            [&] {
                WriteFileBytes(Upload() + "c.txt", "third\n");
                // This extra round lets c.txt be seen at 09:24. Without it the file would first be
                // seen after the clock had moved, and its age would be 0 instead of 31 minutes.
                Look();
                Minutes(31);
            },
            {{EventNumber::UploadWaiting, "upload", "A file has waited 31 minutes for the upload (1 waiting)"}},
            StatusCode::Warning,
            {"WARNING: a file has waited 31 minutes for the upload", "Upload: OK, last post 09:24:00, 1 waiting for 31 minutes",
                "Download: OK, no fetch yet, 0 listed files waiting"}},
        {"and past the critical age", [&] { Minutes(90); }, {}, StatusCode::Critical,
            {"CRITICAL: a file has waited 121 minutes for the upload",
                "Upload: OK, last post 09:24:00, 1 waiting for 121 minutes",
                "Download: OK, no fetch yet, 0 listed files waiting"}},
        {"it is posted and the warning is cleared", [&] { s.TimerUploadTimer(); },
            {{EventNumber::UploadWaitingCleared, "upload",
                "No file has waited 30 minutes for the upload any more (0 waiting)"}},
            StatusCode::Ok,
            {"OK: both directions work", "Upload: OK, last post 11:25:00, 0 waiting",
                "Download: OK, no fetch yet, 0 listed files waiting"}},
        {"a fetch fails without a pause, twice",
            [&] {
                // The file must be in the outbox when the first tick loads the list, and gone
                // before the next one fetches. That leaves a listed name whose fetch ends in a
                // 404.
                Outbox("d.txt", "listed\n");
                s.TimerDownloadTimer();  // loads the list
                fs::remove(server.DataFolder() + "outbox/d.txt");
                s.TimerDownloadTimer();
                // The second failure shows that a failed fetch does not pause the download: the
                // tick tries again at once, the count goes to 2 and the status stays OK.
                s.TimerDownloadTimer();
            },
            {}, StatusCode::Ok,
            {"OK: both directions work", "Upload: OK, last post 11:25:00, 0 waiting",
                "Download: OK, no fetch yet, 2 failures since the last success, the last one a failed fetch (HTTP 404), 1 "
                "listed file waiting for 0 minutes"}},
        {"the missing file passes the warning age", [&] { Minutes(31); },
            {{EventNumber::DownloadWaiting, "download",
                "A listed file has been missing 31 minutes in the download folder (1 missing)"}},
            StatusCode::Warning,
            {"WARNING: a listed file has been missing 31 minutes in the download folder",
                "Upload: OK, last post 11:25:00, 0 waiting",
                "Download: OK, no fetch yet, 2 failures since the last success, the last one a failed fetch (HTTP 404), 1 "
                "listed file waiting for 31 minutes"}},
        {"it arrives and the warning is cleared",
            [&] {
                Outbox("d.txt", "listed\n");
                // One tick is enough, since d.txt is still on the list loaded earlier. It arrives
                // at 11:56, which clears the warning and the failure count.
                s.TimerDownloadTimer();
            },
            {{EventNumber::DownloadWaitingCleared, "download",
                "No listed file has been missing 30 minutes any more (0 missing)"}},
            StatusCode::Ok,
            {"OK: both directions work", "Upload: OK, last post 11:25:00, 0 waiting",
                "Download: OK, last fetch 11:56:00, 0 listed files waiting"}},
        {"a fetch stops at the disk reserve",
            [&] {
                Outbox("e.bin", std::string(1000, 'e'));
                s.TimerDownloadTimer();  // loads the list anew
                // Set only after the list holds e.bin, so it is the fetch that meets the full
                // disk. The pause then runs from 11:56 to 12:07.
                disk.full = true;
                s.TimerDownloadTimer();
            },
            {{EventNumber::DownloadPaused, "download", "The download is paused after the disk reserve: " + reserveReason},
                {EventNumber::DiskReserve, "download", "A fetch stopped at the disk reserve: " + reserveReason}},
            StatusCode::Warning,
            {"WARNING: the download is paused", "Upload: OK, last post 11:25:00, 0 waiting",
                "Download: PAUSED until 12:07:00 after the disk reserve, 1 listed file waiting for 0 minutes"}},
        {"each pause at the reserve tells of it once",
            [&] {
                // Reaches 12:07, the end of the pause, with the disk still full. The fetch stops
                // again and pauses until 12:18; DiskReserve is written anew, while DownloadPaused
                // waits for a success between.
                Minutes(11);
                s.TimerDownloadTimer();
            },
            {{EventNumber::DiskReserve, "download", "A fetch stopped at the disk reserve: " + reserveReason}},
            StatusCode::Critical,
            {"CRITICAL: the download has been paused 2 times with no success between",
                "Upload: OK, last post 11:25:00, 0 waiting",
                "Download: PAUSED until 12:18:00 after the disk reserve, 2 pauses since the last success, 1 listed file "
                "waiting for 11 minutes"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Emptied before the action, not after it, so entries from a round inside the action count
        // for the step too.
        written.clear();
        step.action();
        Look();

        // An ASSERT, because the loop below indexes both lists by the same number, and because
        // later steps would mean little after a wrong one.
        ASSERT_EQ(written.size(), step.entries.size());
        for (size_t i = 0; i < written.size(); ++i) {
            EXPECT_EQ(written[i].Number, step.entries[i].number);
            EXPECT_EQ(written[i].Direction, step.entries[i].direction);
            // Only the start is compared, but a failure prints the whole text.
            EXPECT_EQ(written[i].Text.substr(0, step.entries[i].textStart.size()), step.entries[i].textStart)
                << written[i].Text;
        }
        // Goes through the file on disk rather than the live Health, so writing and parsing are
        // tested together. A fault ends the test, as there would be nothing sound to report on.
        const HealthRead health = ParseHealth(test::ReadFileBytes(program.File(kServiceHealthFileName)));
        ASSERT_EQ(health.Fault, HealthReadFault::None);
        // The report gets the present time apart from the file. UtcTimeOf keeps the times in the
        // lines the same in whatever time zone the test runs.
        const StatusReport report = ReportStatus(true, health, clock.UnixSeconds(), {}, test::UtcTimeOf);
        EXPECT_EQ(report.Code, step.code);
        EXPECT_EQ(report.Lines, step.lines);
    }

    const HealthSnapshot snapshot = service->Health.Snapshot();
    // a.txt, b.txt and c.txt, with 6, 7 and 6 bytes. The two failed posts of b.txt add nothing; it
    // counts once, when it got through.
    EXPECT_EQ(snapshot.Upload.Files, 3u);
    EXPECT_EQ(snapshot.Upload.Bytes, 6u + 7u + 6u);
    // Only d.txt, 7 bytes; e.bin never got past the reserve.
    EXPECT_EQ(snapshot.Download.Files, 1u);
    EXPECT_EQ(snapshot.Download.Bytes, 7u);
    // The figures follow from the steps: 1706700300 is 11:25 UTC, the post of c.txt, and
    // 1706702160 is 11:56, the arrival of d.txt. The 2 download failures are the two stops at the
    // reserve, and 660 seconds are the 11 minutes e.bin has been listed.
    EXPECT_EQ(test::ReadFileBytes(metrics.File(kMetricsFileName)),
        "# HELP zofa_sentrel_up Whether the ZOFA Sentrel service runs (1); a clean stop writes 0.\n"
        "# TYPE zofa_sentrel_up gauge\n"
        "zofa_sentrel_up 1\n"
        "# HELP zofa_sentrel_paused Whether the direction is paused after a failure.\n"
        "# TYPE zofa_sentrel_paused gauge\n"
        "zofa_sentrel_paused{direction=\"upload\"} 0\n"
        "zofa_sentrel_paused{direction=\"download\"} 1\n"
        "# HELP zofa_sentrel_last_success_timestamp_seconds When the direction last succeeded at a kind of step, in Unix "
        "seconds; 0 before the first success.\n"
        "# TYPE zofa_sentrel_last_success_timestamp_seconds gauge\n"
        "zofa_sentrel_last_success_timestamp_seconds{direction=\"upload\",kind=\"post\"} 1706700300\n"
        "zofa_sentrel_last_success_timestamp_seconds{direction=\"download\",kind=\"fetch\"} 1706702160\n"
        "zofa_sentrel_last_success_timestamp_seconds{direction=\"download\",kind=\"confirmation\"} 1706702160\n"
        "# HELP zofa_sentrel_consecutive_failures Failures of the direction since its last success.\n"
        "# TYPE zofa_sentrel_consecutive_failures gauge\n"
        "zofa_sentrel_consecutive_failures{direction=\"upload\"} 0\n"
        "zofa_sentrel_consecutive_failures{direction=\"download\"} 2\n"
        "# HELP zofa_sentrel_transfers_total Files the direction moved since the service started.\n"
        "# TYPE zofa_sentrel_transfers_total counter\n"
        "zofa_sentrel_transfers_total{direction=\"upload\"} 3\n"
        "zofa_sentrel_transfers_total{direction=\"download\"} 1\n"
        "# HELP zofa_sentrel_transferred_bytes_total Bytes of the files the direction moved since the service started.\n"
        "# TYPE zofa_sentrel_transferred_bytes_total counter\n"
        "zofa_sentrel_transferred_bytes_total{direction=\"upload\"} 19\n"
        "zofa_sentrel_transferred_bytes_total{direction=\"download\"} 7\n"
        "# HELP zofa_sentrel_upload_backlog_files Files waiting in the upload folder.\n"
        "# TYPE zofa_sentrel_upload_backlog_files gauge\n"
        "zofa_sentrel_upload_backlog_files 0\n"
        "# HELP zofa_sentrel_upload_backlog_oldest_seconds How long the oldest file has waited in the upload folder, "
        "since the service first saw it.\n"
        "# TYPE zofa_sentrel_upload_backlog_oldest_seconds gauge\n"
        "zofa_sentrel_upload_backlog_oldest_seconds 0\n"
        "# HELP zofa_sentrel_download_pending_files Listed files still missing in the download folder.\n"
        "# TYPE zofa_sentrel_download_pending_files gauge\n"
        "zofa_sentrel_download_pending_files 1\n"
        "# HELP zofa_sentrel_download_pending_oldest_seconds How long the oldest listed file has been missing, since "
        "the service first saw it listed.\n"
        "# TYPE zofa_sentrel_download_pending_oldest_seconds gauge\n"
        "zofa_sentrel_download_pending_oldest_seconds 660\n"
        "# HELP zofa_sentrel_build_info The version of the service program, as a label; always 1.\n"
        "# TYPE zofa_sentrel_build_info gauge\n"
        "zofa_sentrel_build_info{version=\"1.2.1\"} 1\n");
}

}  // namespace
}  // namespace zsr
