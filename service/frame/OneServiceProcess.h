// How long a starting service waits for an earlier process of the same
// program folder to end (its last tick may still transfer after "stopped"),
// and the event-log text when it gives up.
#pragma once

#include <chrono>
#include <string>

#include "service/frame/ServiceEventLog.h"

namespace zsr {

// Long enough for a fetch or post that the HTTP clients' time-outs still let
// run; short enough that a hung process is reported within minutes.
inline constexpr std::chrono::seconds kServiceProcessWaitBound {120};

inline std::string ServiceProcessWaitFailure()
{
    return ServiceFailedOnText("start", "an earlier service process of this folder did not end within "
        + std::to_string(kServiceProcessWaitBound.count()) + " seconds");
}

}  // namespace zsr
