// Redirects: followed with the same method and body, counted per call, limited
// without failure, and refused by the fetch client.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/http/HttpClient.h"
#include "tests/support/HttpTestSupport.h"
#include "tests/support/ScriptedServer.h"

namespace zsr::test {
namespace {

using http::ClientSettings;
using http::HttpClient;
using testing::StartsWith;

std::string Redirect(const std::string& statusLine, const std::string& location)
{
    return statusLine + "\r\nLocation: " + location + "\r\nContent-Length: 12\r\n\r\nmoved: away!";
}

const char* const kFound = "HTTP/1.1 302 Found";

TEST(Redirect, FollowsTheLocationAndReturnsTheFinalBody)
{
    ScriptedServer server;
    server.Add(Redirect(kFound, "/other/confirm.php?confirmFile=a"));
    server.Add("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfinal");
    HttpClient client;
    EXPECT_EQ(client.HttpGetText(server.Url("/download.php?confirmFile=a")), "final");
    EXPECT_EQ(client.AnswerCode(), 200);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].bytes,
        WithPort("GET /other/confirm.php?confirmFile=a HTTP/1.1\r\n" + GetHeaders() + "\r\n", server.Port()));
    EXPECT_EQ(requests[1].connection, 1);  // the redirect's body was read, so the connection stays
}

TEST(Redirect, ResolvesRelativeLocationsAndTreatsAnyLocationAsRedirect)
{
    ScriptedServer server;
    server.Add("HTTP/1.1 200 OK\r\nLocation: ../next.php?x=1\r\nContent-Length: 4\r\n\r\nskip");
    server.Add("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nnext");
    HttpClient client;
    EXPECT_EQ(client.HttpGetText(server.Url("/a/b/start.php")), "next");
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_THAT(server.Requests()[1].bytes, StartsWith("GET /a/next.php?x=1 HTTP/1.1\r\n"));
}

TEST(Redirect, LimitEndsTheCallWithoutFailureAndCountsPerCall)
{
    ScriptedServer server;
    for (int i = 0; i < 5; ++i)
        server.Add(Redirect(kFound, "/r" + std::to_string(i + 1) + ".php"));
    for (int i = 0; i < 4; ++i)
        server.Add(Redirect("HTTP/1.1 301 Moved Permanently", "/s" + std::to_string(i + 1) + ".php"));
    server.Add("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\ndone");
    HttpClient client;

    MemoryForm form("multipart/form-data; boundary=b", "--b--\r\n");
    std::string answer = "stale";
    client.HttpPostForm(server.Url("/upload.php"), form, answer);
    EXPECT_EQ(answer, "");
    EXPECT_EQ(client.AnswerCode(), 302);
    EXPECT_EQ(client.AnswerLine(), kFound);
    EXPECT_EQ(server.Requests().size(), 5u);
    EXPECT_EQ(form.Rewinds(), 5);

    // The next call counts from one again: four redirects, then the answer.
    EXPECT_EQ(client.HttpGetText(server.Url("/download.php?test=1")), "done");
    EXPECT_EQ(server.Requests().size(), 10u);
}

