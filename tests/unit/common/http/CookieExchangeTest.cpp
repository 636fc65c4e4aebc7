// Cookies across requests of one client: stored from every answer (redirects
// and failures too), sent back by path, expired by the injected clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/http/HttpClient.h"
#include "tests/support/HttpTestSupport.h"
#include "tests/support/ScriptedServer.h"

namespace zsr::test {
namespace {

using http::ClientSettings;
using http::HttpClient;
using testing::HasSubstr;
using testing::Not;

std::string CookieLineOf(const RecordedRequest& request)
{
    const size_t begin = request.bytes.find("\r\nCookie: ");
    if (begin == std::string::npos)
        return "";
    const size_t end = request.bytes.find("\r\n", begin + 2);
    return request.bytes.substr(begin + 2, end - begin - 2);
}

TEST(CookieExchange, CookiesComeBackUntilTheyExpire)
{
    ScriptedServer server;
    server.Add("HTTP/1.1 200 OK\r\nSet-Cookie: sid=abc; path=/\r\nSet-Cookie: tmp=2; max-age=60\r\n"
               "Set-Cookie: safe=1; secure; path=/\r\nContent-Length: 0\r\n\r\n");
    server.Add("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    server.Add("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    ManualClock clock;
    HttpClient client(ClientSettings::LongLived(), clock);
    client.HttpGetText(server.Url("/download.php?getFileList=1"));
    client.HttpGetText(server.Url("/download.php?confirmFile=a"));
    clock.AdvanceMilliseconds(61'000);
    client.HttpGetText(server.Url("/download.php?confirmFile=b"));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(CookieLineOf(requests[0]), "");
    EXPECT_EQ(CookieLineOf(requests[1]), "Cookie: sid=abc; tmp=2");
    EXPECT_EQ(CookieLineOf(requests[2]), "Cookie: sid=abc");
    // The Cookie header comes last, right before the empty line.
    EXPECT_THAT(requests[2].bytes, testing::EndsWith("\r\nCookie: sid=abc\r\n\r\n"));
}

TEST(CookieExchange, RedirectAndFailingAnswersSetCookiesToo)
{
    ScriptedServer server;
    server.Add("HTTP/1.1 302 Found\r\nSet-Cookie: hop=1; path=/\r\nLocation: /next.php\r\nContent-Length: 0\r\n\r\n");
    server.Add("HTTP/1.1 500 Internal Server Error\r\nSet-Cookie: err=2; path=/\r\nContent-Length: 0\r\n\r\n");
    server.Add("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    HttpClient client;
    EXPECT_TRUE(FailureOf([&] { client.HttpGetText(server.Url("/start.php")); }));
    client.HttpGetText(server.Url("/again.php"));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(CookieLineOf(requests[1]), "Cookie: hop=1");
    EXPECT_EQ(CookieLineOf(requests[2]), "Cookie: hop=1; err=2");
}

TEST(CookieExchange, CookiesBelongToTheirClient)
{
    ScriptedServer server;
    server.Add("HTTP/1.1 200 OK\r\nSet-Cookie: sid=abc; path=/\r\nContent-Length: 0\r\n\r\n");
    server.Add("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    {
        HttpClient client;
        client.HttpGetText(server.Url("/d.php?getFileList=1"));
    }
    HttpClient restarted;
    restarted.HttpGetText(server.Url("/d.php?confirmFile=a"));
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_THAT(server.Requests()[1].bytes, Not(HasSubstr("Cookie")));
}

TEST(CookieExchange, ThroughAProxyCookiesFollowTheScriptsHost)
{
    ScriptedServer proxy;
    proxy.Add("HTTP/1.1 200 OK\r\nSet-Cookie: sid=abc; path=/\r\nContent-Length: 0\r\n\r\n");
    proxy.Add("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    proxy.Add("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    HttpClient client;
    client.Proxy() = {"127.0.0.1", proxy.Port(), "", "", false};
    client.HttpGetText("http://scripts.example/d.php");
    client.HttpGetText("http://scripts.example/d.php");
    client.HttpGetText("http://other.example/d.php");
    const auto requests = proxy.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(CookieLineOf(requests[1]), "Cookie: sid=abc");
    EXPECT_EQ(CookieLineOf(requests[2]), "");
}

}  // namespace
}  // namespace zsr::test
