// The rules of the numbered entries: one warning when a direction starts
// failing, one notice when it works again, however long it fails; one each way
// when the oldest waiting file passes and drops below 30 minutes; one per
// pause at the disk reserve. And what a snapshot says of a pause's end.
#include "service/health/HealthRecorder.h"

#include <gtest/gtest.h>

namespace zsr {
namespace {

using platform::EventNumber;

// Feeds a HealthRecorder with successes, failures, pauses and backlog counts and checks the event
// entries, the snapshot and the change notices that result. The fixture moves a manual clock by
// hand, so the time limits can be tested to the second. Entries collect until a test takes them
// with Written, which empties the list, so each comparison covers only what happened since the one
// before. Upload and download are followed separately within one recorder.
struct Entry {
    EventNumber number;
    std::string text;
    std::string direction;
    friend bool operator==(const Entry&, const Entry&) = default;
};

// GoogleTest finds this function through the namespace of Entry and uses it to show a mismatch;
// the cast prints the event's number.
void PrintTo(const Entry& entry, std::ostream* out)
{
    *out << static_cast<int>(entry.number) << " [" << entry.direction << "] " << entry.text;
}

class Recorder : public testing::Test {
protected:
    Recorder()
    {
        recorder.SetEventReport([this](const platform::EventEntry& entry) {
            entries.push_back({entry.Number, entry.Text, entry.Direction});
        });
        recorder.SetChangeObserver([this] { ++changes; });
        recorder.Start({true, "/up/", "*.txt", true, "/down/", ""});
        // Starting may itself count as a change, so the counter is cleared afterwards and the
        // tests begin at zero.
        changes = 0;
    }
    // The entries written since the last call.
    std::vector<Entry> Written() { return std::exchange(entries, {}); }
    // The LL suffix makes the multiplication 64 bits wide, so a long advance cannot overflow an
    // int.
    void Advance(int seconds) { clock.AdvanceMilliseconds(seconds * 1000LL); }
    int64_t Now() const { return clock.UnixSeconds(); }

    ManualClock clock;
    // Declared after the clock because it is constructed with it.
    HealthRecorder recorder {clock};
    std::vector<Entry> entries;
    int changes = 0;
};

TEST_F(Recorder, AFailingDirectionWarnsOnceAndTellsOnceWhenItWorksAgain)
{
    // The leading blank is deliberate: the expected entry has a single blank after the colon, so
    // the recorder has to trim the reason.
    const std::string reason = " -> Suspend on exception (getFileList) : Root element expected (line 1, column 1)";
    for (int pause = 0; pause < 3; ++pause) {
        // The braces hold the failed step, the HTTP status and the socket error. A status of 500
        // shows as "(HTTP 500)"; where both are 0, as in the fetch further down, the text has no
        // brackets.
        recorder.Paused(HealthDirection::Download, {FailureStep::List, 500, 0}, reason, Now() + 660);
        // Lets the pause run out before the next one. The end of a pause is no success, so the run
        // of failures continues and the later pauses add no entry.
        Advance(660);
    }
    EXPECT_EQ(Written(), (std::vector<Entry> {{EventNumber::DownloadPaused,
                             "The download is paused after a failed list (HTTP 500): -> Suspend on exception "
                             "(getFileList) : Root element expected (line 1, column 1)",
                             "download"}}));
    EXPECT_EQ(recorder.Snapshot().Download.Pauses, 3u);
    EXPECT_EQ(recorder.Snapshot().Download.Failures, 3u);

    recorder.Succeeded(HealthDirection::Download, SuccessKind::Confirmation);
    EXPECT_EQ(Written(), std::vector<Entry> {}) << "a confirmation ends no run of failures";
    EXPECT_EQ(recorder.Snapshot().Download.Pauses, 3u);

    // The first list ends the run and writes the notice; the second finds the direction working
    // and writes nothing.
    recorder.Succeeded(HealthDirection::Download, SuccessKind::List);
    recorder.Succeeded(HealthDirection::Download, SuccessKind::List);
    EXPECT_EQ(Written(), (std::vector<Entry> {{EventNumber::DownloadWorking,
                             "The download works again: a list was loaded", "download"}}));
    EXPECT_EQ(recorder.Snapshot().Download.Pauses, 0u);
    EXPECT_EQ(recorder.Snapshot().Download.Failures, 0u);

    // Both directions fail before either recovers, which shows that each keeps its own run. The
    // reason's trailing blank is trimmed too, and a socket error takes the place of the HTTP
    // status in the text.
    recorder.Paused(HealthDirection::Upload, {FailureStep::Post, 0, 10061}, "Suspend on exception ... [  ] ", Now() + 600);
    recorder.Paused(HealthDirection::Download, {FailureStep::Fetch, 0, 0}, "x", Now() + 600);
    recorder.Succeeded(HealthDirection::Upload, SuccessKind::Post, 12, "a.txt");
    recorder.Succeeded(HealthDirection::Download, SuccessKind::Fetch, 7, "b.txt");
    EXPECT_EQ(Written(),
        (std::vector<Entry> {
            {EventNumber::UploadPaused,
                "The upload is paused after a failed post (socket error 10061): Suspend on exception ... [  ]", "upload"},
            {EventNumber::DownloadPaused, "The download is paused after a failed fetch: x", "download"},
            {EventNumber::UploadWorking, "The upload works again: a post succeeded", "upload"},
            {EventNumber::DownloadWorking, "The download works again: a file was fetched", "download"},
        }));
}

TEST_F(Recorder, EveryPauseAtTheDiskReserveTellsOnce)
{
    const std::string reason = " -> Suspend on exception (getFile) : Disk nearly full";
    // One pause gives two entries here: the direction starts failing, and the disk reserve has an
    // entry of its own.
    recorder.Paused(HealthDirection::Download, {FailureStep::DiskReserve, 0, 0}, reason, Now() + 600);
    EXPECT_EQ(Written(),
        (std::vector<Entry> {
            {EventNumber::DownloadPaused,
                "The download is paused after the disk reserve: -> Suspend on exception (getFile) : Disk nearly full",
                "download"},
            {EventNumber::DiskReserve, "A fetch stopped at the disk reserve: -> Suspend on exception (getFile) : Disk "
                                       "nearly full",
                "download"},
        }));
    Advance(660);
    // No success came in between, so the direction still counts as failing and the general warning
    // is not repeated; only the disk reserve speaks again.
    recorder.Paused(HealthDirection::Download, {FailureStep::DiskReserve, 0, 0}, reason, Now() + 600);
    const std::vector<Entry> second = Written();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].number, EventNumber::DiskReserve);
}

