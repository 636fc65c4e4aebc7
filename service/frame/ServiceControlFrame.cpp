// The control table: stop and shutdown end the worker, pause and continue
// change only the reported state, interrogate reports again, any other code
// is accepted and does nothing.
#include "service/frame/ServiceControlFrame.h"

#include <exception>

#include "service/frame/ServiceEventLog.h"

namespace zsr {
namespace {

// Null for a code without a name; Control then puts the number itself in the error entry.
const char* OperationName(uint32_t code)
{
    switch (code) {
    case ControlStop: return "stop";
    case ControlPause: return "pause";
    case ControlContinue: return "continue";
    case ControlInterrogate: return "interrogate";
    case ControlShutdown: return "shutdown";
    default: return nullptr;
    }
}

}  // namespace

ServiceControlFrame::ServiceControlFrame(ServiceFrameOutlet& outlet, ServiceHandlers handlers)
    : m_outlet(outlet), m_handlers(std::move(handlers))
{
}

void ServiceControlFrame::Report(ServiceStatus status)
{
    // Kept even when the outlet fails to pass the report on, because interrogate repeats this
    // value and Control returns to it after a failure.
    m_status = status;
    const bool accepts = status != ServiceStatus::StartPending && status != ServiceStatus::Stopped;
    m_outlet.ReportStatus(status, accepts, kServiceWaitHintMs);
}

bool ServiceControlFrame::Start()
{
    Report(ServiceStatus::StartPending);
    try {
        // The callback reports start pending again during a long wait, so the manager keeps
        // hearing from the start. A false answer adds no entry here, since BeforeStart has already
        // given the reason.
        if (m_handlers.BeforeStart && !m_handlers.BeforeStart([this] { Report(ServiceStatus::StartPending); }))
            return false;
        m_handlers.ServiceStart();
    } catch (const std::exception& failure) {
        m_outlet.ReportError(ServiceFailedOnText("start", failure.what()));
        return false;
    }
    // Told only after ServiceStart has returned, so a failed start never counts as running.
    if (m_handlers.RunningChanged)
        m_handlers.RunningChanged(true);
    Report(ServiceStatus::Running);
    return true;
}

bool ServiceControlFrame::Control(uint32_t code)
{
    // Serve reports a pending state before it calls a handler, so the state to return to is saved
    // first. A stop that throws while running reports 3, then 4 again, and the worker goes on.
    const ServiceStatus before = m_status;
    try {
        return Serve(code);
    } catch (const std::exception& failure) {
        const char* operation = OperationName(code);
        m_outlet.ReportError(operation ? ServiceFailedOnText(operation, failure.what())
                                       : "Service failed in custom message(" + std::to_string(code) + "): " + failure.what());
        // A shutdown ends the worker even when it failed, so the earlier state is not reported
        // again.
        if (code == ControlShutdown)
            return true;
        Report(before);
        return false;
    }
}

void ServiceControlFrame::ExecuteFailed(const std::string& message)
{
    m_outlet.ReportError(ServiceFailedOnText("execute", message));
}

bool ServiceControlFrame::Serve(uint32_t code)
{
    switch (code) {
    case ControlStop:
        Report(ServiceStatus::StopPending);
        m_handlers.ServiceStop();
        // Comes after ServiceStop: if that throws, this is skipped and the service still counts as
        // running, matching the state Control restores.
        if (m_handlers.RunningChanged)
            m_handlers.RunningChanged(false);
        return true;
    // Unlike a stop, this does not call ServiceStop; only the running state is ended.
    case ControlShutdown:
        Report(ServiceStatus::StopPending);
        if (m_handlers.RunningChanged)
            m_handlers.RunningChanged(false);
        return true;
    case ControlPause:
        Report(ServiceStatus::PausePending);
        Report(ServiceStatus::Paused);
        return false;
    case ControlContinue:
        Report(ServiceStatus::ContinuePending);
        Report(ServiceStatus::Running);
        return false;
    case ControlInterrogate:
        Report(m_status);
        return false;
    default:
        return false;
    }
}

}  // namespace zsr
