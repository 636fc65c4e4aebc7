// The system HTTP client of the file list (WinINet on Windows, our own on
// Linux) against servers that send without end or drip: the load fails with
// its message, and a list that arrives slowly but steadily still loads.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/system_http.h"
#include "tests/support/HostileServer.h"
#include "tests/support/ThrownMessage.h"

namespace zsr::test {
namespace {

using platform::ListFetchLimits;
using platform::TcpConnection;

ListFetchLimits SmallLimits()
{
    ListFetchLimits limits;
    limits.maxBytes = 1024 * 1024;
    limits.lowSpeedBytes = 1024;
    limits.lowSpeedTimeMs = 1500;
    return limits;
}

std::string MessageOf(const std::string& address, const ListFetchLimits& limits)
{
    return ThrownMessage([&] { platform::FetchListDocument(address, limits); });
}

std::string Shown(const HostileServer& server) { return "127.0.0.1:" + std::to_string(server.Port()) + "/list.php?getFileList=1"; }

TEST(ListFetchBounds, AnEndlessListFailsAtTheSizeLimit)
{
    HostileServer server([](TcpConnection& client, const HostileServer::Stopping& stopping) {
        const std::string head = "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n<files>";
        client.SendAll(head.data(), head.size(), 1000);
        std::string entries;
        for (int i = 0; i < 1000; ++i)
            entries += "<file size=\"1\">again.txt</file>";
        SendForever(client, entries, stopping);
    });
    EXPECT_EQ(MessageOf(server.Url("/list.php?getFileList=1"), SmallLimits()), platform::ListTooLargeMessage(1024 * 1024));
}

TEST(ListFetchBounds, ADrippingServerBreaksTheLowSpeedRule)
{
    HostileServer server([](TcpConnection& client, const HostileServer::Stopping& stopping) {
        Drip(client, "HTTP/1.0 200 OK\r\n\r\n<files><file>a.txt</file></files>", 300, stopping);
    });
    EXPECT_EQ(MessageOf(server.Url("/list.php?getFileList=1"), SmallLimits()),
        platform::ListNotFoundMessage(Shown(server)));
}

TEST(ListFetchBounds, ASlowButSteadyListStillLoads)
{
    std::string list = "<files>";
    for (int i = 0; i < 1000; ++i)
        list += "<file size=\"" + std::to_string(i) + "\">entry" + std::to_string(i) + ".txt</file>";
    list += "</files>";
    HostileServer server([list](TcpConnection& client, const HostileServer::Stopping& stopping) {
        const std::string head = "HTTP/1.0 200 OK\r\n\r\n";
        client.SendAll(head.data(), head.size(), 1000);
        // Pieces of 2 KiB every 100 ms: well above the rule's 1 KiB per 1.5 s.
        for (size_t at = 0; at < list.size() && !stopping(); at += 2048) {
            const size_t piece = std::min<size_t>(2048, list.size() - at);
            client.SendAll(list.data() + at, piece, 1000);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    EXPECT_EQ(platform::FetchListDocument(server.Url("/list.php?getFileList=1"), SmallLimits()), list);
}

}  // namespace
}  // namespace zsr::test