TEST(Redirect, CountStartsAgainAfterAFailedCall)
{
    ScriptedServer server;
    server.Add(Redirect(kFound, "/a.php"));
    server.Add("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n");
    for (int i = 0; i < 4; ++i)
        server.Add(Redirect(kFound, "/b.php"));
    server.Add("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    HttpClient client;
    EXPECT_EQ(FailureOf([&] { client.HttpGetText(server.Url("/x.php")); }), "HTTP/1.1 500 Internal Server Error");
    EXPECT_EQ(client.HttpGetText(server.Url("/x.php")), "ok");
}

TEST(Redirect, PostStaysPostWithItsWholeBody)
{
    for (const char* statusLine : {"HTTP/1.1 302 Found", "HTTP/1.1 303 See Other", "HTTP/1.1 307 Temporary Redirect"}) {
        SCOPED_TRACE(statusLine);
        ScriptedServer server;
        server.Add(Redirect(statusLine, "/final/upload.php"));
        server.Add("HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\nReceived");
        HttpClient client;
        MemoryForm form("multipart/form-data; boundary=b", "--b\r\nfile bytes\r\n--b--\r\n");
        std::string answer;
        client.HttpPostForm(server.Url("/upload.php"), form, answer);
        EXPECT_EQ(answer, "Received");
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[1].bytes,
            WithPort("POST /final/upload.php HTTP/1.0\r\n"
                     "Connection: keep-alive\r\n"
                     "Content-Type: multipart/form-data; boundary=b\r\n"
                     "Content-Length: 24\r\n"
                     "Host: 127.0.0.1:{port}\r\n"
                     "Accept: text/html, */*\r\n"
                     "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
                     "\r\n"
                     "--b\r\nfile bytes\r\n--b--\r\n",
                server.Port()));
        EXPECT_EQ(requests[1].connection, 2);  // every post opens a connection of its own
    }
}

TEST(Redirect, FetchClientFailsWithTheRedirectsStatusLine)
{
    ScriptedServer server;
    server.Add(Redirect(kFound, "/elsewhere.php"));
    HttpClient client(ClientSettings::Fetch());
    MemoryStream stream;
    EXPECT_EQ(FailureOf([&] { client.HttpGetStream(server.Url("/d.php?getFile=a&size=1"), stream); }), kFound);
    EXPECT_EQ(client.AnswerCode(), 302);
    EXPECT_EQ(stream.m_bytes, "");
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(Redirect, BodiesOfRedirectsNeverReachTheStream)
{
    ScriptedServer server;
    server.Add(Redirect("HTTP/1.1 307 Temporary Redirect", "/real.php"));
    server.Add("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nreal");
    HttpClient client;
    MemoryStream stream;
    stream.m_bytes = "kept";
    client.HttpGetStream(server.Url("/d.php"), stream);
    EXPECT_EQ(stream.m_bytes, "keptreal");
}

TEST(Redirect, ToAnotherServerClosesTheOldConnection)
{
    ScriptedServer first;
    ScriptedServer second;
    first.Add(Redirect(kFound, second.Url("/moved.php")));
    second.Add("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nmoved");
    HttpClient client;
    EXPECT_EQ(client.HttpGetText(first.Url("/start.php")), "moved");
    ASSERT_EQ(second.Requests().size(), 1u);
    EXPECT_EQ(second.Requests()[0].bytes, WithPort("GET /moved.php HTTP/1.1\r\n" + GetHeaders() + "\r\n", second.Port()));
}

TEST(Redirect, FailureAfterARedirectKeepsTheRedirectsAnswerValues)
{
    ScriptedServer server;
    server.Add(Redirect("HTTP/1.1 301 Moved Permanently", WithPort("http://127.0.0.1:{port}/gone.php", ClosedLoopbackPort())));
    HttpClient client;
    EXPECT_EQ(FailureOf([&] { client.HttpGetText(server.Url("/start.php")); }), "Socket Error # 10061\r\nConnection refused.");
    EXPECT_EQ(client.AnswerCode(), 301);
    EXPECT_EQ(client.AnswerLine(), "HTTP/1.1 301 Moved Permanently");
}

TEST(Redirect, BodyThatDoesNotComeIsGivenUpAndTheRedirectFollowed)
{
    ScriptedServer first;
    ScriptedServer second;
    first.Add(ScriptedAnswer {"HTTP/1.1 302 Found\r\nLocation: " + second.Url("/next.php") + "\r\nContent-Length: 50\r\n\r\nshort", {}, false,
        false, true});
    second.Add("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nnext");
    ClientSettings settings;
    settings.ReadTimeoutMs = 300;  // also bounds the four seconds of waiting for a redirect's body
    HttpClient client(settings);
    EXPECT_EQ(client.HttpGetText(first.Url("/start.php")), "next");
}

}  // namespace
}  // namespace zsr::test
