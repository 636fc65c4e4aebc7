// Failures before and around the connection, with the answer values they leave.
#include <gtest/gtest.h>

#include "common/http/HttpClient.h"
#include "common/http/HttpErrors.h"
#include "tests/support/HttpTestSupport.h"
#include "tests/support/ScriptedServer.h"

namespace zsr::test {
namespace {

using http::HttpClient;

// A name whose lookup fails on this machine without asking any name server
// (a label longer than 63 characters cannot be put into a query).
const std::string kUnknownHost = std::string(64, 'x') + ".invalid";

struct FailureCase {
    const char* name;
    std::string url;
    std::string message;
};

TEST(Failure, AddressesThatCannotBeAskedFailWithTheirMessages)
{
    ScriptedServer server;
    const FailureCase cases[] = {
        {"no scheme", WithPort("127.0.0.1:{port}/d.php?test=1", server.Port()), "Host field is empty"},
        {"other scheme without port", "ftp://127.0.0.1/d.php", ""},
        {"closed port", WithPort("http://127.0.0.1:{port}/d.php", ClosedLoopbackPort()), "Socket Error # 10061\r\nConnection refused."},
        {"closed https port", WithPort("https://127.0.0.1:{port}/d.php", ClosedLoopbackPort()), "Socket Error # 10061\r\nConnection refused."},
        {"unknown host", "http://" + kUnknownHost + "/d.php", "Socket Error # 11001\r\nHost not found."},
    };
    HttpClient client;
    for (const FailureCase& row : cases) {
        SCOPED_TRACE(row.name);
        // An earlier answer never shows through: the values are reset for every request.
        server.Add("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
        EXPECT_TRUE(FailureOf([&] { client.HttpGetText(server.Url("/d.php")); }));
        EXPECT_EQ(client.AnswerCode(), 404);
        EXPECT_EQ(FailureOf([&] { client.HttpGetText(row.url); }), row.message);
        EXPECT_EQ(client.AnswerCode(), -1);
        EXPECT_EQ(client.AnswerLine(), "");
    }
    EXPECT_EQ(server.Requests().size(), std::size(cases));  // nothing was sent for the failing addresses
}

TEST(Failure, SocketErrorsCarryTheirNumber)
{
    HttpClient client;
    try {
        client.HttpGetText(WithPort("http://localhost:{port}/", ClosedLoopbackPort()));
        ADD_FAILURE() << "no failure";
    } catch (const http::SocketError& error) {
        EXPECT_EQ(error.Number(), 10061);
    }
}

TEST(Failure, ProxyRefusingTheTunnelFailsWithItsStatusLine)
{
    ScriptedServer proxy;
    proxy.Add("HTTP/1.0 403 Access violation\r\nContent-Length: 0\r\n\r\n");
    HttpClient client;
    client.Proxy() = {"127.0.0.1", proxy.Port(), "", "", false};
    EXPECT_EQ(FailureOf([&] { client.HttpGetText("https://scripts.example/d.php"); }), "HTTP/1.0 403 Access violation");
    EXPECT_EQ(client.AnswerCode(), 403);
}

TEST(Failure, FormShorterThanItsLengthFailsInsteadOfHanging)
{
    class ShortForm final : public http::BodySource {
    public:
        std::string ContentType() const override { return "multipart/form-data; boundary=b"; }
        uint64_t Length() const override { return 100; }
        void Rewind() override {}
        size_t Read(char*, size_t) override { return 0; }
    };
    ScriptedServer server;
    HttpClient client;
    ShortForm form;
    std::string answer;
    EXPECT_EQ(FailureOf([&] { client.HttpPostForm(server.Url("/u.php"), form, answer); }),
        "The form ended before its announced length");
}

}  // namespace
}  // namespace zsr::test
