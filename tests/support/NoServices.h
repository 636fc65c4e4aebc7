// The services as window tests that leave them alone see them: a service
// manager with no service registered (every connection fails, so each status
// poll finds nothing), and a runner of the service program that runs nothing
// (Install and Uninstall).
#pragma once

#include "config/MainFormView.h"
#include "platform/service_control.h"

namespace zsr::test {

class NoServices final : public platform::ServiceControlCalls {
public:
    platform::ServiceControlHandle OpenManager(const std::optional<std::string>&, const std::optional<std::string>&,
        uint32_t) override
    {
        return nullptr;
    }
    platform::ServiceControlHandle OpenNamed(platform::ServiceControlHandle, const std::string&) override
    {
        return nullptr;
    }
    bool Start(platform::ServiceControlHandle, const std::vector<std::string>&) override { return false; }
    bool Stop(platform::ServiceControlHandle) override { return false; }
    bool QueryState(platform::ServiceControlHandle, uint32_t&) override { return false; }
    void Close(platform::ServiceControlHandle) override {}
};

class NoRuns final : public config::ServiceProgramRunner {
public:
    void Run(const std::string&, const std::string&) override {}
};

}  // namespace zsr::test
