// VersionText from the version recorded in the running program's file.
#include "common/version/VersionText.h"

#include "platform/paths.h"

namespace zsr {

std::string FormatVersionText(const platform::FileVersion& version)
{
    return std::to_string(version.Major) + "." + std::to_string(version.Minor) + "."
        + std::to_string(version.Release);
}

std::string VersionText()
{
    const auto version = platform::ReadFileVersion(platform::RunningProgramPath());
    return version ? FormatVersionText(*version) : std::string();
}

}  // namespace zsr
