// The requests as the server (or the proxy) receives them, byte for byte.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/http/HttpClient.h"
#include "tests/support/HttpTestSupport.h"
#include "tests/support/ScriptedServer.h"

namespace zsr::test {
namespace {

using http::HttpClient;
using testing::HasSubstr;
using testing::StartsWith;

const char* const kOk = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK";
const char* const kBoundary = "--------013124120000000";

std::string FormType() { return std::string("multipart/form-data; boundary=") + kBoundary; }

TEST(RequestBytes, DirectGet)
{
    ScriptedServer server;
    server.Add(kOk);
    HttpClient client;
    EXPECT_EQ(client.HttpGetText(server.Url("/download.php?confirmFile=a%20b.txt")), "OK");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].bytes,
        WithPort("GET /download.php?confirmFile=a%20b.txt HTTP/1.1\r\n" + GetHeaders() + "\r\n", server.Port()));
}

TEST(RequestBytes, DirectPostSendsTheFormAfterItsHeaders)
{
    ScriptedServer server;
    server.Add(kOk);
    HttpClient client;
    MemoryForm form(FormType(), "--" + std::string(kBoundary) + "\r\nbody\r\n");
    std::string answer;
    client.HttpPostForm(server.Url("/upload.php"), form, answer);
    EXPECT_EQ(answer, "OK");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].bytes,
        WithPort("POST /upload.php HTTP/1.0\r\n"
                 "Connection: keep-alive\r\n"
                 "Content-Type: multipart/form-data; boundary=--------013124120000000\r\n"
                 "Content-Length: 33\r\n"
                 "Host: 127.0.0.1:{port}\r\n"
                 "Accept: text/html, */*\r\n"
                 "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
                 "\r\n"
                 "----------013124120000000\r\nbody\r\n",
            server.Port()));
}

TEST(RequestBytes, ThroughAProxyWithoutCredentials)
{
    ScriptedServer proxy;
    proxy.Add(kOk);
    HttpClient client;
    client.Proxy().ProxyServer = "127.0.0.1";
    client.Proxy().ProxyPort = proxy.Port();
    client.HttpGetText("http://scripts.example/download.php?test=1");
    ASSERT_EQ(proxy.Requests().size(), 1u);
    EXPECT_EQ(proxy.Requests()[0].bytes,
        "GET http://scripts.example:80/download.php?test=1 HTTP/1.1\r\n"
        "Content-Type: text/html\r\n"
        "Host: scripts.example\r\n"
        "Accept: text/html, */*\r\n"
        "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
        "\r\n");
}

// An IPv6 address keeps its brackets in the Host field and in the absolute
// target; the proxy itself may be named with or without them.
TEST(RequestBytes, IPv6AddressesDirectAndThroughAProxy)
{
    ScriptedServer server(Loopback::V6);
    server.Add(kOk);
    HttpClient client;
    EXPECT_EQ(client.HttpGetText(server.Url("/download.php?test=1")), "OK");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_THAT(server.Requests()[0].bytes,
        StartsWith(WithPort("GET /download.php?test=1 HTTP/1.1\r\nContent-Type: text/html\r\nHost: [::1]:{port}\r\n",
            server.Port())));

    for (const char* proxyName : {"::1", "[::1]"}) {
        SCOPED_TRACE(proxyName);
        ScriptedServer proxy(Loopback::V6);
        proxy.Add(kOk);
        HttpClient proxied;
        proxied.Proxy() = {proxyName, proxy.Port(), "", "", false};
        proxied.HttpGetText("http://[2001:db8::7]:8080/download.php?test=1");
        ASSERT_EQ(proxy.Requests().size(), 1u);
        EXPECT_THAT(proxy.Requests()[0].bytes,
            StartsWith("GET http://[2001:db8::7]:8080/download.php?test=1 HTTP/1.1\r\n"
                       "Content-Type: text/html\r\nHost: [2001:db8::7]:8080\r\n"));
    }
}

TEST(RequestBytes, ProxiedPostCarriesProxyConnectionAndCredentials)
{
    ScriptedServer proxy;
    proxy.Add(kOk);
    HttpClient client;
    client.Proxy() = {"localhost", proxy.Port(), "user", "pass", true};
    MemoryForm form(FormType(), "x");
    std::string answer;
    client.HttpPostForm("http://scripts.example:8080/up/upload.php", form, answer);
    ASSERT_EQ(proxy.Requests().size(), 1u);
    EXPECT_EQ(proxy.Requests()[0].bytes,
        "POST http://scripts.example:8080/up/upload.php HTTP/1.0\r\n"
        "Content-Type: multipart/form-data; boundary=--------013124120000000\r\n"
        "Content-Length: 1\r\n"
        "Proxy-Connection: keep-alive\r\n"
        "Host: scripts.example:8080\r\n"
        "Accept: text/html, */*\r\n"
        "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
        "Proxy-Authorization: Basic dXNlcjpwYXNz\r\n"
        "\r\n"
        "x");
}

