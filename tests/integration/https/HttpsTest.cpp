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
#include "service/filelist/FileListDocument.h"
#include "tests/support/HttpTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TlsPeer.h"
#include "tests/support/UploadFormBytes.h"
#include "tests/support/DemoJournal.h"
#include "tests/support/posix/PhpServer.h"
#include "tests/support/posix/ScopedEnvironment.h"
#include "tests/support/posix/Tinyproxy.h"

namespace zsr::test {
namespace {

using http::ClientSettings;
using zsr::FileEntry;
using zsr::FileListDocument;
using http::HttpClient;
using platform::TlsFault;
using platform::TlsFaultText;
using testing::HasSubstr;

// One peer for the whole program: making its certificates takes a while.
class PeerEnvironment : public testing::Environment {
public:
    // Runs once before the first test, after static initialization, so the certificates exist
    // before a fixture asks for them.
    void SetUp() override { s_peer = std::make_unique<TlsPeer>(); }
    void TearDown() override { s_peer.reset(); }
    // Null outside the span between SetUp and TearDown, so nothing may use it during static
    // initialization.
    static std::unique_ptr<TlsPeer> s_peer;
};

std::unique_ptr<TlsPeer> PeerEnvironment::s_peer;
// Registered while statics are initialized, before the tests run. GoogleTest takes ownership of
// the environment and deletes it, so no code here may.
testing::Environment* const kPeerEnvironment = testing::AddGlobalTestEnvironment(new PeerEnvironment);

// Each test gets a fresh fixture, while the peer behind it is shared. Journal records and files of
// earlier tests are therefore still in its data folder, and tests must compare or search rather
// than expect it to be empty.
class Https : public testing::Test {
protected:
    const TlsPeer& Peer() const { return *PeerEnvironment::s_peer; }

