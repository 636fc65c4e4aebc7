// The service manager of a Linux desktop: systemd, asked over D-Bus on the
// system bus (QtDBus). Every user may read a unit's state; starting and
// stopping go through polkit, which may ask the user for a password.
#pragma once

#include <QString>

#include "platform/service_control.h"

namespace zsr::config::linux_desktop {

class SystemdServiceControl final : public platform::ServiceControlCalls {
public:
    // The system bus, or the bus at `busAddress` when one is given (tests).
    explicit SystemdServiceControl(QString busAddress = {});

    // A connection to the bus; null when there is no bus.
    platform::ServiceControlHandle OpenManager(const std::optional<std::string>& machine,
        const std::optional<std::string>& database, uint32_t desiredAccess) override;
    // "<name>.service", loaded so an installed unit that nothing refers to is
    // seen too. Null when systemd does not answer or the unit is "not-found"
    // and not active: the service is not installed.
    platform::ServiceControlHandle OpenNamed(platform::ServiceControlHandle manager, const std::string& name) override;
    // Sent without waiting for the answer, so the poll goes on while polkit asks.
    bool Start(platform::ServiceControlHandle service, const std::vector<std::string>& arguments) override;
    bool Stop(platform::ServiceControlHandle service) override;
    // ActiveState: inactive and failed are stopped, active is running,
    // activating, deactivating and reloading are pending.
    bool QueryState(platform::ServiceControlHandle service, uint32_t& state) override;
    void Close(platform::ServiceControlHandle handle) override;

private:
    QString m_busAddress;
};

// The current-state code of a unit's ActiveState; 0 for a text systemd does not use.
uint32_t ServiceStateOfActiveState(const QString& activeState);

}  // namespace zsr::config::linux_desktop
