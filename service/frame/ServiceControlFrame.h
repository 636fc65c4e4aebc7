// The service's answers to the Service Control Manager, on the worker
// thread: the start, the table of control requests and the states reported
// with them. The Win32 dispatcher (platform/service_dispatcher.h) carries the
// requests here and the reports back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zsr {

// The manager's numbers for states and requests.
enum class ServiceStatus : uint32_t {
    Stopped = 1, StartPending = 2, StopPending = 3, Running = 4, ContinuePending = 5, PausePending = 6, Paused = 7
};
enum ServiceControlCode : uint32_t { ControlStop = 1, ControlPause = 2, ControlContinue = 3, ControlInterrogate = 4, ControlShutdown = 5 };

inline constexpr uint32_t kServiceWaitHintMs = 5000;

// Where the frame reports to: the manager's status and the event log.
class ServiceFrameOutlet {
public:
    virtual ~ServiceFrameOutlet() = default;
    // `acceptsControls`: false while the start is pending and once stopped.
    virtual void ReportStatus(ServiceStatus status, bool acceptsControls, uint32_t waitHintMs) = 0;
    // An error entry under the source "ZSRService".
    virtual void ReportError(const std::string& text) = 0;
};

struct ServiceHandlers {
    // Runs before the start handler, may wait; calls `stillWaiting` now and
    // then. False: the start fails, the handler has said why.
    std::function<bool(const std::function<void()>& stillWaiting)> BeforeStart;
    std::function<void()> ServiceStart;
    std::function<void()> ServiceStop;
    // Told when the running state begins and ends (the tray state channel).
    std::function<void(bool running)> RunningChanged;
};

class ServiceControlFrame {
public:
    ServiceControlFrame(ServiceFrameOutlet& outlet, ServiceHandlers handlers);

    // The start request: start pending, BeforeStart, ServiceStart, running.
    // False when the start failed: the worker ends and stopped follows.
    bool Start();

    // One control request; true when the worker ends with it.
    bool Control(uint32_t code);

    // An error escaped the worker's loop, which has ended: its entry, under
    // "ZSRService" like the requests' own.
    void ExecuteFailed(const std::string& message);

    ServiceStatus Status() const { return m_status; }

private:
    void Report(ServiceStatus status);
    bool Serve(uint32_t code);

    ServiceFrameOutlet& m_outlet;
    ServiceHandlers m_handlers;
    ServiceStatus m_status = ServiceStatus::Stopped;
};

}  // namespace zsr
