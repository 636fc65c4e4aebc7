// Linux: the upload and download ticks against the demo scripts when a user
// put a link on the way to the configured folder: refused with one log entry
// per pause, nothing read from or written to where the link leads, and an
// administrator's link in its place works. Needs root, as the service has.
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/event_loop.h"
#include "service/host/ZSRService.h"
#include "common/logs/LogFileReader.h"
#include "tests/support/TempDir.h"
#include "tests/support/DemoJournal.h"
#include "tests/support/posix/PhpServer.h"

namespace zsr {
namespace {

namespace fs = std::filesystem;
using test::JournalOf;
using test::ReadFileBytes;
using test::WriteFileBytes;

using Entries = std::vector<std::pair<std::string, std::string>>;

constexpr uid_t kNobody = 65534;
constexpr int64_t kMinute = 60'000;

Entries Of(const LogFile& log)
{
    Entries entries;
    for (const LogEntry& entry : ReadLogFile(log.FileName()))
        entries.emplace_back(entry.Title, entry.Description);
    return entries;
}

class FolderLinksCycle : public testing::Test {
protected:
    FolderLinksCycle() : clock({2024, 1, 31, 9, 0, 0, 0})
    {
        fs::create_directories(Tree("secret"));
        WriteFileBytes(Tree("secret/passwd.txt"), "root's file");
    }
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "making other users' links needs root, as the service has";
    }

    std::string Tree(const std::string& name) const { return tree.File(name); }
    void Start(const std::string& options)
    {
        WriteFileBytes(program.File("Options.ini"), options);
        service = std::make_unique<TZSRService>(loop, program.Folder(), clock);
        service->ServiceStart();
    }
    // The link `name` of the tree to the tree's `target`, owned by `owner`.
    void PlantLink(const std::string& name, const std::string& target, uid_t owner) const
    {
        fs::remove(Tree(name));
        fs::create_symlink(Tree(target), Tree(name));
        ASSERT_EQ(lchown(Tree(name).c_str(), owner, owner), 0);
    }
    std::string Refusal(const std::string& link) const
    {
        return "Not following the link \"" + Tree(link) + "\" of nobody: it leads to a folder of root";
    }
    std::vector<std::string> SecretContent() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Tree("secret")))
            names.push_back(entry.path().filename().string());
        return names;
    }

    test::PhpServer server;
    test::TempDir program;
    test::TempDir tree;
    platform::EventLoop loop;
    ManualClock clock;
    std::unique_ptr<TZSRService> service;
};

TEST_F(FolderLinksCycle, AnUploadFolderSwappedForAUsersLinkIsRefusedOncePerPause)
{
    fs::create_directories(Tree("outbox"));
    Start("[Upload]\r\nRoot=" + Tree("outbox/") + "\r\nPhp=" + server.Url("upload.php")
        + "\r\nFormat=*.txt\r\n[Download]\r\ndisable=1\r\n");
    WriteFileBytes(Tree("outbox/a.txt"), "ordinary");
    service->TimerUploadTimer();
    ASSERT_EQ(JournalOf(server.DataFolder(), "POST").size(), 1u);
    const size_t entriesBefore = Of(service->LogUpload).size();

    // Between two ticks the user puts a link of theirs in the folder's place.
    fs::rename(Tree("outbox"), Tree("outbox.old"));
    PlantLink("outbox", "secret", kNobody);
    const std::pair<std::string, std::string> refused {
        "Error", "Eroare la deschiderea folderului : " + Refusal("outbox")};
    for (int minute = 0; minute <= 10; ++minute) {
        service->TimerUploadTimer();
        clock.AdvanceMilliseconds(kMinute);
    }
    Entries entries = Of(service->LogUpload);
    ASSERT_EQ(entries.size(), entriesBefore + 1) << "one entry, then the pause";
    EXPECT_EQ(entries.back(), refused);
    EXPECT_TRUE(service->UploadSuspended);
    service->TimerUploadTimer();  // 11 whole minutes after the refusal
    entries = Of(service->LogUpload);
    ASSERT_EQ(entries.size(), entriesBefore + 2);
    EXPECT_EQ(entries.back(), refused);
    EXPECT_EQ(JournalOf(server.DataFolder(), "POST").size(), 1u);
    EXPECT_EQ(SecretContent(), std::vector<std::string> {"passwd.txt"}) << "nothing posted or archived there";

    // An administrator's link in its place is followed after the pause.
    PlantLink("outbox", "secret", 0);
    clock.AdvanceMilliseconds(11 * kMinute);
    service->TimerUploadTimer();
    const auto posts = JournalOf(server.DataFolder(), "POST");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[1].Get("filename"), Tree("outbox/passwd.txt"));
    EXPECT_TRUE(fs::exists(Tree("secret/UsedFiles")));
}

TEST_F(FolderLinksCycle, ADownloadFolderBehindAUsersParentLinkIsRefusedOncePerPause)
{
    fs::create_directories(server.DataFolder() + "outbox");
    WriteFileBytes(server.DataFolder() + "outbox/f.txt", "served");
    PlantLink("home", "", kNobody);  // a user's link to the tree, which root owns
    Start("[Upload]\r\ndisable=1\r\n[Download]\r\nRoot=" + Tree("home/secret/") + "\r\nPhp="
        + server.Url("download.php") + "\r\n");

    for (int minute = 0; minute <= 10; ++minute) {
        service->TimerDownloadTimer();
        clock.AdvanceMilliseconds(kMinute);
    }
    const std::string message = Refusal("home");
    EXPECT_EQ(Of(service->LogDown), (Entries {{"EROARE", " -> Suspend on exception (folder) : " + message}}));
    EXPECT_EQ(Of(service->LogError), (Entries {{"folder", message}}));
    service->TimerDownloadTimer();  // 11 whole minutes after the refusal
    EXPECT_EQ(Of(service->LogError), (Entries {{"folder", message}, {"folder", message}}));
    EXPECT_TRUE(JournalOf(server.DataFolder(), "getFileList").empty());
    EXPECT_EQ(SecretContent(), std::vector<std::string> {"passwd.txt"}) << "nothing written there";

    // An administrator's link in its place: the list loads, the file arrives.
    PlantLink("home", "", 0);
    clock.AdvanceMilliseconds(11 * kMinute);
    service->TimerDownloadTimer();
    service->TimerDownloadTimer();
    EXPECT_EQ(ReadFileBytes(Tree("secret/f.txt")), "served");
    EXPECT_EQ(JournalOf(server.DataFolder(), "getFile").size(), 1u);
}

}  // namespace
}  // namespace zsr
