// Which connection each request goes on: kept after a GET unless the server
// says "close", after a POST only on "keep-alive", opened anew for every POST,
// after a server's close, and for another host, port or proxy; and the
// addresses of a name tried in turn.
#include <gtest/gtest.h>

#include "common/http/Connection.h"
#include "common/http/HttpClient.h"
#include "tests/support/HttpTestSupport.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TcpListener.h"

namespace zsr::test {
namespace {

using http::HttpClient;

const char* const kOk = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK";

std::vector<int> ConnectionsOf(const ScriptedServer& server)
{
    std::vector<int> connections;
    for (const RecordedRequest& request : server.Requests())
        connections.push_back(request.connection);
    return connections;
}

TEST(Connection, GetsShareOneConnection)
{
    ScriptedServer server;
    server.Add("HTTP/1.1 200 OK\r\nContent-Length: 13\r\n\r\nConfirmed a.b");
    server.Add("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    server.Add("HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno!");
    server.Add(kOk);
    HttpClient client;
    EXPECT_EQ(client.HttpGetText(server.Url("/d.php?confirmFile=a.b")), "Confirmed a.b");
    EXPECT_EQ(client.HttpGetText(server.Url("/d.php?confirmFile=c.d")), "");
    EXPECT_TRUE(FailureOf([&] { client.HttpGetText(server.Url("/d.php?confirmFile=e.f")); }));
    EXPECT_EQ(client.HttpGetText(server.Url("/d.php?confirmFile=g.h")), "OK");
    EXPECT_EQ(ConnectionsOf(server), (std::vector<int> {1, 1, 1, 1}));
}

TEST(Connection, CloseInAnyCaseEndsItAfterAGet)
{
    for (const char* header : {"Connection: close", "Connection:  Close ", "Proxy-Connection: CLOSE"}) {
        SCOPED_TRACE(header);
        ScriptedServer server;
        server.Add(std::string("HTTP/1.1 200 OK\r\n") + header + "\r\nContent-Length: 2\r\n\r\nOK");
        server.Add(kOk);
        HttpClient client;
        client.HttpGetText(server.Url("/a.php"));
        client.HttpGetText(server.Url("/a.php"));
        EXPECT_EQ(ConnectionsOf(server), (std::vector<int> {1, 2}));
    }
}

TEST(Connection, PostOpensItsOwnAndKeepsItOnlyOnKeepAlive)
{
    ScriptedServer server;
    server.Add(kOk);                                                                     // GET
    server.Add("HTTP/1.1 200 OK\r\nConnection: Keep-Alive\r\nContent-Length: 2\r\n\r\nOK");  // POST, kept
    server.Add(kOk);                                                                     // GET on the post's connection
    server.Add(kOk);                                                                     // POST without keep-alive
    server.Add(kOk);                                                                     // GET
    HttpClient client;
    MemoryForm form("multipart/form-data; boundary=b", "--b--\r\n");
    std::string answer;
    client.HttpGetText(server.Url("/d.php"));
    client.HttpPostForm(server.Url("/u.php"), form, answer);
    client.HttpGetText(server.Url("/d.php"));
    client.HttpPostForm(server.Url("/u.php"), form, answer);
    client.HttpGetText(server.Url("/d.php"));
    EXPECT_EQ(ConnectionsOf(server), (std::vector<int> {1, 2, 2, 3, 4}));
}

TEST(Connection, ServerClosedConnectionIsOpenedAnew)
{
    ScriptedServer server;
    server.Add(ScriptedAnswer {kOk, std::nullopt, true});  // closes without saying so
    server.Add(kOk);
    HttpClient client;
    client.HttpGetText(server.Url("/a.php"));
    server.WaitUntilClosed();
    EXPECT_EQ(client.HttpGetText(server.Url("/a.php")), "OK");
    EXPECT_EQ(ConnectionsOf(server), (std::vector<int> {1, 2}));
}

TEST(Connection, Http10AnswerWithoutLengthEndsWithItsClose)
{
    ScriptedServer server;
    server.Add(ScriptedAnswer {"HTTP/1.0 200 OK\r\n\r\nold", std::nullopt, true});
    server.Add(kOk);
    HttpClient client;
    EXPECT_EQ(client.HttpGetText(server.Url("/a.php")), "old");
    EXPECT_EQ(client.HttpGetText(server.Url("/a.php")), "OK");
    EXPECT_EQ(ConnectionsOf(server), (std::vector<int> {1, 2}));
}

TEST(Connection, AnotherPortOrProxyClosesTheOldOne)
{
    ScriptedServer first;
    ScriptedServer second;
    first.Add(kOk);
    first.Add(kOk);
    second.Add(kOk);
    HttpClient client;
    client.HttpGetText(first.Url("/a.php"));
    client.HttpGetText(second.Url("/a.php"));
    client.Proxy() = {"127.0.0.1", first.Port(), "", "", false};
    client.HttpGetText("http://scripts.example/a.php");
    EXPECT_EQ(ConnectionsOf(first), (std::vector<int> {1, 2}));
    EXPECT_EQ(ConnectionsOf(second), (std::vector<int> {1}));
}

TEST(Connection, RefusedAfterASuccessLeavesNoAnswerValues)
{
    ScriptedServer server;
    server.Add(kOk);
    HttpClient client;
    EXPECT_EQ(client.HttpGetText(server.Url("/d.php?test=1")), "OK");
    EXPECT_EQ(client.AnswerCode(), 200);
    const std::string closed = WithPort("http://127.0.0.1:{port}/d.php?test=1", ClosedLoopbackPort());
    EXPECT_EQ(FailureOf([&] { client.HttpGetText(closed); }), "Socket Error # 10061\r\nConnection refused.");
    EXPECT_EQ(client.AnswerCode(), -1);
    EXPECT_EQ(client.AnswerLine(), "");
}

TEST(Connection, FailingRequestThatKeepsItsConnectionLeavesItUsable)
{
    ScriptedServer server;
    server.Add("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found");
    server.Add(kOk);
    HttpClient client(http::ClientSettings::Fetch());
    EXPECT_TRUE(FailureOf([&] { client.HttpGetText(server.Url("/d.php?getFile=x&size=1")); }));
    EXPECT_EQ(client.HttpGetText(server.Url("/d.php?test=1")), "OK");
    EXPECT_EQ(ConnectionsOf(server), (std::vector<int> {1, 1}));
}

// A name with several addresses: each is tried in the resolver's order until
// one takes the connection; when none does, the last one's failure counts.
TEST(Connection, TriesEachAddressInTheResolversOrder)
{
    // ::1 and 127.0.0.1 listen on one port; 127.0.0.2 does not.
    std::unique_ptr<TcpListener> v6;
    std::unique_ptr<TcpListener> v4;
    for (int attempt = 0; attempt < 20 && !v4; ++attempt) {
        v6 = TcpListener::OpenLoopbackV6();
        try {
            v4 = TcpListener::OpenLoopback(v6->Port());
        } catch (const std::exception&) {
            v4.reset();  // the port was taken on 127.0.0.1: another pair
        }
    }
    ASSERT_TRUE(v4);
    platform::IpAddress loopbackV6;
    loopbackV6.family = platform::IpAddress::Family::V6;
    loopbackV6.bytes[15] = 1;
    const platform::IpAddress loopbackV4 = platform::IpAddress::V4(0x7F000001);
    const platform::IpAddress nobody = platform::IpAddress::V4(0x7F000002);

    struct Case {
        const char* name;
        std::vector<platform::IpAddress> addresses;
        TcpListener* accepting;
    };
    const Case cases[] = {
        {"IPv6 first", {loopbackV6, loopbackV4}, v6.get()},
        {"IPv4 first", {loopbackV4, loopbackV6}, v4.get()},
        {"the first refused", {nobody, loopbackV6}, v6.get()},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> asked;
        http::Connection connection("scripts.example", v6->Port(), 5000, 4096, [&](const std::string& name) {
            asked.push_back(name);
            return row.addresses;
        });
        EXPECT_EQ(asked, std::vector<std::string> {"scripts.example"});
        EXPECT_TRUE(row.accepting->Accept(5000));
        TcpListener* other = row.accepting == v6.get() ? v4.get() : v6.get();
        EXPECT_FALSE(other->Accept(0));
    }

    const auto refused = FailureOf([&] {
        http::Connection("scripts.example", v6->Port(), 5000, 4096, [&](const std::string&) {
            return std::vector<platform::IpAddress> {nobody, platform::IpAddress::V4(0x7F000003)};
        });
    });
    EXPECT_EQ(refused, "Socket Error # 10061\r\nConnection refused.");
}

}  // namespace
}  // namespace zsr::test
