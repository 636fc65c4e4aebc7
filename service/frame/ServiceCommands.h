// /install and /uninstall: register or remove the service "ZSRService" with
// the machine's service manager and tell the user the outcome in a box.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/ProgramFolder.h"
#include "platform/event_log.h"
#include "platform/service_manager.h"
#include "service/frame/CommandLine.h"

namespace zsr {

// What the frame tells the user: a box with a caption and one "OK" button.
class UserMessages {
public:
    virtual ~UserMessages() = default;
    virtual void ShowError(const std::string& caption, const std::string& text) = 0;
    virtual void ShowInformation(const std::string& caption, const std::string& text) = 0;
};

// Message boxes of the platform (the terminal where there is no desktop).
class SystemUserMessages final : public UserMessages {
public:
    void ShowError(const std::string& caption, const std::string& text) override;
    void ShowInformation(const std::string& caption, const std::string& text) override;
};

using ServiceManagerOpener = std::function<std::unique_ptr<platform::ServiceManager>()>;
// Registers an event-log source with the program that holds its messages.
using EventLogSourceRegistrar = std::function<void(const std::string& source, const std::string& messageFile)>;

// The system's error text as the boxes show it: "System Error.  Code: <n>.\r\n<text>".
std::string SystemErrorText(uint32_t code, const std::string& text);

// What /install enters for the program at `programPath`.
platform::ServiceRegistration ServiceRegistrationFor(const std::string& programPath);

// Runs /install (which wins over /uninstall) or /uninstall; /silent keeps the
// success box back. Returns the program's exit code: 0 on success, 1 on failure.
// /install first registers the program's event-log sources with the program
// as their message file (also when the service exists already, so a second
// /install mends them); /uninstall leaves them, as the program stays.
int RunServiceCommand(const CommandLine& commandLine, const ServiceManagerOpener& openServiceManager,
    UserMessages& messages, const std::string& programPath,
    const EventLogSourceRegistrar& registerSource = platform::RegisterEventLogSource);

}  // namespace zsr
