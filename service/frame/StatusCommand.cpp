/*
 * Answers /status from outside the service process: it reads the state and the health file the
 * service left in the program folder, has them judged against the age limits, prints the lines and
 * returns the report's code as the exit code.
 */
#include "service/frame/StatusCommand.h"

#include "common/ProgramFolder.h"
#include "common/state/ServiceStateChannel.h"
#include "platform/clock.h"
#include "platform/console_output.h"
#include "platform/safe_file.h"

namespace zsr {
namespace {

// A real health file holds a few hundred bytes.
constexpr uint64_t kHealthFileLimit = 64 * 1024;

void Write(const StatusReport& report)
{
    std::string text;
    // Joined first, so the report goes out in a single write.
    for (const std::string& line : report.Lines)
        text += line + "\n";
    platform::WriteToConsole(text);
}

}  // namespace

HealthRead ReadHealthFile(const std::string& programFolder)
{
    std::string bytes;
    const platform::FileResult result = platform::ReadSmallFile(programFolder + kServiceHealthFileName, bytes, kHealthFileLimit);
    // A missing file is kept apart from one that exists but can't be read, so the report can tell
    // the two cases apart.
    if (result.status == platform::FileStatus::Missing)
        return {HealthReadFault::Missing, {}};
    if (result.status != platform::FileStatus::Ok)
        return {HealthReadFault::Unreadable, {}};
    return ParseHealth(bytes);
}

int RunStatusCommand(const std::string& programFolder, const CommandLine& commandLine)
{
    const StatusAgesRead ages = ReadStatusAges(commandLine.WarnAge, commandLine.CritAge);
    // Refused age values end the command here: neither the state nor the health file is read.
    const StatusReport report = ages.Refusal ? *ages.Refusal
                                             : ReportStatus(ReadServiceState(programFolder).Running,
                                                   ReadHealthFile(programFolder), platform::UnixNow(), ages.Ages,
                                                   platform::LocalTimeAt);
    Write(report);
    return static_cast<int>(report.Code);
}

}  // namespace zsr
