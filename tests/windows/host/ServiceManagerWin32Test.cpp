// The Service Control Manager as /install and /uninstall use it, under Wine:
// what CreateService enters (interactive own process, automatic start, normal
// error control, the quoted program path, local system), and the system's
// numbers and texts for a service that exists already or does not exist.
// A name of its own, so the real "ZSRService" of other tests is not touched.
#include "platform/service_manager.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace zsr::platform {
namespace {

constexpr char kName[] = "ZSRServiceHostTest";

struct EnteredConfig {
    DWORD serviceType = 0;
    DWORD startType = 0;
    DWORD errorControl = 0;
    std::string binaryPath;
    std::string account;
};

EnteredConfig ReadConfig(const char* name)
{
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE service = OpenServiceA(manager, name, SERVICE_QUERY_CONFIG);
    DWORD needed = 0;
    QueryServiceConfigA(service, nullptr, 0, &needed);
    std::vector<char> buffer(needed);
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
    EnteredConfig entered;
    if (QueryServiceConfigA(service, config, needed, &needed)) {
        entered = {config->dwServiceType, config->dwStartType, config->dwErrorControl,
            config->lpBinaryPathName ? config->lpBinaryPathName : "",
            config->lpServiceStartName ? config->lpServiceStartName : ""};
    }
    CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return entered;
}

uint32_t ErrorCodeOf(const std::function<void()>& action, std::string& text)
{
    try {
        action();
    } catch (const ServiceManagerError& error) {
        text = error.what();
        return error.Code();
    }
    return 0;
}

TEST(ServiceManagerWin32, CreateEntersAnInteractiveAutoStartServiceAndDeleteRemovesIt)
{
    auto manager = OpenServiceManager();
    const std::string program = "C:\\Program Files\\ZOFA Sentrel\\ZOFASentrelService.exe";
    manager->CreateService({kName, kName, program});

    const EnteredConfig entered = ReadConfig(kName);
    EXPECT_EQ(entered.serviceType, 0x110u);
    EXPECT_EQ(entered.startType, static_cast<DWORD>(SERVICE_AUTO_START));
    EXPECT_EQ(entered.errorControl, static_cast<DWORD>(SERVICE_ERROR_NORMAL));
    EXPECT_EQ(entered.binaryPath, "\"" + program + "\"");
    EXPECT_EQ(entered.account, "LocalSystem");

    std::string text;
    EXPECT_EQ(ErrorCodeOf([&] { manager->CreateService({kName, kName, program}); }, text), 1073u);
    EXPECT_EQ(text, "The specified service already exists.");

    manager->DeleteService(kName);
    EXPECT_EQ(ErrorCodeOf([&] { manager->DeleteService(kName); }, text), 1060u);
    EXPECT_EQ(text, "The specified service does not exist as an installed service.");
}

}  // namespace
}  // namespace zsr::platform
