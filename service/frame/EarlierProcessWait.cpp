/*
 * Waits for the folder's guard and leaves one event-log entry when the bound runs out.
 */
#include "service/frame/EarlierProcessWait.h"

namespace zsr {

std::string EarlierProcessWaitFailure()
{
    return ServiceFailedOnText("start", "an earlier service process of this folder did not end within "
        + std::to_string(kEarlierProcessWaitBound.count()) + " seconds");
}

bool AwaitEarlierProcess(platform::ServiceProcessGuard& guard, const ServiceEventLog& eventLog,
    const std::function<void()>& stillWaiting)
{
    if (guard.Acquire(kEarlierProcessWaitBound, std::chrono::seconds(2), stillWaiting))
        return true;
    // An exception out of Acquire passes this line by, so the caller has to report that one.
    eventLog.ServiceFailed(EarlierProcessWaitFailure());
    return false;
}

}  // namespace zsr
