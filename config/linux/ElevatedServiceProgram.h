// Runs the service program with /install or /uninstall on Linux: as it is when
// the user is root, else through pkexec, which asks polkit for the right. The
// switch is one argument without blanks: "install " would be no switch, and
// the program would start as the service instead.
#pragma once

#include <functional>
#include <string>

#include "config/MainFormView.h"

namespace zsr::config::linux_desktop {

struct Elevation {
    bool runningAsRoot = false;
    std::string pkexec = "/usr/bin/pkexec";
};

// The machine's own: root or not, Debian's pkexec.
Elevation SystemElevation();

class ElevatedServiceProgram final : public ServiceProgramRunner {
public:
    // `tellUser` shows a failure of pkexec itself, or its refusal; the
    // service program reports its own outcome.
    ElevatedServiceProgram(Elevation elevation, std::function<void(const std::string&)> tellUser);

    // Returns at once; the outcome of pkexec comes later, on the event loop.
    void Run(const std::string& program, const std::string& switchText) override;

private:
    Elevation m_elevation;
    std::function<void(const std::string&)> m_tellUser;
};

}  // namespace zsr::config::linux_desktop