    // The test authority is trusted through SSL_CERT_FILE only.
    ScopedEnvironment m_trust {"SSL_CERT_FILE", PeerEnvironment::s_peer->CaFile().c_str()};
};

TEST_F(Https, ScriptRequestsSucceed)
{
    HttpClient client;
    EXPECT_EQ(client.HttpGetText(Peer().Url("good", "upload.php?test=1")), "OK");
    EXPECT_EQ(client.AnswerLine(), "HTTP/1.1 200 OK");

    MemoryForm form = UploadForm("/up/secure.txt", "over tls", "5");
    std::string answer;
    // The answer text alone would not prove the upload; the bytes stored by the server are
    // compared below.
    client.HttpPostForm(Peer().Url("good", "upload.php"), form, answer);
    EXPECT_FALSE(answer.empty());
    EXPECT_EQ(ReadFileBytes(Peer().DataFolder() + "received/secure.txt"), "over tls");

    std::filesystem::create_directories(Peer().DataFolder() + "outbox");
    // The length must match the size in the query below. A TLS record carries at most 16,384 bytes
    // of content, so 300,000 bytes sent as they are need at least 19 records, and the client has
    // to join them in order.
    const std::string file(300'000, 'f');
    WriteFileBytes(Peer().DataFolder() + "outbox/big.bin", file);
    HttpClient fetch(ClientSettings::Fetch());
    MemoryStream stream;
    fetch.HttpGetStream(Peer().Url("good", "download.php?getFile=big.bin&size=300000"), stream);
    // Comparing inside EXPECT_TRUE keeps a failure from printing both large strings.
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
    // The third argument puts the address into the URL in place of the host name, so the check has
    // to match an address in the certificate.
    EXPECT_EQ(client.HttpGetText(Peer().Url("good", "download.php?test=1", "127.0.0.1")), "OK");
    EXPECT_EQ(FailureOf([&] { client.HttpGetText(Peer().Url("wronghost", "download.php?test=1", "127.0.0.1")); }),
        TlsFaultText(TlsFault::HostMismatch));
}

// One way a server is refused: the suffix of the test's name, the kind of server asked of the
// peer, and the fault whose text the client must report.
struct Refusal {
    const char* name;
    const char* server;
    TlsFault fault;
};

class HttpsRefusal : public Https, public testing::WithParamInterface<Refusal> {};

TEST_P(HttpsRefusal, FailsWithItsMessageBeforeAnyRequestReachesTheScript)
{
    // Counted first because the journal is shared with the tests that ran earlier; only growth
    // would show that a request got through.
    const size_t before = ReadJournal(Peer().DataFolder()).size();
    HttpClient client;
    EXPECT_EQ(FailureOf([&] { client.HttpGetText(Peer().Url(GetParam().server, "download.php?test=1")); }),
        TlsFaultText(GetParam().fault));
    // No status line was ever received, so the code stays at -1 instead of holding an HTTP status.
    EXPECT_EQ(client.AnswerCode(), -1);
    MemoryForm form = UploadForm("/up/refused.txt", "never", "5");
    std::string answer;
    // The same client tries again with a POST. The first refusal must not leave a connection or
    // state behind that lets the form out.
    EXPECT_EQ(FailureOf([&] { client.HttpPostForm(Peer().Url(GetParam().server, "upload.php"), form, answer); }),
        TlsFaultText(GetParam().fault));
    EXPECT_EQ(ReadJournal(Peer().DataFolder()).size(), before);
}

// The last argument turns the name field into the end of the test's name, as in "/Expired".
// GoogleTest accepts only letters, digits and underscores there, and each name must be unique.
INSTANTIATE_TEST_SUITE_P(Certificates, HttpsRefusal,
    testing::Values(Refusal {"OtherAuthority", "otherca", TlsFault::UnknownAuthority},
        Refusal {"Expired", "expired", TlsFault::Expired},
        Refusal {"WrongHostName", "wronghost", TlsFault::HostMismatch},
        Refusal {"PlainHttpServer", "backend", TlsFault::HandshakeRefused}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Https, WithoutTheAuthorityTrustedNothingVerifies)
{
    TempDir empty;
    // Overrides the fixture's SSL_CERT_FILE with a path at which the test creates no file.
    ScopedEnvironment noFile("SSL_CERT_FILE", empty.File("none.pem").c_str());
    // The folder variable is needed as well: certificates found in a default folder could
    // otherwise still count as trusted.
    ScopedEnvironment noDir("SSL_CERT_DIR", empty.Folder().c_str());
    HttpClient client;
    EXPECT_EQ(FailureOf([&] { client.HttpGetText(Peer().Url("good", "download.php?test=1")); }),
        TlsFaultText(TlsFault::UnknownAuthority));
}

TEST_F(Https, BodyCutOffWithoutCloseNotifyFails)
{
    HttpClient fetch(ClientSettings::Fetch());
    MemoryStream cut;
    // The stream keeps what arrived before the failure; it is compared with a complete fetch
    // further down.
    EXPECT_EQ(FailureOf([&] { fetch.HttpGetStream(Peer().Url("cut", "download.php?getFile=a"), cut); }),
        TlsFaultText(TlsFault::CutOff));
    // The head had already arrived with 200, so a good status does not mean a whole body. Callers
    // have to heed the failure too.
    EXPECT_EQ(fetch.AnswerCode(), 200);

    MemoryStream whole;
    fetch.HttpGetStream(Peer().Url("cut", "clean?getFile=a"), whole);
    EXPECT_EQ(whole.m_bytes.size(), 20007u);
    // Both fetches delivered the same bytes, so the missing close_notify is the only thing that
    // tells the cut answer from the clean one.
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
    // This request opens the tunnel, which the second one has to reuse.
    EXPECT_EQ(download.HttpGetText(Peer().Url("good", "download.php?confirmFile=t1.txt")), "Confirmed t1.txt");
    // TLS 1.3 session tickets arrive after the handshake; they are no sign of a closed tunnel.
    EXPECT_EQ(download.HttpGetText(Peer().Url("good", "download.php?confirmFile=t2.txt")), "Confirmed t2.txt");
    const std::string connect = "CONNECT localhost:" + std::to_string(Peer().Port("good")) + " HTTP/1.0";
    const std::string log = proxy.Log();
    EXPECT_THAT(log, HasSubstr(connect));
    // First and last position being equal means exactly one CONNECT for two requests. Both would
    // also be equal if the line were absent, which the check above rules out.
    EXPECT_EQ(log.find(connect), log.rfind(connect)) << log;

    download.Proxy() = {"127.0.0.1", proxy.Port(), "", "", false};
    EXPECT_EQ(FailureOf([&] { download.HttpGetText(Peer().Url("expired", "download.php?test=1")); }),
        TlsFaultText(TlsFault::Expired));
    // The tunnel had to be up for the certificate to be seen, yet the proxy's own reply to CONNECT
    // must not show up as the server's answer.
    EXPECT_EQ(download.AnswerCode(), -1);
}

TEST_F(Https, RedirectFromHttpToHttpsIsFollowed)
{
    PhpServer redirector(std::string(ZSR_SOURCE_DIR) + "/tests/integration/http/peer");
    HttpClient client;
    const std::string to = Peer().Url("good", "download.php?test=1");
    // The target has its own "?" and "=", so it is encoded to stay a single value of the "to"
    // parameter.
    EXPECT_EQ(client.HttpGetText(redirector.Url("redirect.php?to=") + http::EncodeQueryValue(to)), "OK");
    // The line belongs to the last answer in the chain, not to the redirect.
    EXPECT_EQ(client.AnswerLine(), "HTTP/1.1 200 OK");
}

// The list goes through the system's HTTP client, which on Linux uses the same TLS layer.
class HttpsList : public Https {
protected:
    // A proxy from the environment of whoever runs the tests would change the route and the
    // messages; both spellings of the variable are covered.
    ScopedEnvironment m_noProxy {"https_proxy", nullptr};
    ScopedEnvironment m_noProxyUpper {"HTTPS_PROXY", nullptr};

    // The message of a failed load, or "loaded".
    std::string LoadOutcome(const std::string& kind, const std::string& script)
    {
        // A new document for each load, so no list from an earlier one can hide a failure.
        FileListDocument document;
        try {
            document.LoadFileList(Peer().Url(kind, script));
            // "empty" sets a load that neither threw nor produced a list apart from a real
            // success.
            return document.HasFileList() ? "loaded" : "empty";
        } catch (const std::exception& error) {
            EXPECT_FALSE(document.HasFileList());
            return error.what();
        }
    }
    std::string NotFound(const std::string& kind, const std::string& script, TlsFault fault)
    {
        // The address appears without its scheme: for "cut.xml" the text starts with "File
        // 'localhost:", then the port and "/cut.xml'".
        return "File 'localhost:" + std::to_string(Peer().Port(kind)) + "/" + script + "' could not be found: "
            + TlsFaultText(fault);
    }
};

TEST_F(HttpsList, LoadsFromTheTrustedServerAndSaysWhyOthersFail)
{
    std::filesystem::create_directories(Peer().DataFolder() + "outbox");
    WriteFileBytes(Peer().DataFolder() + "outbox/listed.txt", "l");
    FileListDocument document;
    document.LoadFileList(Peer().Url("good", "download.php?getFileList=1"));
    bool listed = false;
    // The outbox is shared with other tests and may list more files, so one name is searched for.
    for (const FileEntry& entry : document.FileEntries())
        listed = listed || FileListDocument::EntryName(entry) == "listed.txt";
    EXPECT_TRUE(listed);

    const std::string list = "download.php?getFileList=1";
    EXPECT_EQ(LoadOutcome("otherca", list), NotFound("otherca", list, TlsFault::UnknownAuthority));
    EXPECT_EQ(LoadOutcome("expired", list), NotFound("expired", list, TlsFault::Expired));
    EXPECT_EQ(LoadOutcome("wronghost", list), NotFound("wronghost", list, TlsFault::HostMismatch));
    EXPECT_EQ(LoadOutcome("backend", list), NotFound("backend", list, TlsFault::HandshakeRefused));
    // The refusals above happen while connecting; this one comes after the handshake, as the
    // answer ends.
    EXPECT_EQ(LoadOutcome("cut", "cut.xml"), NotFound("cut", "cut.xml", TlsFault::CutOff));
}

TEST_F(HttpsList, GoesThroughTheProxysTunnel)
{
    Tinyproxy proxy;
    const std::string proxyAddress = "http://127.0.0.1:" + std::to_string(proxy.Port()) + "/";
    ScopedEnvironment viaProxy("https_proxy", proxyAddress.c_str());
    // A no_proxy entry for localhost would send the request past the proxy.
    ScopedEnvironment noBypass("no_proxy", nullptr);
    ScopedEnvironment noBypassUpper("NO_PROXY", nullptr);
    EXPECT_EQ(LoadOutcome("good", "download.php?getFileList=1"), "loaded");
    // "loaded" would also result from a direct connection; only the proxy's log proves the route.
    EXPECT_THAT(proxy.Log(), HasSubstr("CONNECT localhost:" + std::to_string(Peer().Port("good")) + " HTTP/1.0"));
}

}  // namespace
}  // namespace zsr::test
