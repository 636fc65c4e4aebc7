// POSIX: the health and metrics files are readable by every account whatever
// the service's umask; the metrics file replaces a link at its name instead
// of writing through it (its folder is often another account's), while the
// health file follows the package's link beside the state file's.
#include <filesystem>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/ProgramFolder.h"
#include "service/health/HealthPublisher.h"
#include "service/health/MetricsText.h"
#include "tests/support/TempDir.h"
#include "tests/support/posix/ScopedUmask.h"
#include "tests/unit/service/health/UtcTime.h"

namespace zsr {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;

// Publishes the health and metrics files into temporary folders through a real HealthRecorder and
// HealthPublisher, then looks at what stands at their names. ModeOf asks lstat, which does not
// follow links, so the tests can tell a replaced link from one that was written through. Each test
// prepares its umask or links first and calls PublishOnce afterwards.
mode_t ModeOf(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}

// Start must come before Publish, since it hands the recorder the configuration, the metrics
// folder included.
void PublishOnce(const std::string& healthPath, const std::string& metricsFolder)
{
    ManualClock clock;
    HealthRecorder recorder(clock);
    recorder.Start({true, "/up/", "*.txt", false, "/down/", metricsFolder});
    HealthPublisher publisher(recorder, {healthPath, "1.0.0", {}, {}, test::UtcTimeOf});
    publisher.Publish(false);
}

TEST(HealthFileRights, BothFilesAreReadableByEveryAccountUnderAUmaskOf027)
{
    // A file created with 0666 would end up as 0640 under this umask, so the 0644 below is reached
    // only if the rights are set explicitly.
    const test::ScopedUmask umask(027);
    test::TempDir program;
    test::TempDir metrics;
    PublishOnce(program.File(kServiceHealthFileName), metrics.Folder());
    EXPECT_EQ(ModeOf(program.File(kServiceHealthFileName)) & 07777, 0644u);
    EXPECT_EQ(ModeOf(metrics.File(kMetricsFileName)) & 07777, 0644u);
}

TEST(HealthFileRights, ALinkAtTheMetricsFileIsReplacedNeverFollowed)
{
    test::TempDir program;
    test::TempDir metrics;
    test::TempDir elsewhere;
    WriteFileBytes(elsewhere.File("target"), "not the service's to write");
    fs::create_symlink(elsewhere.File("target"), metrics.File(kMetricsFileName));
    // A link to nothing under a second name. The list of regular files at the end must still hold
    // the metrics file alone.
    fs::create_symlink(elsewhere.File("dangling"), metrics.File("other.prom"));

    PublishOnce(program.File(kServiceHealthFileName), metrics.Folder());
    EXPECT_TRUE(S_ISREG(ModeOf(metrics.File(kMetricsFileName))));
    EXPECT_NE(ReadFileBytes(metrics.File(kMetricsFileName)).find("zofa_sentrel_up 1"), std::string::npos);
    // Writing through the link would have changed this content.
    EXPECT_EQ(ReadFileBytes(elsewhere.File("target")), "not the service's to write");
    EXPECT_EQ(test::RegularFileNames(metrics.Folder()), std::vector<std::string> {kMetricsFileName})
        << "no temporary is left";
}

TEST(HealthFileRights, TheHealthFileIsWrittenWhereThePackagesLinkLeads)
{
    test::TempDir program;
    test::TempDir state;
    // Starts empty, which ParseHealth calls Unreadable; a fault of None below therefore proves
    // that the text arrived here.
    WriteFileBytes(state.File(kServiceHealthFileName), "");
    fs::create_symlink(state.File(kServiceHealthFileName), program.File(kServiceHealthFileName));
    PublishOnce(program.File(kServiceHealthFileName), "");
    // Renaming a new file over the name would have left a regular file in the link's place.
    EXPECT_TRUE(S_ISLNK(ModeOf(program.File(kServiceHealthFileName))));
    EXPECT_EQ(ParseHealth(ReadFileBytes(state.File(kServiceHealthFileName))).Fault, HealthReadFault::None);
}

}  // namespace
}  // namespace zsr