TEST_F(Recorder, WaitingFilesTellOnceWhenTheOldestPassesThirtyMinutesAndOnceWhenNoneHas)
{
    const std::vector<std::string> two {"a.txt", "b.txt"};
    recorder.BacklogCounted(HealthDirection::Upload, two);
    // One second short of the limit, 1799 of 1800 seconds, must stay quiet. The Advance(1) below
    // reaches exactly 30 minutes, which already counts as having waited that long.
    Advance(30 * 60 - 1);
    recorder.BacklogCounted(HealthDirection::Upload, two);
    EXPECT_EQ(Written(), std::vector<Entry> {});
    Advance(1);
    recorder.BacklogCounted(HealthDirection::Upload, two);
    // A new name raises the count to 3 but writes no second entry, as the warning still stands;
    // its text keeps the 2 of the moment it was written.
    recorder.BacklogCounted(HealthDirection::Upload, std::vector<std::string> {"a.txt", "b.txt", "c.txt"});
    recorder.BacklogCounted(HealthDirection::Upload, std::nullopt);
    EXPECT_EQ(Written(), (std::vector<Entry> {{EventNumber::UploadWaiting,
                             "A file has waited 30 minutes for the upload (2 waiting)", "upload"}}));
    EXPECT_EQ(recorder.Snapshot().Upload.Waiting, 3u) << "a count that could not be made changes nothing";

    // The two old files are gone, and c.txt was first seen at this very moment, so its age is 0
    // and the warning is cleared although a file still waits.
    recorder.BacklogCounted(HealthDirection::Upload, std::vector<std::string> {"c.txt"});
    EXPECT_EQ(Written(), (std::vector<Entry> {{EventNumber::UploadWaitingCleared,
                             "No file has waited 30 minutes for the upload any more (1 waiting)", "upload"}}));

    recorder.BacklogCounted(HealthDirection::Download, std::vector<std::string> {"d.bin"});
    // One minute past the limit shows that the warning names the real age, 31 minutes, while the
    // clearing text names the limit of 30.
    Advance(31 * 60);
    recorder.BacklogCounted(HealthDirection::Download, std::vector<std::string> {"d.bin"});
    // An empty list is a count of zero and clears the warning, unlike nullopt above, which leaves
    // everything as it was.
    recorder.BacklogCounted(HealthDirection::Download, std::vector<std::string> {});
    EXPECT_EQ(Written(),
        (std::vector<Entry> {
            {EventNumber::DownloadWaiting, "A listed file has been missing 31 minutes in the download folder (1 missing)",
                "download"},
            {EventNumber::DownloadWaitingCleared, "No listed file has been missing 30 minutes any more (0 missing)",
                "download"},
        }));
}

