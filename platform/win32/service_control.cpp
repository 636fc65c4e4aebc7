// Win32: the Service Control Manager's own calls, one to one.
#include "platform/service_control.h"

#include <windows.h>

namespace zsr::platform {

namespace {

// Passes service operations straight to the Service Control Manager and hands failures back as
// null handles or false. A manager handle is opened first, a service handle is opened through it,
// and that one goes to the start, stop and query calls. The caller owns both kinds and releases
// each through Close.
SC_HANDLE Sc(ServiceControlHandle handle) { return static_cast<SC_HANDLE>(handle); }

class ScmCalls final : public ServiceControlCalls {
public:
    ServiceControlHandle OpenManager(const std::optional<std::string>& machine,
        const std::optional<std::string>& database, uint32_t desiredAccess) override
    {
        // An absent machine becomes null, which means the local computer.
        return OpenSCManagerA(machine ? machine->c_str() : nullptr, database ? database->c_str() : nullptr,
            desiredAccess);
    }

    ServiceControlHandle OpenNamed(ServiceControlHandle manager, const std::string& name) override
    {
        return OpenServiceA(Sc(manager), name.c_str(), SERVICE_ALL_ACCESS);
    }

    bool Start(ServiceControlHandle service, const std::vector<std::string>& arguments) override
    {
        std::vector<const char*> pointers;
        for (const std::string& argument : arguments)
            pointers.push_back(argument.c_str());
        // The pointers borrow the strings in arguments, which outlive the call; an empty list goes
        // as null with a count of 0.
        return StartServiceA(Sc(service), static_cast<DWORD>(pointers.size()),
                   pointers.empty() ? nullptr : pointers.data()) != FALSE;
    }

    bool Stop(ServiceControlHandle service) override
    {
        SERVICE_STATUS status {};
        // True means the stop request was accepted, not that the service has already stopped.
        return ControlService(Sc(service), SERVICE_CONTROL_STOP, &status) != FALSE;
    }

    bool QueryState(ServiceControlHandle service, uint32_t& state) override
    {
        SERVICE_STATUS status {};
        if (!QueryServiceStatus(Sc(service), &status))
            return false;
        state = status.dwCurrentState;
        return true;
    }

    void Close(ServiceControlHandle handle) override { CloseServiceHandle(Sc(handle)); }
};

}  // namespace

ServiceControlCalls& SystemServiceControl()
{
    static ScmCalls calls;
    return calls;
}

}  // namespace zsr::platform
