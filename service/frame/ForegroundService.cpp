// The foreground service: start, readiness, ticks, stop.
#include "service/frame/ForegroundService.h"

#include "common/ProgramFolder.h"
#include "platform/event_loop.h"
#include "platform/service_process_guard.h"
#include "platform/service_notify.h"
#include "platform/stop_request.h"
#include "service/frame/EarlierProcessWait.h"
#include "service/frame/ServiceHealth.h"
#include "service/frame/ServiceStateFollower.h"
#include "service/host/ZSRService.h"

namespace zsr {

int RunForegroundService(const std::string& programFolder, const ServiceEventLog& eventLog)
{
    // First, before any thread: a stop request that comes during the start waits for it.
    platform::StopRequests stopRequests;
    // Held until the service module and its logs are gone.
    platform::ServiceProcessGuard processGuard(programFolder + kServiceLockFileName);
    platform::EventLoop loop;
    TZSRService service(loop, programFolder);
    RouteServiceEvents(service, loop, eventLog);

    // An earlier process of this folder may still end its last tick.
    try {
        if (!AwaitEarlierProcess(processGuard, eventLog, [] {}))
            return 1;
    } catch (const std::exception& failure) {
        eventLog.ServiceFailed(ServiceFailedOnText("start", failure.what()));
        return 1;
    }
    ServiceStatePublisher statePublisher(programFolder);
    ServiceStateFollower state(service, statePublisher);

    try {
        service.ServiceStart();
    } catch (const std::exception& failure) {
        eventLog.ServiceFailed(ServiceFailedOnText("start", failure.what()));
        return 1;
    }
    // The status line systemd shows follows the health.
    HealthPublisher health(service.Health, ServiceHealthOutlets(programFolder, [](const std::string& line) {
        platform::NotifyServiceManager("STATUS=" + line);
    }));
    health.Start();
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
            eventLog.ServiceFailed(ServiceFailedOnText("stop", failure.what()));
        }
        health.Stop();
        loop.Quit();
    });
    loop.Run();
    stopRequests.StopWatching();
    return 0;
}

}  // namespace zsr
