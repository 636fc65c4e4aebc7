// The configuration window without its window, for the systemd box test: its
// presenter (TMainForm) over the real systemd calls (SystemdServiceControl)
// and the real pkexec run (ElevatedServiceProgram), with a view that prints
// the boxes the window would show.
//
//   zsr_service_control_probe state      the state, read as the window's poll reads it
//   zsr_service_control_probe start|stop the window's Start or Stop button, then
//                                        the window's poll until the wanted state
//                                        or 20 polls
//   zsr_service_control_probe install    the window's Install
//
// Output: each state the polls saw, then "window boxes: none" or one line
// per box ("window box: TEXT"), then "final: STATE". Exit 0 when the wanted
// state was reached (start, stop) or the command ran (state, install).
#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "common/ProgramFolder.h"
#include "config/MainForm.h"
#include "config/linux/ElevatedServiceProgram.h"
#include "config/linux/SystemdServiceControl.h"

namespace {

using namespace zsr;
using config::Action;
using config::Field;
using config::Label;
using config::LogSide;

const char kProgramFolder[] = "/usr/lib/zofa-sentrel/";

// Keeps the boxes; the rest of a window has nothing to show here.
class BoxesOnlyView final : public config::MainFormView {
public:
    std::vector<std::string> boxes;

    void SetText(Field, const std::string&) override {}
    std::string Text(Field) const override { return {}; }
    void SetChecked(Field, bool) override {}
    bool Checked(Field) const override { return false; }
    void SetLabel(Label, const std::string&) override {}
    void SetEnabled(Action, bool) override {}
    void SetPageTabVisible(int, bool) override {}
    void ShowPage(int) override {}
    int ShownPage() const override { return config::kNoPage; }
    void ShowMessage(const config::MessageBoxRequest& box) override { boxes.push_back(box.text); }
    void SetLogLineCount(LogSide, size_t) override {}
    void ScrollLogToLastLine(LogSide) override {}
    void SetLogStatus(LogSide, const std::string&) override {}
    void Close() override {}
};

class IdleTimer final : public config::ServiceTimer {
public:
    void SetEnabled(bool) override {}
};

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
std::string PolledState(config::linux_desktop::SystemdServiceControl& services)
{
    auto manager = services.OpenManager(std::nullopt, std::nullopt, platform::kServiceManagerAllAccess);
    if (!manager)
        return "no service manager";
    auto service = services.OpenNamed(manager, kServiceName);
    std::string text = "not installed";
    if (service) {
        uint32_t state = 0;
        text = services.QueryState(service, state) ? StateName(state) : "unreadable";
        services.Close(service);
    }
    services.Close(manager);
    return text;
}

void PrintBoxes(const std::vector<std::string>& boxes)
{
    if (boxes.empty())
        std::printf("window boxes: none\n");
    for (const std::string& box : boxes)
        std::printf("window box: %s\n", box.c_str());
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const std::string command = argc > 1 ? argv[1] : "";
    config::linux_desktop::SystemdServiceControl services;
    if (command == "state") {
        std::printf("%s\n", PolledState(services).c_str());
        return 0;
    }
    if (command != "start" && command != "stop" && command != "install") {
        std::fprintf(stderr, "usage: zsr_service_control_probe state|start|stop|install\n");
        return 2;
    }

    BoxesOnlyView view;
    IdleTimer timer;
    // The window shows pkexec's refusal in a box of its own.
    config::linux_desktop::ElevatedServiceProgram runner(config::linux_desktop::SystemElevation(), [&](const std::string& text) {
        view.boxes.push_back(text);
        QCoreApplication::quit();
    });
    config::TMainForm window({view, timer, runner, services, kProgramFolder, ""});
    window.FormCreate();
    // What creation shows (settings this user may not read) is not the command's.
    view.boxes.clear();

    if (command == "install") {
        window.acInstallExecute();
        // An allowed run tells nothing; pkexec's refusal comes back at once.
        QTimer::singleShot(30000, [] { QCoreApplication::quit(); });
        QCoreApplication::exec();
        PrintBoxes(view.boxes);
        std::printf("final: %s\n", PolledState(services).c_str());
        return 0;
    }

    if (command == "start")
        window.btnStartClick();
    else
        window.btnStopClick();
    // The window polls once a second; so does this, briefly. A refused job
    // leaves the state as it was.
    const std::string wanted = command == "start" ? "running" : "stopped";
    std::string last;
    for (int poll = 0; poll < 20 && last != wanted; ++poll) {
        if (poll > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        window.TimerServiceTimer();
        const std::string now = PolledState(services);
        if (now != last)
            std::printf("%s\n", now.c_str());
        last = now;
    }
    PrintBoxes(view.boxes);
    std::printf("final: %s\n", last.c_str());
    return last == wanted ? 0 : 1;
}
