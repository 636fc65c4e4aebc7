// Win32: the Service Control Manager. /install enters an interactive
// own-process service of the local system account with automatic start and
// normal error control; nothing else is set, and it is not started now.
#include "platform/service_manager.h"

#include <windows.h>

#include "platform/system_error_text.h"

namespace zsr::platform {

namespace {

// Registers and removes services through one manager handle, held for the life of the returned
// object. OpenServiceManager connects first and hands over ownership of that handle; each
// operation then opens a service handle of its own, which ServiceHandle closes on every way out. A
// failed Win32 call becomes a ServiceManagerError with the code and its text, the code being read
// before a later call can replace it.
ServiceManagerError LastError()
{
    const DWORD error = GetLastError();
    return ServiceManagerError(error, SystemErrorText(error));
}

class ServiceHandle {
public:
    explicit ServiceHandle(SC_HANDLE handle) : m_handle(handle) {}
    ~ServiceHandle()
    {
        if (m_handle)
            CloseServiceHandle(m_handle);
    }
    ServiceHandle(const ServiceHandle&) = delete;
    ServiceHandle& operator=(const ServiceHandle&) = delete;
    SC_HANDLE Get() const { return m_handle; }

private:
    SC_HANDLE m_handle;
};

class ServiceControlManager final : public ServiceManager {
public:
    explicit ServiceControlManager(SC_HANDLE manager) : m_manager(manager) {}

    void InstallService(const ServiceRegistration& registration) override
    {
        // The quotes keep a path with spaces, such as C:\Program Files\x.exe, from being split at
        // the space.
        const std::string command = "\"" + registration.ProgramPath + "\"";
        ServiceHandle service(CreateServiceA(m_manager.Get(), registration.Name.c_str(),
            registration.DisplayName.c_str(), SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS,
            SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, command.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
        if (!service.Get())
            throw LastError();
    }

    void RemoveService(const std::string& name) override
    {
        ServiceHandle service(OpenServiceA(m_manager.Get(), name.c_str(), SERVICE_ALL_ACCESS));
        if (!service.Get())
            throw LastError();
        // This only marks the service for deletion; the manager drops it once it has stopped and
        // the last handle to it is closed.
        if (!::DeleteService(service.Get()))
            throw LastError();
    }

private:
    ServiceHandle m_manager;
};

}  // namespace

std::unique_ptr<ServiceManager> OpenServiceManager()
{
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!manager)
        throw LastError();
    return std::make_unique<ServiceControlManager>(manager);
}

}  // namespace zsr::platform
