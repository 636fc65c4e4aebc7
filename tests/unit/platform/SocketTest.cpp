// The platform's TCP layer on loopback (IPv4 and IPv6): what each failure
// reports as a Windows Sockets number, and the bounded waits. (A reset is tested on Linux
// only: under Wine a reset close reaches the peer as an orderly one.)
#include <gtest/gtest.h>

#include <chrono>

#include "platform/socket.h"
#include "tests/support/TcpListener.h"
#include "tests/support/ScriptedServer.h"

namespace zsr::platform {
namespace {

// Drives real connections over loopback, with both ends in the same thread: a listener accepts
// what the test has just connected, and each side then sends or receives under a time limit.
// Failures arrive as a SocketFailure, whose number is compared with the Windows Sockets value on
// every platform. ADD_FAILURE after a call that should throw keeps a silent success from passing.
const IpAddress kLoopback = IpAddress::V4(0x7F000001);

TEST(Socket, ClosedPortIsRefused)
{
    try {
        TcpConnection::Connect(kLoopback, test::ClosedLoopbackPort(), 5000);
        ADD_FAILURE() << "connected";
    } catch (const SocketFailure& failure) {
        EXPECT_EQ(failure.Number(), 10061);
    }
}

TEST(Socket, UnknownNameIsHostNotFound)
{
    try {
        // A DNS label holds at most 63 characters and .invalid is reserved, so 64 of them cannot
        // resolve on any network.
        ResolveHost(std::string(64, 'x') + ".invalid");
        ADD_FAILURE() << "resolved";
    } catch (const SocketFailure& failure) {
        EXPECT_EQ(failure.Number(), 11001);
    }
}

TEST(Socket, SendsReceivesAndSeesTheClose)
{
    auto listener = test::TcpListener::OpenLoopback();
    auto client = TcpConnection::Connect(kLoopback, listener->Port(), 5000);
    auto server = listener->Accept(5000);
    ASSERT_TRUE(server);
    // Connected but nothing sent yet, so the short wait has to run out and say no.
    EXPECT_FALSE(client->HasNews(1));
    client->SendAll("ping", 4, 5000);
    char buffer[16];
    auto received = server->Receive(buffer, sizeof buffer, 5000);
    ASSERT_EQ(received.outcome, TcpConnection::Outcome::Data);
    EXPECT_EQ(std::string(buffer, received.size), "ping");

    const auto start = std::chrono::steady_clock::now();
    received = client->Receive(buffer, sizeof buffer, 200);
    EXPECT_EQ(received.outcome, TcpConnection::Outcome::TimedOut);
    // The bound is 150 for a wait of 200, which leaves room for a timer that wakes a little early.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));

    // Destroying the server's end closes it. HasNews counts that close as news, and only Receive
    // tells it apart from data.
    server.reset();
    EXPECT_TRUE(client->HasNews(1000));
    EXPECT_EQ(client->Receive(buffer, sizeof buffer, 1000).outcome, TcpConnection::Outcome::Closed);
}

TEST(Socket, NumericAddressesAreTheirOwnOneAddress)
{
    IpAddress v6Loopback;
    v6Loopback.family = IpAddress::Family::V6;
    v6Loopback.bytes[15] = 1;
    EXPECT_EQ(ResolveHost("::1"), std::vector<IpAddress> {v6Loopback});
    EXPECT_EQ(ResolveHost("127.0.0.1"), std::vector<IpAddress> {kLoopback});
}

TEST(Socket, ConnectsOverIPv6)
{
    auto listener = test::TcpListener::OpenLoopbackV6();
    auto client = TcpConnection::Connect(ResolveHost("::1").front(), listener->Port(), 5000);
    auto server = listener->Accept(5000);
    ASSERT_TRUE(server);
    server->SendAll("pong", 4, 5000);
    char buffer[16];
    const auto received = client->Receive(buffer, sizeof buffer, 5000);
    ASSERT_EQ(received.outcome, TcpConnection::Outcome::Data);
    EXPECT_EQ(std::string(buffer, received.size), "pong");
}

}  // namespace
}  // namespace zsr::platform
