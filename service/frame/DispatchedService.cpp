// The Windows service: start, the manager's requests, ticks, stop.
#include "service/frame/DispatchedService.h"

#include <memory>
#include <optional>
#include <thread>

#include "common/ProgramFolder.h"
#include "platform/event_loop.h"
#include "platform/service_dispatcher.h"
#include "platform/service_process_guard.h"
#include "service/frame/EarlierProcessWait.h"
#include "service/frame/ServiceHealth.h"
#include "service/frame/ServiceControlFrame.h"
#include "service/frame/ServiceStateFollower.h"
#include "service/host/ZSRService.h"

namespace zsr {
namespace {

// Reports to the manager; a refused report goes to the event log.
class ManagerOutlet final : public ServiceFrameOutlet {
public:
    ManagerOutlet(platform::ServiceStatusReport report, const ServiceEventLog& eventLog)
        : m_report(std::move(report))
        , m_eventLog(eventLog)
    {
    }

    void ReportStatus(ServiceStatus status, bool acceptsControls, uint32_t waitHintMs) override
    {
        try {
            m_report(static_cast<uint32_t>(status), acceptsControls, waitHintMs);
        } catch (const std::exception& failure) {
            ReportError(failure.what());
        }
    }
    void ReportError(const std::string& text) override { m_eventLog.ServiceFailed(text); }

private:
    platform::ServiceStatusReport m_report;
    const ServiceEventLog& m_eventLog;
};

}  // namespace

int RunDispatchedService(const std::string& programFolder, const ServiceEventLog& eventLog)
{
    // Held until everything of the service, its logs' last write included, is gone.
    platform::ServiceProcessGuard processGuard(programFolder + kServiceLockFileName);
    platform::EventLoop loop;
    TZSRService service(loop, programFolder);
    RouteServiceEvents(service, loop, eventLog);
    ServiceStatePublisher statePublisher(programFolder);
    // Made once the guard is held: a second program started by hand must not
    // overwrite what the running service published.
    std::optional<ServiceStateFollower> state;
    // Published while the service runs; a stop or a shutdown ends it cleanly.
    std::optional<HealthPublisher> health;

    std::unique_ptr<ManagerOutlet> outlet;
    std::unique_ptr<ServiceControlFrame> frame;
    const ServiceHandlers handlers {
        [&](const std::function<void()>& stillWaiting) {
            if (!AwaitEarlierProcess(processGuard, eventLog, stillWaiting))
                return false;
            state.emplace(service, statePublisher);
            return true;
        },
        [&] { service.ServiceStart(); },
        [&] { service.ServiceStop(); },
        [&](bool running) {
            if (state)
                state->SetRunning(running);
            if (running) {
                health.emplace(service.Health, ServiceHealthOutlets(programFolder));
                health->Start();
            } else if (health) {
                health->Stop();
            }
        },
    };

    int exitCode = 0;
    std::thread dispatcher([&] {
        try {
            platform::RunServiceDispatcher(kServiceName, [&](const platform::ServiceStatusReport& report) {
                outlet = std::make_unique<ManagerOutlet>(report, eventLog);
                frame = std::make_unique<ServiceControlFrame>(*outlet, handlers);
                return platform::ServiceWorker {[&] { return frame->Start(); },
                    [&](uint32_t code) { return frame->Control(code); },
                    [&](const std::string& message) { frame->ExecuteFailed(message); }};
            });
        } catch (const std::exception& failure) {
            eventLog.ProgramFailed(failure.what());
            exitCode = 1;
        }
        loop.Quit();
    });
    loop.Run();
    dispatcher.join();
    return exitCode;
}

}  // namespace zsr