TEST(RequestBytes, EmptyProxyCredentialsAreStillSent)
{
    ScriptedServer proxy;
    proxy.Add(kOk);
    HttpClient client;
    client.Proxy() = {"127.0.0.1", proxy.Port(), "", "", true};
    client.HttpGetText("http://scripts.example/d.php");
    ASSERT_EQ(proxy.Requests().size(), 1u);
    EXPECT_THAT(proxy.Requests()[0].bytes, HasSubstr("\r\nProxy-Authorization: Basic Og==\r\n"));
}

TEST(RequestBytes, CredentialsWithoutProxyServerGoNowhere)
{
    ScriptedServer server;
    server.Add(kOk);
    HttpClient client;
    client.Proxy() = {"", 3128, "user", "pass", true};
    client.HttpGetText(server.Url("/d.php?test=1"));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].bytes, WithPort("GET /d.php?test=1 HTTP/1.1\r\n" + GetHeaders() + "\r\n", server.Port()));
}

TEST(RequestBytes, CorrectedCredentialsGoOutOnTheNextRequest)
{
    ScriptedServer proxy;
    proxy.Add("HTTP/1.0 407 Proxy Authentication Required\r\nContent-Length: 0\r\n\r\n");
    proxy.Add(kOk);
    HttpClient client;
    client.Proxy() = {"127.0.0.1", proxy.Port(), "user", "wrong", true};
    EXPECT_EQ(FailureOf([&] { client.HttpGetText("http://scripts.example/d.php?test=1"); }),
        "HTTP/1.0 407 Proxy Authentication Required");
    client.Proxy().ProxyPassword = "right";
    EXPECT_EQ(client.HttpGetText("http://scripts.example/d.php?test=1"), "OK");
    ASSERT_EQ(proxy.Requests().size(), 2u);
    EXPECT_THAT(proxy.Requests()[0].bytes, HasSubstr("Proxy-Authorization: Basic dXNlcjp3cm9uZw==\r\n"));
    EXPECT_THAT(proxy.Requests()[1].bytes, HasSubstr("Proxy-Authorization: Basic dXNlcjpyaWdodA==\r\n"));
}

TEST(RequestBytes, HostCarriesThePortUnlessItIs80)
{
    ScriptedServer proxy;
    for (int i = 0; i < 3; ++i)
        proxy.Add(kOk);
    HttpClient client;
    client.Proxy() = {"127.0.0.1", proxy.Port(), "", "", false};
    client.HttpGetText("http://first.example:8080/d.php?test=1");
    client.HttpGetText("http://second.example/d.php?test=1");
    client.HttpGetText("http://third.example:80/d.php");
    const auto requests = proxy.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_THAT(requests[0].bytes, StartsWith("GET http://first.example:8080/d.php?test=1 HTTP/1.1\r\n"));
    EXPECT_THAT(requests[0].bytes, HasSubstr("\r\nHost: first.example:8080\r\n"));
    EXPECT_THAT(requests[1].bytes, StartsWith("GET http://second.example:80/d.php?test=1 HTTP/1.1\r\n"));
    EXPECT_THAT(requests[1].bytes, HasSubstr("\r\nHost: second.example\r\n"));
    EXPECT_THAT(requests[2].bytes, StartsWith("GET http://third.example:80/d.php HTTP/1.1"));
    EXPECT_THAT(requests[2].bytes, HasSubstr("\r\nHost: third.example\r\n"));
}

TEST(RequestBytes, BackslashesUserInfoAndFragmentDoNotReachTheServer)
{
    ScriptedServer server;
    server.Add(kOk);
    server.Add(kOk);
    HttpClient client;
    client.HttpGetText(WithPort("http:\\\\127.0.0.1:{port}\\scripts\\download.php?test=1", server.Port()));
    client.HttpGetText(WithPort("http://user:secret@127.0.0.1:{port}/scripts/download.php?test=1#top", server.Port()));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    const std::string expected =
        WithPort("GET /scripts/download.php?test=1 HTTP/1.1\r\n" + GetHeaders() + "\r\n", server.Port());
    EXPECT_EQ(requests[0].bytes, expected);
    EXPECT_EQ(requests[1].bytes, expected);
}

TEST(RequestBytes, AnotherSchemeWithAPortGoesOutAsPlainHttp)
{
    ScriptedServer server;
    server.Add(kOk);
    HttpClient client;
    client.HttpGetText(WithPort("ftp://127.0.0.1:{port}/x.php", server.Port()));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].bytes, WithPort("GET /x.php HTTP/1.1\r\n" + GetHeaders() + "\r\n", server.Port()));
}

TEST(RequestBytes, HttpsThroughAProxyAsksForATunnelAndFails)
{
    ScriptedServer proxy;
    proxy.Add("HTTP/1.0 200 Connection established\r\n\r\n");
    HttpClient client;
    client.Proxy() = {"127.0.0.1", proxy.Port(), "u", "p", true};
    const auto failure = FailureOf([&] { client.HttpGetText("https://scripts.example/d.php?test=1"); });
    ASSERT_TRUE(failure);
    ASSERT_EQ(proxy.Requests().size(), 1u);
    EXPECT_THAT(proxy.Requests()[0].bytes, StartsWith("CONNECT scripts.example:443 HTTP/1.0\r\nHost"));
    EXPECT_THAT(proxy.Requests()[0].bytes, HasSubstr("\r\nProxy-Authorization: Basic dTpw\r\n"));
}

}  // namespace
}  // namespace zsr::test
