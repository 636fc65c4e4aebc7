// A server that never takes the connection: connecting is bounded by the
// client's ConnectTimeoutMs. On Linux a listener whose accept queue is full
// drops further connection requests, so the attempt just waits.
#include <gtest/gtest.h>

#include <vector>

#include "common/http/HttpClient.h"
#include "platform/socket.h"
#include "tests/support/TcpListener.h"
#include "tests/support/HttpTestSupport.h"

namespace zsr::test {
namespace {

TEST(ConnectTimeout, EndsWithConnectTimedOut)
{
    auto listener = test::TcpListener::OpenLoopback(0, 0);
    std::vector<std::unique_ptr<platform::TcpConnection>> fillers;
    for (int i = 0; i < 8; ++i) {
        try {
            fillers.push_back(platform::TcpConnection::Connect(platform::IpAddress::V4(0x7F000001), listener->Port(), 200));
        } catch (const platform::ConnectTimedOut&) {
            break;  // the queue is full
        }
    }
    http::ClientSettings settings;
    settings.ConnectTimeoutMs = 300;
    http::HttpClient client(settings);
    EXPECT_EQ(FailureOf([&] { client.HttpGetText("http://127.0.0.1:" + std::to_string(listener->Port()) + "/d.php?test=1"); }),
        "Connect timed out.");
    EXPECT_EQ(client.AnswerCode(), -1);
    EXPECT_EQ(client.AnswerLine(), "");
}

}  // namespace
}  // namespace zsr::test
