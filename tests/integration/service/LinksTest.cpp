// The service program as a process against the demo scripts, with links that
// an ordinary user planted in the folders it works in: a link to a root-only
// file in the upload folder, UsedFiles replaced by a link to another folder,
// and links under a listed name and under temporary names in the download
// folder. None is ever followed.
#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

#include <gtest/gtest.h>

#include "tests/integration/service/ServiceFixture.h"
#include "tests/support/DemoJournal.h"
#include "tests/support/posix/PhpServer.h"

namespace zsr::test {
namespace {

namespace fs = std::filesystem;

// A file only its owner (root, when the service runs as root) may read.
std::string OwnerOnlyFile(const TempDir& dir, const std::string& bytes)
{
    const std::string path = dir.File("secret.txt");
    WriteFileBytes(path, bytes);
    chmod(path.c_str(), 0600);
    return path;
}

// Ticks after the awaited state: what did not happen by then does not happen.
void LetSomeTicksPass()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
}

TEST(ServiceLinks, ALinkInTheUploadFolderIsNeverPostedAndStaysWhereItIs)
{
    PhpServer server;
    ServiceFolders folders;
    TempDir elsewhere;
    const std::string secret = OwnerOnlyFile(elsewhere, "root only content");
    folders.WriteOptions("[Upload]\r\nRoot=" + folders.upload.Folder() + "\r\nPhp=" + server.Url("upload.php")
        + "\r\n[Download]\r\ndisable=1\r\n");
    fs::create_symlink(secret, folders.upload.File("link.txt"));
    WriteFileBytes(folders.upload.File("plain.txt"), "ordinary");

    folders.service.Start();
    const bool done = WaitUntil([&] { return ReadLogRecords(folders.Log("Upload.log")).size() == 3; }, 15'000);
    LetSomeTicksPass();
    EXPECT_EQ(folders.service.Stop(), 0);
    ASSERT_TRUE(done) << folders.service.ErrorOutput();

    const auto posts = JournalOf(server.DataFolder(), "POST");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].Get("filename"), folders.upload.File("plain.txt"));
    EXPECT_TRUE(fs::is_symlink(folders.upload.File("link.txt")));
    EXPECT_EQ(FileNames(folders.Archive()), std::vector<std::string> {TodayStamp() + "plain.txt"});
    EXPECT_FALSE(fs::exists(server.DataFolder() + "received/link.txt"));
    EXPECT_EQ(ReadFileBytes(secret), "root only content");
}

TEST(ServiceLinks, AUsedFilesThatIsALinkStopsThePostsAndMovesNothingThere)
{
    PhpServer server;
    ServiceFolders folders;
    TempDir target;
    folders.WriteOptions("[Upload]\r\nRoot=" + folders.upload.Folder() + "\r\nPhp=" + server.Url("upload.php")
        + "\r\n[Download]\r\ndisable=1\r\n");
    fs::create_directory_symlink(target.Path(), folders.upload.File("UsedFiles"));
    WriteFileBytes(folders.upload.File("report.txt"), "would land in the target");

    folders.service.Start();
    const bool done = WaitUntil([&] { return !ReadLogRecords(folders.Log("Upload.log")).empty(); }, 15'000);
    LetSomeTicksPass();
    EXPECT_EQ(folders.service.Stop(), 0);
    ASSERT_TRUE(done) << folders.service.ErrorOutput();

    // One entry, then the pause: nothing more in the ticks that followed.
    EXPECT_EQ(ReadLogRecords(folders.Log("Upload.log")),
        Records({{"Error", "Eroare la arhivarea fisierului : UsedFiles is a link, not a folder"}}));
    EXPECT_TRUE(JournalOf(server.DataFolder(), "POST").empty());
    EXPECT_TRUE(fs::is_empty(target.Path()));
    EXPECT_TRUE(fs::is_symlink(folders.upload.File("UsedFiles")));
    EXPECT_EQ(ReadFileBytes(folders.upload.File("report.txt")), "would land in the target");
}

TEST(ServiceLinks, LinksUnderAListedNameOrATemporaryNameAreNeverWrittenThrough)
{
    PhpServer server;
    ServiceFolders folders;
    TempDir elsewhere;
    const std::string secret = OwnerOnlyFile(elsewhere, "root only content");
    folders.WriteOptions("[Upload]\r\ndisable=1\r\n[Download]\r\nRoot=" + folders.download.Folder() + "\r\nPhp="
        + server.Url("download.php") + "\r\n");
    Publish(server.DataFolder(), "listed.txt", "what the server sends");
    Publish(server.DataFolder(), "fresh.txt", "fetched as usual");
    fs::create_symlink(secret, folders.download.File("listed.txt"));
    // Names a fetch could once be predicted to write under.
    for (const char* name : {".zsr-partial-0000000000000000", ".zsr-partial-ffffffffffffffff"})
        fs::create_symlink(secret, folders.download.File(name));

    folders.service.Start();
    const bool done = WaitUntil([&] { return ReadLogRecords(folders.Log("Download.log")).size() >= 4; }, 20'000);
    EXPECT_EQ(folders.service.Stop(), 0);
    ASSERT_TRUE(done) << folders.service.ErrorOutput();

    EXPECT_EQ(ReadFileBytes(secret), "root only content");
    EXPECT_TRUE(fs::is_symlink(folders.download.File("listed.txt")));
    EXPECT_EQ(ReadFileBytes(folders.download.File("fresh.txt")), "fetched as usual");
    std::vector<std::string> fetched;
    for (const JournalRecord& record : JournalOf(server.DataFolder(), "getFile"))
        fetched.push_back(record.Get("name"));
    EXPECT_EQ(fetched, std::vector<std::string> {"fresh.txt"});
    // The list is sorted: fresh.txt is fetched and confirmed, then listed.txt only confirmed.
    const std::vector<LogRecord> records = ReadLogRecords(folders.Log("Download.log"));
    EXPECT_EQ(std::vector<LogRecord>(records.begin(), records.begin() + 4),
        Records({{"Incearca", "fresh.txt"}, {"Succes", "fresh.txt"}, {"PHPOutput (getFile", "Confirmed fresh.txt"},
            {"PHPOutput (confirmFile)", "Confirmed listed.txt"}}));
    EXPECT_TRUE(ReadLogRecords(folders.Log("Error.log")).empty());
}

}  // namespace
}  // namespace zsr::test
