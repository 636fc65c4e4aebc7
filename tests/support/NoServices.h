// A service manager with no service registered, for window tests that leave
// the status poll alone: every connection fails, so each tick finds nothing.
#pragma once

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

}  // namespace zsr::test
