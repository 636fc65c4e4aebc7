// The client over Schannel and the list over WinINet, under Wine, against the
// local TLS peer: the script requests succeed with the test authority in the
// prefix's root store; other authorities, expired certificates, wrong names
// and peers without TLS fail with the same messages as on Linux; a body cut
// off without close_notify fails.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/http/HttpClient.h"
#include "platform/tls.h"
#include "service/filelist/FileListDocument.h"
#include "tests/support/HttpTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TlsPeer.h"
#include "tests/support/UploadFormBytes.h"
#include "tests/support/win32/TrustedRoot.h"

namespace zsr::test {
namespace {

using http::ClientSettings;
using http::HttpClient;
using platform::TlsFault;
using platform::TlsFaultText;

class HttpsUnderWine : public testing::Test {
protected:
    TlsPeer m_peer;
    // This must stay below m_peer: members are built in the order they are declared, and this one
    // needs the peer's CA file. They are destroyed in reverse, so the trust ends before the peer
    // does.
    TrustedRoot m_trust {m_peer.CaFile()};
};

TEST_F(HttpsUnderWine, ScriptRequestsSucceed)
{
    HttpClient client;
    EXPECT_EQ(client.HttpGetText(m_peer.Url("good", "upload.php?test=1")), "OK");

    MemoryForm form = UploadForm("C:\\up\\secure.txt", "over schannel", "5");
    std::string answer;
    client.HttpPostForm(m_peer.Url("good", "upload.php"), form, answer);
    EXPECT_FALSE(answer.empty());
    EXPECT_EQ(ReadFileBytes(m_peer.DataFolder() + "received\\secure.txt"), "over schannel");

    std::filesystem::create_directories(m_peer.DataFolder() + "outbox");
    // The length must equal the size given in the download address below, 400000.
    std::string file(400'000, '\0');
    // i / 509 changes the pattern as the file goes on, so blocks in the wrong place are noticed:
    // byte 0 is 0, byte 512 is 6656 + 1, which is 1 after the cast.
    for (size_t i = 0; i < file.size(); ++i)
        file[i] = static_cast<char>(i * 13 + i / 509);
    WriteFileBytes(m_peer.DataFolder() + "outbox\\big.bin", file);
    HttpClient fetch(ClientSettings::Fetch());
    MemoryStream stream;
    fetch.HttpGetStream(m_peer.Url("good", "download.php?getFile=big.bin&size=400000"), stream);
    EXPECT_TRUE(stream.m_bytes == file);

    HttpClient download;
    EXPECT_EQ(download.HttpGetText(m_peer.Url("good", "download.php?confirmFile=big.bin")), "Confirmed big.bin");
    // The same request gets another answer the second time, which shows that the peer recorded the
    // first confirmation. The two lines cannot change places.
    EXPECT_EQ(download.HttpGetText(m_peer.Url("good", "download.php?confirmFile=big.bin")), "Already confirmed big.bin");

    FileListDocument list;
    list.LoadFileList(m_peer.Url("good", "download.php?getFileList=1"));
    EXPECT_TRUE(list.HasFileList());
}

TEST_F(HttpsUnderWine, RefusalsReadAsOnLinux)
{
    struct Row {
        // The name selects one of the peer's servers through Url, and the fault beside it is the
        // reason the client must give for refusing it.
        const char* server;
        TlsFault fault;
    };
    for (const Row& row : {Row {"otherca", TlsFault::UnknownAuthority}, Row {"expired", TlsFault::Expired},
             Row {"wronghost", TlsFault::HostMismatch}, Row {"backend", TlsFault::HandshakeRefused}}) {
        SCOPED_TRACE(row.server);
        HttpClient client;
        EXPECT_EQ(FailureOf([&] { client.HttpGetText(m_peer.Url(row.server, "download.php?test=1")); }),
            TlsFaultText(row.fault));
        // Each of these connections fails before any HTTP answer is read, so there is no status to
        // report.
        EXPECT_EQ(client.AnswerCode(), -1);
    }
}

TEST_F(HttpsUnderWine, ListRefusalsAppendTheReason)
{
    struct Row {
        const char* server;
        TlsFault fault;
    };
    const std::string list = "download.php?getFileList=1";
    // Unlike the test above, this one has no row for "backend"; it covers the three certificate
    // faults.
    for (const Row& row : {Row {"otherca", TlsFault::UnknownAuthority}, Row {"expired", TlsFault::Expired},
             Row {"wronghost", TlsFault::HostMismatch}}) {
        SCOPED_TRACE(row.server);
        FileListDocument document;
        // The message names the address without its scheme and then adds the reason. On port 4433
        // it would begin with File 'localhost:4433/download.php?getFileList=1' could not be found.
        EXPECT_EQ(FailureOf([&] { document.LoadFileList(m_peer.Url(row.server, list)); }),
            "File 'localhost:" + std::to_string(m_peer.Port(row.server)) + "/" + list + "' could not be found: "
                + TlsFaultText(row.fault));
        // A refused load must leave the document without a list, not with an empty one that looks
        // loaded.
        EXPECT_FALSE(document.HasFileList());
    }
}

TEST_F(HttpsUnderWine, BodyCutOffWithoutCloseNotifyFails)
{
    HttpClient fetch(ClientSettings::Fetch());
    MemoryStream cut;
    // The bytes that came before the cut do not count as a complete body: the call has to throw.
    EXPECT_EQ(FailureOf([&] { fetch.HttpGetStream(m_peer.Url("cut", "download.php?getFile=a"), cut); }),
        TlsFaultText(TlsFault::CutOff));
    MemoryStream whole;
    // The same client then fetches a whole body from the same server, so a cut connection must not
    // spoil later requests.
    fetch.HttpGetStream(m_peer.Url("cut", "clean?getFile=a"), whole);
    EXPECT_EQ(whole.m_bytes.size(), 20007u);
}

}  // namespace
}  // namespace zsr::test
