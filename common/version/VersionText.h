// VersionText: the running program's file version as "major.minor.release";
// both programs show it. The build number is never shown.
#pragma once

#include <string>

#include "platform/version_info.h"

namespace zsr {

// Empty when the running program records no version.
std::string VersionText();

// "major.minor.release" of a version, each in decimal without leading zeros.
std::string FormatVersionText(const platform::FileVersion& version);

}  // namespace zsr
