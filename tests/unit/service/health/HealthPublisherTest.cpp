// The publisher's writes: the health file and the metrics file as the
// snapshot stands, the status line only when it changed, one entry per start
// for a metrics folder that cannot be written, and a clean stop's last word.
#include "service/health/HealthPublisher.h"

#include <gtest/gtest.h>

#include "common/ProgramFolder.h"
#include "platform/paths.h"
#include "service/health/MetricsText.h"
#include "tests/support/TempDir.h"
#include "tests/unit/service/health/UtcTime.h"

namespace zsr {
namespace {

using test::ReadFileBytes;

// Lets a HealthPublisher write into a temporary folder and reads the files back. The recorder
// holds the health data, the publisher turns its snapshot into the health file, the metrics file
// and the status line, and the fixture collects the event entries and lines that come out. The
// recorder has to be started first, since that call names the metrics folder. Time comes from a
// manual clock and moves only when a test advances it.
class Publisher : public testing::Test {
protected:
    Publisher()
    {
        recorder.SetEventReport([this](const platform::EventEntry& entry) { entries.push_back(entry); });
    }

    void Start(const std::string& metricsFolder)
    {
        recorder.Start({true, "/up/", "*.txt", true, "/down/", metricsFolder});
    }
    HealthOutlets Outlets()
    {
        // The callbacks capture the fixture, so a publisher made from them may not outlive it.
        return {folder.File(kServiceHealthFileName), "1.2.3",
            [this](const HealthPlaces&, const std::vector<std::string>&) {
                ++counts;
                // One name waits for the upload; the download's nullopt stands for a count that
                // could not be made.
                return BacklogNames {std::vector<std::string> {"waiting.txt"}, std::nullopt};
            },
            [this](const std::string& line) { lines.push_back(line); }, test::UtcTimeOf};
    }
    std::string Metrics() const { return ReadFileBytes(folder.File(kMetricsFileName)); }

    test::TempDir folder;
    ManualClock clock;
    // Has to stay below the clock, which it is constructed with: members are initialized in the
    // order of their declaration.
    HealthRecorder recorder {clock};
    std::vector<platform::EventEntry> entries;
    std::vector<std::string> lines;
    int counts = 0;
};

TEST_F(Publisher, WritesTheSnapshotAndTheMetricsAsTheyStand)
{
    Start(folder.Folder());
    recorder.Succeeded(HealthDirection::Upload, SuccessKind::Post, 42, "a.txt");
    HealthPublisher publisher(recorder, Outlets());
    publisher.Publish(true);

    const HealthRead read = ParseHealth(ReadFileBytes(folder.File(kServiceHealthFileName)));
    ASSERT_EQ(read.Fault, HealthReadFault::None);
    // The count made during Publish goes back into the recorder, so the file and a snapshot taken
    // afterwards agree, both with one file waiting.
    EXPECT_EQ(read.Snapshot, recorder.Snapshot());
    EXPECT_EQ(read.Snapshot.Upload.Waiting, 1u);
    EXPECT_EQ(read.Snapshot.Upload.Bytes, 42u);
    EXPECT_EQ(Metrics(), FormatMetrics(read.Snapshot, true, "1.2.3"));
    EXPECT_EQ(counts, 1);
    publisher.Publish(false);
    EXPECT_EQ(counts, 1) << "the backlog is counted only when asked";
}

TEST_F(Publisher, TheStatusLineGoesOutWhenItChanged)
{
    Start("");
    HealthPublisher publisher(recorder, Outlets());
    publisher.Publish(false);
    publisher.Publish(false);
    // The pause ends 660 seconds, or 11 minutes, after the clock's present time; the expected
    // "12:11:00" therefore means that the clock stands at 12:00:00.
    recorder.Paused(HealthDirection::Download, {FailureStep::List, 500, 0}, "r", clock.UnixSeconds() + 660);
    publisher.Publish(false);
    // Three publishes give two lines: the second found the same text as the first and sent
    // nothing.
    EXPECT_EQ(lines,
        (std::vector<std::string> {
            "Upload: OK, no post yet, 0 waiting; Download: OK, no fetch yet, 0 listed files waiting",
            "Upload: OK, no post yet, 0 waiting; Download: PAUSED until 12:11:00 after a failed list (HTTP 500), 0 listed "
            "files waiting",
        }));
}

TEST_F(Publisher, AMetricsFolderThatCannotBeWrittenIsToldOncePerStart)
{
    const std::string missing = folder.File("no such folder");
    Start(missing);
    // Each round makes a new publisher, which is what counts as a start here; the recorder is
    // started only once. Four failing writes thus give two entries.
    for (int start = 0; start < 2; ++start) {
        HealthPublisher publisher(recorder, Outlets());
        publisher.Publish(true);
        publisher.Publish(false);
    }
    ASSERT_EQ(entries.size(), 2u);
    for (const platform::EventEntry& entry : entries) {
        EXPECT_EQ(entry.Number, platform::EventNumber::MetricsFolder);
        // rfind with position 0 tests whether the text begins with this prefix. What follows is
        // the reason for the failure, which differs between systems.
        EXPECT_EQ(entry.Text.rfind("The metrics file \"" + missing + std::string(1, platform::kPathSeparator)
                          + "zofa_sentrel.prom\" cannot be written: ",
                      0),
            0u)
            << entry.Text;
        EXPECT_EQ(entry.Direction, "");
    }
    const HealthRead read = ParseHealth(ReadFileBytes(folder.File(kServiceHealthFileName)));
    EXPECT_EQ(read.Fault, HealthReadFault::None) << "the health file is written all the same";
}

TEST_F(Publisher, ACleanStopLeavesTheMetricsSayingTheServiceIsDown)
{
    Start(folder.Folder());
    HealthPublisher publisher(recorder, Outlets());
    publisher.Start();
    // The line breaks on both sides make the search match a whole line, so neither a longer value
    // nor a comment naming the metric can satisfy it.
    EXPECT_NE(Metrics().find("\nzofa_sentrel_up 1\n"), std::string::npos);
    publisher.Stop();
    EXPECT_NE(Metrics().find("\nzofa_sentrel_up 0\n"), std::string::npos);
    EXPECT_EQ(lines.size(), 1u) << "no status line after the stop";
}

}  // namespace
}  // namespace zsr
