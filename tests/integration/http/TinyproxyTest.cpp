// The client through a real proxy (tinyproxy) to the demo scripts: the target
// in absolute form with its port, credentials sent only with the box on, a
// proxy demanding credentials, and https asked for as a tunnel.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/http/HttpClient.h"
#include "platform/tls.h"
#include "tests/support/HttpTestSupport.h"
#include "tests/support/DemoJournal.h"
#include "tests/support/posix/PhpServer.h"
#include "tests/support/posix/Tinyproxy.h"

namespace zsr::test {
namespace {

using http::HttpClient;
using testing::HasSubstr;
using testing::Not;

// Sends requests through a real proxy process and compares three views of each: the client's
// answer, the proxy's log and the journal of the demo scripts behind it. Each test starts its own
// server and proxy, so a log or journal holds only that test's traffic. The proxy settings are
// changed through the reference Proxy() returns, and they apply to the client's next request.
TEST(Tinyproxy, RequestsGoThroughTheProxyInAbsoluteForm)
{
    PhpServer server;
    Tinyproxy proxy;
    HttpClient client;
    client.Proxy() = {"127.0.0.1", proxy.Port(), "user", "pass", false};  // box off: no credentials
    const std::string address = server.Url("download.php") + "?test=1";
    EXPECT_EQ(client.HttpGetText(address), "OK");
    EXPECT_EQ(client.AnswerCode(), 200);
    EXPECT_THAT(proxy.Log(), HasSubstr("Request (file descriptor"));
    EXPECT_THAT(proxy.Log(), HasSubstr("GET " + address + " HTTP/1.1"));
    EXPECT_EQ(JournalOf(server.DataFolder(), "test").size(), 1u);
}

TEST(Tinyproxy, UploadGoesThroughTheProxy)
{
    PhpServer server;
    Tinyproxy proxy;
    HttpClient upload;
    upload.Proxy() = {"localhost", proxy.Port(), "", "", false};
    const std::string boundary = "--------013124120000000";
    // The form is written out by hand with a Windows path as the file name. The script keeps only
    // r.txt of it, which is the name read back below.
    MemoryForm form("multipart/form-data; boundary=" + boundary,
        "--" + boundary + "\r\nContent-Disposition: form-data; name=\"AIRFile\"; filename=\"C:\\up\\r.txt\"\r\n"
        "Content-Type: \r\n\r\nproxied bytes\r\n--" + boundary
        + "\r\nContent-Disposition: form-data; name=\"idHeadquarters\"\r\n\r\n3\r\n--" + boundary + "--\r\n");
    std::string answer;
    upload.HttpPostForm(server.Url("upload.php"), form, answer);
    EXPECT_EQ(upload.AnswerCode(), 200);
    // A post goes out as HTTP/1.0 through a proxy too, unlike the GET above.
    EXPECT_THAT(proxy.Log(), HasSubstr("POST " + server.Url("upload.php") + " HTTP/1.0"));
    EXPECT_EQ(ReadFileBytes(server.DataFolder() + "received/r.txt"), "proxied bytes");
}

TEST(Tinyproxy, ProxyDemandingCredentialsTakesOnlyTheRightOnes)
{
    PhpServer server;
    Tinyproxy proxy(Tinyproxy::Credentials {"zsr", "s3cret"});
    HttpClient client;
    const std::string address = server.Url("upload.php") + "?test=1";

    client.Proxy() = {"127.0.0.1", proxy.Port(), "zsr", "s3cret", false};  // box off: nothing offered
    EXPECT_EQ(FailureOf([&] { client.HttpGetText(address); }), "HTTP/1.0 407 Proxy Authentication Required");
    // The 407 comes from the proxy itself; the request was not passed on.
    EXPECT_EQ(client.AnswerCode(), 407);

    // tinyproxy turns down wrong credentials with a 401.
    client.Proxy() = {"127.0.0.1", proxy.Port(), "zsr", "wrong", true};
    EXPECT_EQ(FailureOf([&] { client.HttpGetText(address); }), "HTTP/1.0 401 Unauthorized");

    // Only the password changes, on the same client, so the success that follows is due to it
    // alone and not to a fresh connection object.
    client.Proxy().ProxyPassword = "s3cret";
    EXPECT_EQ(client.HttpGetText(address), "OK");
    // Three requests were made but one is in the journal: the two refused ones never reached the
    // script.
    EXPECT_EQ(JournalOf(server.DataFolder(), "test").size(), 1u);
}

TEST(Tinyproxy, HttpsIsAskedForAsATunnelThatAPlainServerCannotServe)
{
    PhpServer server;
    Tinyproxy proxy;
    HttpClient client;
    client.Proxy() = {"127.0.0.1", proxy.Port(), "", "", false};
    const std::string address = "https://127.0.0.1:" + std::to_string(server.Port()) + "/download.php?test=1";
    // php -S speaks plain HTTP, so the proxy can open the tunnel but the TLS handshake inside it
    // fails. The log proves the CONNECT, and the empty journal that no request went through
    // unencrypted instead.
    EXPECT_EQ(FailureOf([&] { client.HttpGetText(address); }), platform::TlsFaultText(platform::TlsFault::HandshakeRefused));
    EXPECT_THAT(proxy.Log(), HasSubstr("CONNECT 127.0.0.1:" + std::to_string(server.Port()) + " HTTP/1.0"));
    EXPECT_TRUE(ReadJournal(server.DataFolder()).empty());
}

TEST(Tinyproxy, EmptyProxyServerMeansDirectWhateverTheBoxSays)
{
    PhpServer server;
    Tinyproxy proxy;
    HttpClient client;
    // The port is that of a running proxy and the box is on, so only the empty server name can be
    // what makes the client go direct.
    client.Proxy() = {"", proxy.Port(), "user", "pass", true};
    EXPECT_EQ(client.HttpGetText(server.Url("download.php") + "?test=1"), "OK");
    // The first test finds this same text in the log when the proxy is used, which is what gives
    // its absence here a meaning.
    EXPECT_THAT(proxy.Log(), Not(HasSubstr("Request (file descriptor")));
}

}  // namespace
}  // namespace zsr::test
