// Keeps the published service state in step with TZSRService: the switched-on
// directions and their activity indications, and whether the service runs.
// Both frames (the Windows service, the Linux foreground service) use it.
#pragma once

#include <atomic>

#include "service/host/ZSRService.h"
#include "common/state/ServiceStateChannel.h"

namespace zsr {

class ServiceStateFollower {
public:
    // Follows the service's indications from now on and publishes "not
    // running", so what an earlier process left behind never shows.
    ServiceStateFollower(TZSRService& service, ServiceStatePublisher& publisher);
    ~ServiceStateFollower();
    ServiceStateFollower(const ServiceStateFollower&) = delete;
    ServiceStateFollower& operator=(const ServiceStateFollower&) = delete;

    // Any thread: after the start handler has run (true), when a stop begins (false).
    void SetRunning(bool running);

private:
    void Publish();

    TZSRService& m_service;
    ServiceStatePublisher& m_publisher;
    std::atomic<bool> m_running {false};
};

}  // namespace zsr
