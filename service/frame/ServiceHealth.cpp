/*
 * Binds the health publisher to the folder's health file, the program's version, the backlog count
 * and the local clock, passing an empty status line on unchanged.
 */
#include "service/frame/ServiceHealth.h"

#include "common/ProgramFolder.h"
#include "common/version/VersionText.h"
#include "platform/clock.h"
#include "service/host/HealthBacklog.h"

namespace zsr {

HealthOutlets ServiceHealthOutlets(const std::string& programFolder, std::function<void(const std::string& line)> statusLine)
{
    return {programFolder + kServiceHealthFileName, VersionText(), CountBacklog, std::move(statusLine),
        platform::LocalTimeAt};
}

}  // namespace zsr
