// The configuration window's service control, without the window, for the
// systemd box test: reads the state of ZSRService through the same calls the
// window's poll makes, starts and stops it as the window's buttons do, and
// runs the service program's /install as the window's Install does.
//
//   zsr_service_control_probe state        prints the state
//   zsr_service_control_probe start|stop   sends the job, then prints each state
//                                          the poll sees until the wanted one
//                                          (exit 0) or 20 polls without it (exit 1)
//   zsr_service_control_probe install PROGRAM
//                                          prints the text of the window's box
//                                          ("box: ..."), or "box: none"
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <string>
#include <thread>

#include "config/MainForm.h"
#include "config/linux/ElevatedServiceProgram.h"
#include "config/linux/SystemdServiceControl.h"

namespace {

using namespace zsr;

const char* StateName(uint32_t state)
{
    switch (state) {
    case platform::kServiceStopped: return "stopped";
    case platform::kServiceStartPending: return "start pending";
    case platform::kServiceStopPending: return "stop pending";
    case platform::kServiceRunning: return "running";
    default: return "unknown";
    }
}

// One poll as the window makes it: a new connection, the unit, its state.
std::string PolledState(config::linux::SystemdServiceControl& services)
{
    auto manager = services.OpenManager(std::nullopt, std::nullopt, platform::kServiceManagerAllAccess);
    if (!manager)
        return "no service manager";
    auto service = services.OpenNamed(manager, config::kServiceName);
    std::string text = "not installed";
    if (service) {
        uint32_t state = 0;
        text = services.QueryState(service, state) ? StateName(state) : "unreadable";
        services.Close(service);
    }
    services.Close(manager);
    return text;
}

int SendAndFollow(config::linux::SystemdServiceControl& services, bool start)
{
    auto manager = services.OpenManager(std::nullopt, std::nullopt, platform::kServiceManagerAllAccess);
    auto service = manager ? services.OpenNamed(manager, config::kServiceName) : nullptr;
    if (!service) {
        std::printf("not installed\n");
        return 1;
    }
    const bool sent = start ? services.Start(service, {}) : services.Stop(service);
    std::printf("sent: %s\n", sent ? "yes" : "no");
    services.Close(service);
    services.Close(manager);
    // The window polls once a second; so does this, briefly. A refused job
    // leaves the state as it was, which the last line shows.
    const std::string wanted = start ? "running" : "stopped";
    std::string last;
    for (int poll = 0; poll < 20; ++poll) {
        const std::string now = PolledState(services);
        if (now != last)
            std::printf("%s\n", now.c_str());
        std::fflush(stdout);
        last = now;
        if (now == wanted)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return 1;
}

int Install(const std::string& program)
{
    std::string told;
    config::linux::ElevatedServiceProgram runner(config::linux::SystemElevation(), [&](const std::string& text) {
        told = text;
        QCoreApplication::quit();
    });
    runner.Run(program, "/install");
    // An allowed run tells nothing; pkexec's refusal comes back at once.
    QTimer::singleShot(30000, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    std::printf("box: %s\n", told.empty() ? "none" : told.c_str());
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const std::string command = argc > 1 ? argv[1] : "";
    config::linux::SystemdServiceControl services;
    if (command == "state") {
        std::printf("%s\n", PolledState(services).c_str());
        return 0;
    }
    if (command == "start" || command == "stop")
        return SendAndFollow(services, command == "start");
    if (command == "install" && argc > 2)
        return Install(argv[2]);
    std::fprintf(stderr, "usage: zsr_service_control_probe state|start|stop|install PROGRAM\n");
    return 2;
}
