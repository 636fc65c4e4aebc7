// /install and /uninstall with their boxes and texts.
#include "service/frame/ServiceCommands.h"

#include "platform/message_box.h"
#include "service/frame/ServiceEventLog.h"

namespace zsr {

namespace {

// The message of a failure as the boxes show it.
std::string FailureText(const std::exception& failure)
{
    // Only these two error types carry a system code. Code 5 with the text "Access is denied"
    // becomes "System Error.  Code: 5.", a line break and that text; other exceptions show their
    // bare message.
    if (const auto* system = dynamic_cast<const platform::ServiceManagerError*>(&failure))
        return SystemErrorText(system->Code(), system->what());
    if (const auto* source = dynamic_cast<const platform::EventLogSourceError*>(&failure))
        return SystemErrorText(source->Code(), source->what());
    return failure.what();
}

}  // namespace

void SystemUserMessages::ShowError(const std::string& caption, const std::string& text)
{
    platform::ShowMessageBox(caption, text, platform::MessageBoxKind::Error);
}

void SystemUserMessages::ShowInformation(const std::string& caption, const std::string& text)
{
    platform::ShowMessageBox(caption, text, platform::MessageBoxKind::Information);
}

std::string SystemErrorText(uint32_t code, const std::string& text)
{
    return "System Error.  Code: " + std::to_string(code) + ".\r\n" + text;
}

platform::ServiceRegistration ServiceRegistrationFor(const std::string& programPath)
{
    return {kServiceName, kServiceName, programPath};
}

int RunServiceCommand(const CommandLine& commandLine, const ServiceManagerOpener& openServiceManager,
    UserMessages& messages, const std::string& programPath, const EventLogSourceRegistrar& registerSource)
{
    std::unique_ptr<platform::ServiceManager> manager;
    // Caught apart from the work below: at this point nothing has been registered or removed, and
    // the box has its own caption.
    try {
        manager = openServiceManager();
    } catch (const std::exception& failure) {
        messages.ShowError("Application Error", FailureText(failure));
        return 1;
    }

    // Everything that isn't an install is treated as a removal, so the caller must have seen at
    // least one of the two switches.
    const bool install = commandLine.Install;
    try {
        if (install) {
            // The sources come before the service. If registering one throws, InstallService is
            // not reached; if InstallService throws, the sources stay registered.
            for (const std::string& source : EventLogSourcesOf(programPath))
                registerSource(source, programPath);
            manager->InstallService(ServiceRegistrationFor(programPath));
        } else {
            manager->RemoveService(kServiceName);
        }
    } catch (const std::exception& failure) {
        messages.ShowError("Error", std::string("Service \"") + kServiceName + "\" failed to "
            + (install ? "install" : "uninstall") + " with error: \"" + FailureText(failure) + "\"");
        return 1;
    }

    // Silence covers this box alone; the error boxes above appear with /silent too.
    if (!commandLine.Silent)
        messages.ShowInformation("Information",
            install ? "Service installed successfully" : "Service uninstalled successfully");
    return 0;
}

}  // namespace zsr
