// The Service Control Manager as /install and /uninstall use it, under Wine:
// what CreateService enters (interactive own process, automatic start, normal
// error control, the quoted program path, local system), and the system's
// numbers and texts for a service that exists already or does not exist.
// A name of its own, so the real "ZSRService" of other tests is not touched.
// Wine's message table words the texts differently from Windows ("Service
// exists." for 1073), so the texts are compared with the system's own.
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

// The system's message for an error number, without its line end.
std::string SystemMessage(DWORD code)
{
    char text[512] {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
        sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' '))
        --length;
    return std::string(text, length);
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
    manager->InstallService({kName, kName, program});

    const EnteredConfig entered = ReadConfig(kName);
    EXPECT_EQ(entered.serviceType, 0x110u);
    EXPECT_EQ(entered.startType, static_cast<DWORD>(SERVICE_AUTO_START));
    EXPECT_EQ(entered.errorControl, static_cast<DWORD>(SERVICE_ERROR_NORMAL));
    EXPECT_EQ(entered.binaryPath, "\"" + program + "\"");
    EXPECT_EQ(entered.account, "LocalSystem");

    std::string text;
    EXPECT_EQ(ErrorCodeOf([&] { manager->InstallService({kName, kName, program}); }, text), 1073u);
    EXPECT_EQ(text, SystemMessage(1073));
    EXPECT_FALSE(text.empty());

    manager->RemoveService(kName);
    EXPECT_EQ(ErrorCodeOf([&] { manager->RemoveService(kName); }, text), 1060u);
    EXPECT_EQ(text, SystemMessage(1060));
    EXPECT_FALSE(text.empty());
}

}  // namespace
}  // namespace zsr::platform
