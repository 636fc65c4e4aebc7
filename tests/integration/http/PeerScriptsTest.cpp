// The client against small peer scripts of these tests under php -S: cookies
// set by a real server, redirects of GET and POST, a body ended by the close.
#include <gtest/gtest.h>

#include "common/http/HttpClient.h"
#include "tests/support/HttpTestSupport.h"
#include "tests/support/posix/PhpServer.h"

namespace zsr::test {
namespace {

using http::HttpClient;

// Lets a real PHP server answer in ways the demo scripts do not, and checks what the client makes
// of it. The scripts are served straight from the source tree, found through ZSR_SOURCE_DIR. Most
// of them echo the request they got, so the answer text tells what the client really sent.
const std::string kPeerFolder = std::string(ZSR_SOURCE_DIR) + "/tests/integration/http/peer";

TEST(PeerScripts, CookiesComeBackExceptSecureOnesAndDieWithTheClient)
{
    PhpServer server(kPeerFolder);
    {
        HttpClient client;
        EXPECT_EQ(client.HttpGetText(server.Url("cookies.php?set=1")), "");
        EXPECT_EQ(client.HttpGetText(server.Url("cookies.php")), "session=abc123; short=1");
    }
    // The first client is gone with its scope. A new one sends no cookies, so they live in the
    // client's memory and not on disk.
    HttpClient restarted;
    EXPECT_EQ(restarted.HttpGetText(server.Url("cookies.php")), "");
}

TEST(PeerScripts, RedirectedGetArrivesAsGet)
{
    PhpServer server(kPeerFolder);
    HttpClient client;
    // The target is encoded once: %3Fend%3D1 becomes ?end=1 and belongs to the second request, not
    // to the first.
    EXPECT_EQ(client.HttpGetText(server.Url("redirect.php?to=redirect.php%3Fend%3D1")), "GET 0 text/html");
    EXPECT_EQ(client.AnswerCode(), 200);
}

TEST(PeerScripts, RedirectedPostArrivesAsPostWithItsBody)
{
    PhpServer server(kPeerFolder);
    HttpClient client;
    // Browsers commonly turn a POST into a GET on these codes; this client must send the POST
    // again.
    for (const char* code : {"302", "303"}) {
        SCOPED_TRACE(code);
        MemoryForm form("multipart/form-data; boundary=b", "--b\r\nContent-Disposition: form-data; name=\"v\"\r\n\r\n1\r\n--b--\r\n");
        std::string answer;
        client.HttpPostForm(server.Url("redirect.php?code=") + code + "&to=/redirect.php", form, answer);
        // 59 is the length of the whole body above, boundaries included, and v=1 shows that PHP
        // could parse it after the redirect.
        EXPECT_EQ(answer, "POST 59 multipart/form-data; boundary=b v=1");
    }
}

TEST(PeerScripts, FetchClientRefusesTheRedirect)
{
    PhpServer server(kPeerFolder);
    HttpClient fetch(http::ClientSettings::Fetch());
    MemoryStream stream;
    EXPECT_EQ(FailureOf([&] { fetch.HttpGetStream(server.Url("redirect.php?to=/elsewhere"), stream); }), "HTTP/1.1 302 Found");
    EXPECT_EQ(stream.m_bytes, "");
}

TEST(PeerScripts, BodyWithoutLengthRunsToTheClose)
{
    PhpServer server(kPeerFolder);
    HttpClient fetch(http::ClientSettings::Fetch());
    MemoryStream stream;
    fetch.HttpGetStream(server.Url("unsized.php?n=100000"), stream);
    EXPECT_EQ(stream.m_bytes, std::string(100000, 'c'));
    // The body must arrive in pieces of at most 32768 bytes, so 100000 bytes take at least four
    // writes.
    for (const size_t write : stream.m_writes)
        EXPECT_LE(write, 32768u);
}

}  // namespace
}  // namespace zsr::test
