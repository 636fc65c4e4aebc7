// The routes of the download direction through a real proxy (tinyproxy,
// demanding credentials) to the demo download script: with ProxyForAll=1 the
// list, the fetch and the confirmation all pass it; with 0 (today's routes)
// only the confirmation does, the list going as the environment says (no
// proxy here) and the fetch direct. Each start names the routes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/time/Clock.h"
#include "platform/event_loop.h"
#include "service/host/ZSRService.h"
#include "tests/support/DemoJournal.h"
#include "tests/support/LogRecords.h"
#include "tests/support/TempDir.h"
#include "tests/support/posix/PhpServer.h"
#include "tests/support/posix/ScopedEnvironment.h"
#include "tests/support/posix/Tinyproxy.h"

namespace zsr::test {
namespace {

// Which of the three requests passed the proxy, by tinyproxy's log.
struct Passed {
    bool list = false;
    bool fetch = false;
    bool confirmation = false;
    bool operator==(const Passed&) const = default;
};

struct RoutesCase {
    const char* name;
    const char* proxyForAll;
    Passed passed;
    std::string routes;
};

TEST(DownloadRoutes, OneRouteThroughTinyproxyOrTodaysRoutes)
{
    ScopedEnvironment noProxy("http_proxy", nullptr);
    ScopedEnvironment noProxyUpper("HTTP_PROXY", nullptr);
    PhpServer server;
    const RoutesCase cases[] = {
        {"ProxyForAll=1", "1", {true, true, true}, "list through 127.0.0.1:{port}, fetch through 127.0.0.1:{port}"},
        {"ProxyForAll=0", "0", {false, false, true}, "list through the system's proxy settings, fetch direct"},
    };
    for (const RoutesCase& row : cases) {
        SCOPED_TRACE(row.name);
        Tinyproxy proxy(Tinyproxy::Credentials {"zsr", "s3cret"});
        const std::string port = std::to_string(proxy.Port());
        TempDir program;
        const std::string download = program.Folder() + "down/";
        std::filesystem::create_directories(download);
        std::filesystem::create_directories(server.DataFolder() + "outbox");
        WriteFileBytes(program.File("Options.ini"),
            "[Upload]\r\ndisable=1\r\n[Download]\r\nRoot=" + download + "\r\nPhp=" + server.Url("download.php")
                + "\r\nProxyServer=127.0.0.1\r\nProxyPort=" + port
                + "\r\nEnableProxy=1\r\nProxyUsername=zsr\r\nProxyPassword=s3cret\r\nProxyForAll=" + row.proxyForAll
                + "\r\n");
        const std::string name = std::string("routed-") + row.proxyForAll + ".txt";
        WriteFileBytes(server.DataFolder() + "outbox/" + name, "through the routes");

        ManualClock clock({2024, 1, 31, 9, 0, 0, 0});
        platform::EventLoop loop;
        TZSRService service(loop, program.Folder(), clock);
        std::vector<std::string> routes;
        service.SetEventReport([&](const platform::EventEntry& entry) {
            if (entry.Number == platform::EventNumber::DownloadRoutes)
                routes.push_back(entry.Text);
        });
        service.ServiceStart();
        service.TimerDownloadTimer();  // the list
        clock.AdvanceMilliseconds(1000);
        service.TimerDownloadTimer();  // the fetch and the confirmation

        EXPECT_EQ(ReadFileBytes(download + name), "through the routes");
        EXPECT_TRUE(std::filesystem::exists(server.DataFolder() + "delivered/" + name));
        EXPECT_TRUE(ReadLogRecords(program.File("Error.log")).empty());
        const std::string log = proxy.Log();
        const std::string script = server.Url("download.php");
        const Passed passed {log.find("GET " + script + "?getFileList=1 ") != std::string::npos,
            log.find("GET " + script + "?getFile=" + name + "&size=18 ") != std::string::npos,
            log.find("GET " + script + "?confirmFile=" + name + " ") != std::string::npos};
        EXPECT_EQ(passed, row.passed) << log;
        std::string expected = "Download routes: " + std::string(row.routes) + ", confirmation through 127.0.0.1:{port}";
        for (size_t at; (at = expected.find("{port}")) != std::string::npos;)
            expected.replace(at, 6, port);
        EXPECT_EQ(routes, std::vector<std::string> {expected});
    }
}

}  // namespace
}  // namespace zsr::test