TEST_F(Recorder, AMovedFileWaitsNoMoreAndItsAgeCountsFromWhenItWasFirstSeen)
{
    recorder.SetListedNames({"a.bin", "b.bin"});
    recorder.BacklogCounted(HealthDirection::Download, recorder.ListedNames());
    const int64_t firstSeen = Now();
    Advance(90);
    // c.bin joins 90 seconds later. The two known names keep the time they were first seen, so the
    // oldest age does not start again with each count.
    recorder.BacklogCounted(HealthDirection::Download, std::vector<std::string> {"a.bin", "b.bin", "c.bin"});
    EXPECT_EQ(recorder.Snapshot().Download.OldestWaitingSince, firstSeen);
    // A fetch that names its file takes it off the waiting files at once, without a new count.
    // After both fetches only c.bin is left, first seen now, and the bytes add up to 10 + 20 = 30.
    recorder.Succeeded(HealthDirection::Download, SuccessKind::Fetch, 10, "a.bin");
    recorder.Succeeded(HealthDirection::Download, SuccessKind::Fetch, 20, "b.bin");
    const HealthSnapshot snapshot = recorder.Snapshot();
    EXPECT_EQ(snapshot.Download.Waiting, 1u);
    EXPECT_EQ(snapshot.Download.OldestWaitingSince, Now());
    EXPECT_EQ(snapshot.Download.Files, 2u);
    EXPECT_EQ(snapshot.Download.Bytes, 30u);
    EXPECT_EQ(recorder.ListedNames(), std::vector<std::string> {}) << "the fetched names are counted no more";
}

TEST_F(Recorder, APauseShowsUntilItsEndAndAStartCountsAnew)
{
    recorder.Paused(HealthDirection::Upload, {FailureStep::Post, 500, 0}, "r", Now() + 660);
    const int64_t until = Now() + 660;
    EXPECT_EQ(recorder.Snapshot().Upload.Mode, DirectionMode::Paused);
    EXPECT_EQ(recorder.Snapshot().Upload.PausedUntil, until);
    EXPECT_EQ(recorder.Snapshot().Upload.LastContact, Now()) << "a failing answer is contact";
    // Checks the pause's end on both sides: at 659 seconds it still shows, at 660 the snapshot
    // says Working and PausedUntil is 0, with no call to the recorder in between.
    Advance(659);
    EXPECT_EQ(recorder.Snapshot().Upload.Mode, DirectionMode::Paused);
    Advance(1);
    EXPECT_EQ(recorder.Snapshot().Upload.Mode, DirectionMode::Working);
    EXPECT_EQ(recorder.Snapshot().Upload.PausedUntil, 0);
    EXPECT_EQ(recorder.Snapshot().Upload.Pauses, 1u) << "the count stands until a success";

    // Starts again with the upload switched off, so its mode is Off, and the pause and failure
    // from before must not show through.
    recorder.Start({false, "/", "*.txt", true, "/down/", ""});
    const HealthSnapshot started = recorder.Snapshot();
    EXPECT_EQ(started.Started, Now());
    EXPECT_EQ(started.Upload.Mode, DirectionMode::Off);
    EXPECT_EQ(started.Upload.Pauses, 0u);
    EXPECT_EQ(started.Upload.LastFailureTime, 0);
}

// Only what the file must show at once wakes the publisher: a transfer, a
// pause, the end of a run of failures; not a plain contact or a failure
// repeated every second.
TEST_F(Recorder, OnlyChangesWorthAWriteAreTold)
{
    recorder.Contacted(HealthDirection::Upload);
    // Nothing had failed yet, so this list ends no run and is not told; the same call after the
    // two failures below is.
    recorder.Succeeded(HealthDirection::Download, SuccessKind::List);
    recorder.Succeeded(HealthDirection::Download, SuccessKind::Confirmation);
    recorder.Failed(HealthDirection::Download, {FailureStep::Fetch, 404, 0});
    recorder.Failed(HealthDirection::Download, {FailureStep::Fetch, 404, 0});
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(recorder.Snapshot().Download.Failures, 2u);
    recorder.Succeeded(HealthDirection::Download, SuccessKind::List);
    EXPECT_EQ(changes, 1) << "the run of failures ended";
    recorder.Succeeded(HealthDirection::Upload, SuccessKind::Post, 5, "a.txt");
    recorder.Paused(HealthDirection::Upload, {FailureStep::Post, 500, 0}, "r", Now() + 660);
    // One for the ended run, one for the post and one for the pause.
    EXPECT_EQ(changes, 3);
}

}  // namespace
}  // namespace zsr
