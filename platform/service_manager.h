// The machine's service manager, as the service program's /install and
// /uninstall use it: the Service Control Manager on Windows; systemd on Linux,
// where a service is a unit file enabled for multi-user.target.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace zsr::platform {

// What /install enters. The service runs as the local system account
// (root), starts automatically, and is not started now.
struct ServiceRegistration {
    std::string Name;
    std::string DisplayName;
    std::string ProgramPath;  // full path of the program; quoted by the manager's own rules
};

// A failure of the service manager with the system's error number and its
// text. Linux uses the Windows numbers and texts for the cases the two share
// (5 access denied, 1060 no such service, 1073 service exists), so messages
// read the same on both platforms.
class ServiceManagerError : public std::runtime_error {
public:
    ServiceManagerError(uint32_t code, const std::string& text) : std::runtime_error(text), m_code(code) {}
    uint32_t Code() const { return m_code; }

private:
    uint32_t m_code;
};

class ServiceManager {
public:
    virtual ~ServiceManager() = default;
    // Enters the service; throws ServiceManagerError (1073 when it exists).
    virtual void InstallService(const ServiceRegistration& registration) = 0;
    // Removes the service; a running one keeps running until it stops.
    // Throws ServiceManagerError (1060 when there is no such service).
    virtual void RemoveService(const std::string& name) = 0;
};

// Opens the local machine's service manager with all access rights. Throws
// ServiceManagerError (5 without administrator rights), or std::runtime_error
// with a plain explanation when the machine has no service manager to speak to.
std::unique_ptr<ServiceManager> OpenServiceManager();

}  // namespace zsr::platform
