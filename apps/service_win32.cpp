// ZOFASentrelService on Windows: /install and /uninstall register the service
// with the Service Control Manager; without a switch the program is the
// service "ZSRService": the main thread serves TZSRService's ticks, a
// dispatcher thread talks to the manager, a worker thread serves its requests.
#include <optional>
#include <thread>

#include "platform/event_loop.h"
#include "platform/paths.h"
#include "platform/service_dispatcher.h"
#include "platform/service_process_guard.h"
#include "service/frame/CommandLine.h"
#include "service/frame/OneServiceProcess.h"
#include "service/frame/ServiceCommands.h"
#include "service/frame/ServiceControlFrame.h"
#include "service/frame/ServiceEventLog.h"
#include "service/frame/ServiceStateFollower.h"

namespace {

// Reports to the manager; a refused report goes to the event log.
class ManagerOutlet final : public zsr::ServiceFrameOutlet {
public:
    ManagerOutlet(zsr::platform::ServiceStatusReport report, const zsr::ServiceEventLog& eventLog)
        : m_report(std::move(report))
        , m_eventLog(eventLog)
    {
    }

    void ReportStatus(zsr::ServiceStatus status, bool acceptsControls, uint32_t waitHintMs) override
    {
        try {
            m_report(static_cast<uint32_t>(status), acceptsControls, waitHintMs);
        } catch (const std::exception& failure) {
            ReportError(failure.what());
        }
    }
    void ReportError(const std::string& text) override { m_eventLog.ServiceFailed(text); }

private:
    zsr::platform::ServiceStatusReport m_report;
    const zsr::ServiceEventLog& m_eventLog;
};

int RunAsService(const std::string& programFolder, const zsr::ServiceEventLog& eventLog)
{
    // Held until everything of the service, its logs' last write included, is gone.
    zsr::platform::ServiceProcessGuard processGuard(programFolder + zsr::kServiceLockFileName);
    zsr::platform::EventLoop loop;
    zsr::TZSRService service(loop, programFolder);
    service.SetEventLogReport([&](const std::string& text) { eventLog.ServiceFailed(text); });
    loop.SetErrorHandler([&](const std::string& message) { eventLog.ProgramFailed(message); });
    zsr::ServiceStatePublisher statePublisher(programFolder);
    // Made once the guard is held: a second program started by hand must not
    // overwrite what the running service published.
    std::optional<zsr::ServiceStateFollower> state;

    std::unique_ptr<ManagerOutlet> outlet;
    std::unique_ptr<zsr::ServiceControlFrame> frame;
    const zsr::ServiceHandlers handlers {
        [&](const std::function<void()>& stillWaiting) {
            if (processGuard.Acquire(zsr::kServiceProcessWaitBound, std::chrono::seconds(2), stillWaiting)) {
                state.emplace(service, statePublisher);
                return true;
            }
            eventLog.ServiceFailed(zsr::ServiceProcessWaitFailure());
            return false;
        },
        [&] { service.ServiceStart(); },
        [&] { service.ServiceStop(); },
        [&](bool running) {
            if (state)
                state->SetRunning(running);
        },
    };

    int exitCode = 0;
    std::thread dispatcher([&] {
        try {
            zsr::platform::RunServiceDispatcher(zsr::kServiceName, [&](const zsr::platform::ServiceStatusReport& report) {
                outlet = std::make_unique<ManagerOutlet>(report, eventLog);
                frame = std::make_unique<zsr::ServiceControlFrame>(*outlet, handlers);
                return zsr::platform::ServiceWorker {[&] { return frame->Start(); },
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

}  // namespace

int main(int argc, char* argv[])
{
    const zsr::CommandLine commandLine = zsr::ParseCommandLine({argv + 1, argv + argc});
    const std::string programPath = zsr::platform::RunningProgramPath();
    if (commandLine.Install || commandLine.Uninstall) {
        zsr::SystemUserMessages messages;
        return zsr::RunServiceCommand(commandLine, zsr::platform::OpenServiceManager, messages, programPath);
    }
    return RunAsService(zsr::platform::RunningProgramFolder(), zsr::ServiceEventLog(programPath));
}
