// The systemd stand-in for the Service Control Manager, with the places it
// uses spelled out, so tests can point it at a folder and a recording
// systemctl. POSIX only; platform/posix/service_manager.cpp implements it.
#pragma once

#include <memory>
#include <string>

#include "platform/service_manager.h"

namespace zsr::platform {

struct SystemdLayout {
    // Exists only while systemd runs as the init system.
    std::string RuntimeMarker = "/run/systemd/system";
    // Where administrators' unit files live; ends in "/".
    std::string UnitFolder = "/etc/systemd/system/";
    // Full path of systemctl; run without a shell, with fixed arguments.
    std::string Systemctl = "/usr/bin/systemctl";
};

std::unique_ptr<ServiceManager> OpenSystemdServiceManager(const SystemdLayout& layout);

// The unit file /install writes for a registration.
std::string SystemdUnitText(const ServiceRegistration& registration);

}  // namespace zsr::platform
