// The service program as a process over https: a file goes each way through
// nginx with a certificate of the test's own authority (trusted through
// SSL_CERT_FILE only) to the demo scripts; an expired certificate stops both
// directions with its message and leaves nothing archived or fetched; a
// fetch cut off without close_notify leaves no file under the listed name.
#include <gtest/gtest.h>

#include "platform/tls.h"
#include "tests/integration/service/ServiceFixture.h"
#include "tests/support/TlsPeer.h"
#include "tests/support/DemoJournal.h"
#include "tests/support/posix/ScopedEnvironment.h"

namespace zsr::test {
namespace {

using platform::TlsFault;
using platform::TlsFaultText;

// Runs the service process against a TLS peer with several named sites, one of which both
// configured addresses point at. Each test puts files in place, starts the process, polls folders
// and logs until the expected state shows, stops the process and only then checks what is left.
// The peer's CA file reaches the service through the environment, which the forked child inherits
// from the test.
class ServiceOverHttps : public testing::Test {
protected:
    TlsPeer m_peer;
    // Members are built in this order and destroyed in reverse. The variable needs the peer's CA
    // file, and the folders come last so that a service still running is killed before the
    // variable and the peer go away.
    ScopedEnvironment m_trust {"SSL_CERT_FILE", m_peer.CaFile().c_str()};
    ServiceFolders m_folders;

    void WriteOptions(const std::string& server)
    {
        m_folders.WriteOptions("[Upload]\r\nRoot=" + m_folders.upload.Folder() + "\r\nPhp="
            + m_peer.Url(server, "upload.php") + "\r\nidHeadquarters=9\r\n[Download]\r\nRoot="
            + m_folders.download.Folder() + "\r\nPhp=" + m_peer.Url(server, "download.php") + "\r\n");
    }

    static bool Mentions(const std::vector<LogRecord>& records, const std::string& text)
    {
        for (const LogRecord& record : records) {
            if (record.Description.find(text) != std::string::npos)
                return true;
        }
        return false;
    }
};

TEST_F(ServiceOverHttps, MovesAFileEachWay)
{
    WriteOptions("good");
    WriteFileBytes(m_folders.upload.File("up.txt"), "up over tls");
    // One TLS record carries at most 16,384 bytes, so 200,000 bytes sent as they are need at least
    // 13 records, and the fetch has to join them.
    Publish(m_peer.DataFolder(), "down.bin", std::string(200'000, 'd'));

    m_folders.service.Start();
    // The file in "delivered" is awaited as well, because the confirmation comes after the fetch;
    // stopping as soon as down.bin exists could cut it off.
    const bool done = WaitUntil([&] {
        return FileNames(m_folders.Archive()).size() == 1 && FileExists(m_folders.download.File("down.bin"))
            && FileNames(m_peer.DataFolder() + "delivered").size() == 1;
    }, 20'000);
    EXPECT_EQ(m_folders.service.Stop(), 0);
    ASSERT_TRUE(done) << m_folders.service.ErrorOutput();

    EXPECT_EQ(ReadFileBytes(m_peer.DataFolder() + "received/up.txt"), "up over tls");
    EXPECT_EQ(FileNames(m_folders.Archive()), (std::vector<std::string> {TodayStamp() + "up.txt"}));
    EXPECT_EQ(ReadFileBytes(m_folders.download.File("down.bin")), std::string(200'000, 'd'));
    EXPECT_TRUE(ReadLogRecords(m_folders.Log("Error.log")).empty());
}

TEST_F(ServiceOverHttps, AnExpiredCertificateStopsBothDirectionsWithItsMessage)
{
    WriteOptions("expired");
    WriteFileBytes(m_folders.upload.File("up.txt"), "stays");
    Publish(m_peer.DataFolder(), "down.bin", "never fetched");

    m_folders.service.Start();
    const std::string reason = TlsFaultText(TlsFault::Expired);
    // Each direction fails in its own time, so both logs must show the reason before the stop. The
    // full wording of the download message is checked further down.
    const bool logged = WaitUntil([&] {
        return Mentions(ReadLogRecords(m_folders.Log("Upload.log")), "Suspend on exception ... [ " + reason + " ] ")
            && Mentions(ReadLogRecords(m_folders.Log("Download.log")), reason);
    }, 15'000);
    EXPECT_EQ(m_folders.service.Stop(), 0);
    ASSERT_TRUE(logged) << m_folders.service.ErrorOutput() << ReadFileBytes(m_folders.Log("Upload.log"))
                        << ReadFileBytes(m_folders.Log("Download.log"));

    // Only regular files directly in the folder are listed, so an archive sub-folder would not
    // disturb this check.
    EXPECT_EQ(FileNames(m_folders.upload.Folder()), (std::vector<std::string> {"up.txt"}));
    EXPECT_TRUE(FileNames(m_folders.Archive()).empty());
    EXPECT_TRUE(FileNames(m_folders.download.Folder()).empty());
    // An empty journal shows that the connection failed before any request reached the scripts.
    EXPECT_TRUE(ReadJournal(m_peer.DataFolder()).empty());
    const std::string listMessage = "File 'localhost:" + std::to_string(m_peer.Port("expired"))
        + "/download.php?getFileList=1' could not be found: " + reason;
    EXPECT_TRUE(Mentions(ReadLogRecords(m_folders.Log("Download.log")), listMessage));
}

TEST_F(ServiceOverHttps, AFetchCutOffWithoutCloseNotifyLeavesNoFile)
{
    m_folders.WriteOptions("[Upload]\r\ndisable=1\r\n[Download]\r\nRoot=" + m_folders.download.Folder() + "\r\nPhp="
        + m_peer.Url("cut", "download.php") + "\r\n");
    m_folders.service.Start();
    // A failed fetch logs nothing but its try; the next tick tries again.
    const bool retried = WaitUntil([&] {
        // The whole list is compared, so a "Succes" record after the first try would keep this
        // from ever becoming true.
        return ReadLogRecords(m_folders.Log("Download.log")) == Records({{"Incearca", "cut.bin"}, {"Incearca", "cut.bin"}});
    }, 15'000);
    EXPECT_EQ(m_folders.service.Stop(), 0);
    ASSERT_TRUE(retried) << m_folders.service.ErrorOutput() << ReadFileBytes(m_folders.Log("Download.log"));
    EXPECT_TRUE(FileNames(m_folders.download.Folder()).empty());
}

}  // namespace
}  // namespace zsr::test
