// The sources the service program's entries go under, through a recording
// stand-in for the event log.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/paths.h"
#include "service/frame/ServiceEventLog.h"

namespace zsr {
namespace {

using Entry = std::pair<std::string, std::string>;

// Checks which event-log source each kind of entry is written under, for several program paths. A
// ServiceEventLog gets the path and two recording outlets, one for plain texts and one for
// numbered entries. Failures of service routines and numbered entries must go to ZSRService, other
// program failures to the source named after the program's file.
struct SourceCase {
    const char* name;
    std::string programPath;
    std::string expectedProgramSource;
};

class ServiceEventLogTest : public ::testing::TestWithParam<SourceCase> {};

TEST_P(ServiceEventLogTest, ServiceRoutinesAndNumberedEntriesReportUnderZSRServiceTheRestUnderTheProgramsFileName)
{
    std::vector<Entry> entries;
    std::vector<std::pair<std::string, platform::EventNumber>> numbered;
    const ServiceEventLog log(
        GetParam().programPath,
        [&](const std::string& source, const std::string& text) { entries.emplace_back(source, text); },
        [&](const std::string& source, const platform::EventEntry& entry) {
            // A numbered entry goes into both lists: the first shows its place among the plain
            // ones, the second that its number arrived and that plain entries did not come this
            // way.
            entries.emplace_back(source, entry.Text);
            numbered.emplace_back(source, entry.Number);
        });
    log.ServiceFailed(ServiceFailedOnText("pause", "Access denied"));
    log.ProgramFailed("List index out of bounds (3)");
    log.Report({platform::EventNumber::DownloadPaused, "The download paused", "download"});
    EXPECT_EQ(entries, (std::vector<Entry> {{"ZSRService", "Service failed on pause: Access denied"},
                           {GetParam().expectedProgramSource, "List index out of bounds (3)"},
                           {"ZSRService", "The download paused"}}));
    EXPECT_EQ(numbered, (std::vector<std::pair<std::string, platform::EventNumber>> {
                            {"ZSRService", platform::EventNumber::DownloadPaused}}));
}

const std::string kSeparator(1, platform::kPathSeparator);

// The source is what follows the last separator, extension included; a path without a separator is
// taken whole. The first field becomes part of the test's name, so it must be unique and consist
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(ProgramPaths, ServiceEventLogTest,
    ::testing::Values(
        SourceCase {"InstalledProgram", kSeparator + "opt" + kSeparator + "zofa" + kSeparator + "ZOFASentrelService.exe",
            "ZOFASentrelService.exe"},
        SourceCase {"RenamedCopy", kSeparator + "z s r" + kSeparator + "zsr-service", "zsr-service"},
        SourceCase {"BareName", "ZOFASentrelService", "ZOFASentrelService"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zsr
