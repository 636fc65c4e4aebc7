// A starting service waits for an earlier process of the same program folder
// to end: its last tick may still transfer after "stopped". How long it
// waits, the wait itself, and the event-log text when it gives up.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/service_process_guard.h"
#include "service/frame/ServiceEventLog.h"

namespace zsr {

// Long enough for a fetch or post that the HTTP clients' time-outs still let
// run; short enough that a hung process is reported within minutes.
inline constexpr std::chrono::seconds kEarlierProcessWaitBound {120};

// "Service failed on start: an earlier service process of this folder did not
// end within 120 seconds"
std::string EarlierProcessWaitFailure();

// Takes the folder's guard, waiting up to kEarlierProcessWaitBound and
// calling `stillWaiting` every two seconds meanwhile. True once held; after
// the bound the event log is told and the answer is false. Throws what the
// guard throws when it cannot be made at all.
bool AwaitEarlierProcess(platform::ServiceProcessGuard& guard, const ServiceEventLog& eventLog,
    const std::function<void()>& stillWaiting);

}  // namespace zsr
