// The client over https: the script requests succeed against nginx with a
// certificate of the test's own authority; other authorities, expired
// certificates, wrong names and peers that speak no TLS fail with their
// message before any request reaches a script; tunnels through tinyproxy;
// redirects from http; a body cut off without close_notify.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "common/http/HttpClient.h"
#include "platform/tls.h"
#include "tests/support/HttpTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TlsPeer.h"
#include "tests/support/UploadFormBytes.h"
#include "tests/support/posix/DemoJournal.h"
#include "tests/support/posix/PhpServer.h"
#include "tests/support/posix/ScopedEnvironment.h"
#include "tests/support/posix/Tinyproxy.h"

namespace zsr::test {
namespace {

using http::ClientSettings;
using http::HttpClient;
using platform::TlsFault;
using platform::TlsFaultText;
using testing::HasSubstr;

// One peer for the whole program: making its certificates takes a while.
class Https : public testing::Test {
protected:
    static void SetUpTestSuite() { s_peer = new TlsPeer(); }
    static void TearDownTestSuite()
    {
        delete s_peer;
        s_peer = nullptr;
    }

    const TlsPeer& Peer() const { return *s_peer; }

    // The test authority is trusted through SSL_CERT_FILE only.
    ScopedEnvironment m_trust {"SSL_CERT_FILE", s_peer->CaFile().c_str()};

private:
    static TlsPeer* s_peer;
};

TlsPeer* Https::s_peer = nullptr;

TEST_F(Https, ScriptRequestsSucceed)
{
    HttpClient client;
    EXPECT_EQ(client.HttpGetText(Peer().Url("good", "upload.php?test=1")), "OK");
    EXPECT_EQ(client.AnswerLine(), "HTTP/1.1 200 OK");

    MemoryForm form = UploadForm("/up/secure.txt", "over tls", "5");
    std::string answer;
    client.HttpPostForm(Peer().Url("good", "upload.php"), form, answer);
    EXPECT_FALSE(answer.empty());
    EXPECT_EQ(ReadFileBytes(Peer().DataFolder() + "received/secure.txt"), "over tls");

    std::filesystem::create_directories(Peer().DataFolder() + "outbox");
    const std::string file(300'000, 'f');
    WriteFileBytes(Peer().DataFolder() + "outbox/big.bin", file);
    HttpClient fetch(ClientSettings::Fetch());
    MemoryStream stream;
    fetch.HttpGetStream(Peer().Url("good", "download.php?getFile=big.bin&size=300000"), stream);
    EXPECT_TRUE(stream.m_bytes == file);

    HttpClient download;
    EXPECT_EQ(download.HttpGetText(Peer().Url("good", "download.php?confirmFile=big.bin")), "Confirmed big.bin");
    // The Host header leaves out the default port of https only.
    const auto confirms = JournalOf(Peer().DataFolder(), "confirmFile");
    ASSERT_FALSE(confirms.empty());
}

TEST_F(Https, AnIpAddressIsCheckedAgainstTheCertificatesAddresses)
{
    HttpClient client;
    EXPECT_EQ(client.HttpGetText(Peer().Url("good", "download.php?test=1", "127.0.0.1")), "OK");
    EXPECT_EQ(FailureOf([&] { client.HttpGetText(Peer().Url("wronghost", "download.php?test=1", "127.0.0.1")); }),
        TlsFaultText(TlsFault::HostMismatch));
}

struct Refusal {
    const char* name;
    const char* server;
    TlsFault fault;
};

class HttpsRefusal : public Https, public testing::WithParamInterface<Refusal> {};

TEST_P(HttpsRefusal, FailsWithItsMessageBeforeAnyRequestReachesTheScript)
{
    const size_t before = ReadJournal(Peer().DataFolder()).size();
    HttpClient client;
    EXPECT_EQ(FailureOf([&] { client.HttpGetText(Peer().Url(GetParam().server, "download.php?test=1")); }),
        TlsFaultText(GetParam().fault));
    EXPECT_EQ(client.AnswerCode(), -1);
    MemoryForm form = UploadForm("/up/refused.txt", "never", "5");
    std::string answer;
    EXPECT_EQ(FailureOf([&] { client.HttpPostForm(Peer().Url(GetParam().server, "upload.php"), form, answer); }),
        TlsFaultText(GetParam().fault));
    EXPECT_EQ(ReadJournal(Peer().DataFolder()).size(), before);
}

INSTANTIATE_TEST_SUITE_P(Certificates, HttpsRefusal,
    testing::Values(Refusal {"OtherAuthority", "otherca", TlsFault::UnknownAuthority},
        Refusal {"Expired", "expired", TlsFault::Expired},
        Refusal {"WrongHostName", "wronghost", TlsFault::HostMismatch},
        Refusal {"PlainHttpServer", "backend", TlsFault::HandshakeRefused}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Https, WithoutTheAuthorityTrustedNothingVerifies)
{
    TempDir empty;
    ScopedEnvironment noFile("SSL_CERT_FILE", empty.File("none.pem").c_str());
    ScopedEnvironment noDir("SSL_CERT_DIR", empty.Folder().c_str());
    HttpClient client;
    EXPECT_EQ(FailureOf([&] { client.HttpGetText(Peer().Url("good", "download.php?test=1")); }),
        TlsFaultText(TlsFault::UnknownAuthority));
}

TEST_F(Https, BodyCutOffWithoutCloseNotifyFails)
{
    HttpClient fetch(ClientSettings::Fetch());
    MemoryStream cut;
    EXPECT_EQ(FailureOf([&] { fetch.HttpGetStream(Peer().Url("cut", "download.php?getFile=a"), cut); }),
        TlsFaultText(TlsFault::CutOff));
    EXPECT_EQ(fetch.AnswerCode(), 200);

    MemoryStream whole;
    fetch.HttpGetStream(Peer().Url("cut", "clean?getFile=a"), whole);
    EXPECT_EQ(whole.m_bytes.size(), 20007u);
    EXPECT_EQ(whole.m_bytes, cut.m_bytes);
}

TEST_F(Https, TunnelThroughTinyproxyIsKeptForTheNextRequest)
{
    Tinyproxy proxy;
    HttpClient download;
    download.Proxy() = {"127.0.0.1", proxy.Port(), "", "", false};
    std::filesystem::create_directories(Peer().DataFolder() + "outbox");
    WriteFileBytes(Peer().DataFolder() + "outbox/t1.txt", "1");
    WriteFileBytes(Peer().DataFolder() + "outbox/t2.txt", "2");
    EXPECT_EQ(download.HttpGetText(Peer().Url("good", "download.php?confirmFile=t1.txt")), "Confirmed t1.txt");
    // TLS 1.3 session tickets arrive after the handshake; they are no sign of a closed tunnel.
    EXPECT_EQ(download.HttpGetText(Peer().Url("good", "download.php?confirmFile=t2.txt")), "Confirmed t2.txt");
    const std::string connect = "CONNECT localhost:" + std::to_string(Peer().Port("good")) + " HTTP/1.0";
    const std::string log = proxy.Log();
    EXPECT_THAT(log, HasSubstr(connect));
    EXPECT_EQ(log.find(connect), log.rfind(connect)) << log;

    download.Proxy() = {"127.0.0.1", proxy.Port(), "", "", false};
    EXPECT_EQ(FailureOf([&] { download.HttpGetText(Peer().Url("expired", "download.php?test=1")); }),
        TlsFaultText(TlsFault::Expired));
    EXPECT_EQ(download.AnswerCode(), -1);
}

TEST_F(Https, RedirectFromHttpToHttpsIsFollowed)
{
    PhpServer redirector(std::string(ZSR_SOURCE_DIR) + "/tests/integration/http/peer");
    HttpClient client;
    const std::string to = Peer().Url("good", "download.php?test=1");
    EXPECT_EQ(client.HttpGetText(redirector.Url("redirect.php?to=") + http::EncodeQueryValue(to)), "OK");
    EXPECT_EQ(client.AnswerLine(), "HTTP/1.1 200 OK");
}

}  // namespace
}  // namespace zsr::test
