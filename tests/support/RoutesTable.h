// The routes of the download direction through a real proxy (tinyproxy,
// demanding credentials) to the demo download script: with ProxyForAll=1 the
// list, the fetch and the confirmation all pass it; with 0 (today's routes)
// only the confirmation does, the list going as the system's settings say
// (no proxy in the tests' environment) and the fetch direct. Each start names
// the routes. The download test programs of both systems run it. Header only:
// the programs link the service themselves.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/time/Clock.h"
#include "platform/event_loop.h"
#include "service/host/ZSRService.h"
#include "tests/support/LogRecords.h"
#include "tests/support/TempDir.h"

namespace zsr::test {

// Which of the three requests passed the proxy, by the proxy's log.
struct PassedTheProxy {
    bool list = false;
    bool fetch = false;
    bool confirmation = false;
    bool operator==(const PassedTheProxy&) const = default;
};

inline void PrintTo(const PassedTheProxy& passed, std::ostream* out)
{
    *out << "list " << passed.list << ", fetch " << passed.fetch << ", confirmation " << passed.confirmation;
}

struct RoutesCase {
    std::string name;
    std::string proxyForAll;
    PassedTheProxy passed;
    std::string routes;  // the start's entry; "{proxy}" stands for the proxy's host and port
};

inline std::vector<RoutesCase> RoutesCases()
{
    return {
        {"ProxyForAll=1", "1", {true, true, true},
            "Download routes: list through {proxy}, fetch through {proxy}, confirmation through {proxy}"},
        {"ProxyForAll=0", "0", {false, false, true},
            "Download routes: list through the system's proxy settings, fetch direct, confirmation through {proxy}"},
    };
}

// One case: the demo scripts at `scripts` (ending in "/") with their data
// folder `data`, the proxy on 127.0.0.1:`proxyPort` demanding "zsr" /
// "s3cret", whose log `proxyLog` reads (only what it logs meanwhile counts).
inline void RunRoutesCase(const RoutesCase& row, const std::string& scripts, const std::string& data, int proxyPort,
    const std::function<std::string()>& proxyLog)
{
    SCOPED_TRACE(row.name);
    const size_t logBefore = proxyLog().size();
    const std::string proxy = "127.0.0.1:" + std::to_string(proxyPort);
    TempDir program;
    const std::string download = program.Folder() + "down" + std::string(1, std::filesystem::path::preferred_separator);
    std::filesystem::create_directories(download);
    std::filesystem::create_directories(data + "outbox");
    WriteFileBytes(program.File("Options.ini"),
        "[Upload]\r\ndisable=1\r\n[Download]\r\nRoot=" + download + "\r\nPhp=" + scripts
            + "download.php\r\nProxyServer=127.0.0.1\r\nProxyPort=" + std::to_string(proxyPort)
            + "\r\nEnableProxy=1\r\nProxyUsername=zsr\r\nProxyPassword=s3cret\r\nProxyForAll=" + row.proxyForAll + "\r\n");
    const std::string name = "routed-" + row.proxyForAll + ".txt";
    WriteFileBytes(data + "outbox/" + name, "through the routes");

    ManualClock clock({2024, 1, 31, 9, 0, 0, 0});
    platform::EventLoop loop;
    TZSRService service(loop, program.Folder(), clock);
    std::vector<platform::EventEntry> routes;
    service.SetEventReport([&](const platform::EventEntry& entry) {
        if (entry.Number == platform::EventNumber::DownloadRoutes)
            routes.push_back(entry);
    });
    service.ServiceStart();
    service.TimerDownloadTimer();  // the list
    clock.AdvanceMilliseconds(1000);
    service.TimerDownloadTimer();  // the fetch and the confirmation

    EXPECT_EQ(ReadFileBytes(download + name), "through the routes");
    EXPECT_TRUE(std::filesystem::exists(data + "delivered/" + name)) << "confirmed";
    EXPECT_TRUE(ReadLogRecords(program.File("Error.log")).empty());
    const std::string log = proxyLog().substr(logBefore);
    const std::string script = scripts + "download.php";
    const PassedTheProxy passed {log.find("GET " + script + "?getFileList=1 ") != std::string::npos,
        log.find("GET " + script + "?getFile=" + name + "&size=18 ") != std::string::npos,
        log.find("GET " + script + "?confirmFile=" + name + " ") != std::string::npos};
    EXPECT_EQ(passed, row.passed) << log;
    std::string expected = row.routes;
    for (size_t at; (at = expected.find("{proxy}")) != std::string::npos;)
        expected.replace(at, 7, proxy);
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_EQ(routes[0].Text, expected);
    EXPECT_EQ(routes[0].Direction, "download");
}

}  // namespace zsr::test
