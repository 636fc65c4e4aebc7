// The foreground service: start, readiness, ticks, stop.
#include "service/frame/ForegroundService.h"

#include "platform/event_log.h"
#include "platform/event_loop.h"
#include "platform/service_process_guard.h"
#include "platform/service_notify.h"
#include "platform/stop_request.h"
#include "service/frame/OneServiceProcess.h"
#include "service/frame/ServiceCommands.h"
#include "service/frame/ServiceStateFollower.h"
#include "service/host/ZSRService.h"

namespace zsr {

namespace {

void ReportServiceFailure(const std::string& operation, const std::string& message)
{
    platform::ReportEventLogError(kServiceName, "Service failed on " + operation + ": " + message);
}

}  // namespace

int RunForegroundService(const std::string& programFolder, const std::string& programFileName)
{
    // First, before any thread: a stop request that comes during the start waits for it.
    platform::StopRequests stopRequests;
    // Held until the service module and its logs are gone.
    platform::ServiceProcessGuard processGuard(programFolder);
    platform::EventLoop loop;
    TZSRService service(loop, programFolder);
    loop.SetErrorHandler([&](const std::string& message) { platform::ReportEventLogError(programFileName, message); });

    // An earlier process of this folder may still end its last tick.
    try {
        if (!processGuard.Acquire(kServiceProcessWaitBound, std::chrono::seconds(2), [] {})) {
            platform::ReportEventLogError(kServiceName, ServiceProcessWaitFailure());
            return 1;
        }
    } catch (const std::exception& failure) {
        ReportServiceFailure("start", failure.what());
        return 1;
    }
    ServiceStatePublisher statePublisher(programFolder);
    ServiceStateFollower state(service, statePublisher);

    try {
        service.ServiceStart();
    } catch (const std::exception& failure) {
        ReportServiceFailure("start", failure.what());
        return 1;
    }
    state.SetRunning(true);
    platform::NotifyServiceManager("READY=1");

    // The stop runs beside a tick that may be under way: it only switches the
    // timers off and asks the loop to end once that tick has returned.
    stopRequests.Watch([&] {
        platform::NotifyServiceManager("STOPPING=1");
        state.SetRunning(false);
        try {
            service.ServiceStop();
        } catch (const std::exception& failure) {
            ReportServiceFailure("stop", failure.what());
        }
        loop.Quit();
    });
    loop.Run();
    stopRequests.StopWatching();
    return 0;
}

}  // namespace zsr
