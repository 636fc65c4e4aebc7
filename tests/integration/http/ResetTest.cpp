// A connection the server resets: "Socket Error # 10054" with its text, on
// Linux as on Windows. Linux only, because under Wine a reset close reaches
// the peer as an orderly one.
#include <gtest/gtest.h>

#include "common/http/HttpClient.h"
#include "platform/socket.h"
#include "tests/support/TcpListener.h"
#include "tests/support/HttpTestSupport.h"
#include "tests/support/ScriptedServer.h"

namespace zsr::test {
namespace {

TEST(Reset, SocketLayerReportsConnectionReset)
{
    auto listener = test::TcpListener::OpenLoopback();
    auto client = platform::TcpConnection::Connect(platform::IpAddress::V4(0x7F000001), listener->Port(), 5000);
    auto server = listener->Accept(5000);
    ASSERT_TRUE(server);
    server->Abort();
    char buffer[16];
    try {
        client->Receive(buffer, sizeof buffer, 1000);
        ADD_FAILURE() << "no failure";
    } catch (const platform::SocketFailure& failure) {
        EXPECT_EQ(failure.Number(), 10054);
    }
}

TEST(Reset, WhileTheBodyArrivesFailsWithTheResetMessage)
{
    ScriptedServer server;
    server.Add(ScriptedAnswer {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc", {}, false, true});
    http::HttpClient client;
    MemoryStream stream;
    EXPECT_EQ(FailureOf([&] { client.HttpGetStream(server.Url("/d.php?getFile=a&size=100"), stream); }),
        "Socket Error # 10054\r\nConnection reset by peer.");
    EXPECT_EQ(client.AnswerCode(), 200);
    EXPECT_EQ(stream.m_bytes, "abc");
}

}  // namespace
}  // namespace zsr::test
