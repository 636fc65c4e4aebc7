// TServiceManager: one connection to the service manager and one opened
// service, both closed when the object is freed. The window makes a new one
// for every tick and every command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/service_control.h"

namespace zsr::config {

class TServiceManager {
public:
    explicit TServiceManager(platform::ServiceControlCalls& calls) : m_calls(calls) {}
    // Closes the service handle, then the manager handle, each when open.
    ~TServiceManager();
    TServiceManager(const TServiceManager&) = delete;
    TServiceManager& operator=(const TServiceManager&) = delete;

    bool Connect(const std::optional<std::string>& machineName, const std::optional<std::string>& databaseName,
        uint32_t desiredAccess);
    bool OpenServiceConnection(const std::string& serviceName);
    bool StartService(const std::vector<std::string>& arguments);
    bool StopService();
    // The current-state code; 0 (no state of the manager's) when the query fails.
    uint32_t GetServiceStatus();

private:
    platform::ServiceControlCalls& m_calls;
    platform::ServiceControlHandle m_manager = nullptr;
    platform::ServiceControlHandle m_service = nullptr;
};

}  // namespace zsr::config
