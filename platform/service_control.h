// The calls the configuration window makes on the machine's service manager:
// connect, open one service, start, stop and ask its state. Windows: the
// Service Control Manager; the handles are the system's own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zsr::platform {

// Current-state codes, the Service Control Manager's numbers on every platform.
enum ServiceStateCode : uint32_t {
    kServiceStopped = 1,
    kServiceStartPending = 2,
    kServiceStopPending = 3,
    kServiceRunning = 4,
    kServiceContinuePending = 5,
    kServicePausePending = 6,
    kServicePaused = 7,
};

// SC_MANAGER_ALL_ACCESS: the window asks for every right, as /install does.
inline constexpr uint32_t kServiceManagerAllAccess = 0xF003F;

using ServiceControlHandle = void*;

// Each call returns whether the system call succeeded; a handle is null on failure.
class ServiceControlCalls {
public:
    virtual ~ServiceControlCalls() = default;
    virtual ServiceControlHandle OpenManager(const std::optional<std::string>& machine,
        const std::optional<std::string>& database, uint32_t desiredAccess) = 0;
    // Opens with all access rights.
    virtual ServiceControlHandle OpenNamed(ServiceControlHandle manager, const std::string& name) = 0;
    virtual bool Start(ServiceControlHandle service, const std::vector<std::string>& arguments) = 0;
    virtual bool Stop(ServiceControlHandle service) = 0;
    virtual bool QueryState(ServiceControlHandle service, uint32_t& state) = 0;
    virtual void Close(ServiceControlHandle handle) = 0;
};

// The machine's own service manager.
ServiceControlCalls& SystemServiceControl();

}  // namespace zsr::platform
