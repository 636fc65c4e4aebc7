// The upload road end to end: real files, the service module's upload tick, and
// the project's upload script under php -S. Asserts on what the script
// received (its journal and received/), the folders and the upload log.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sodium.h>

#include "platform/event_loop.h"
#include "service/host/ZSRService.h"
#include "service/logs/LogFileReader.h"
#include "service/upload/ListUploadFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/posix/DemoJournal.h"
#include "tests/support/posix/PhpServer.h"

namespace zsr {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using test::JournalOf;
using test::ReadFileBytes;
using test::WriteFileBytes;

std::string Sha256Hex(const std::string& bytes)
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char b : digest) {
        text += hex[b >> 4];
        text += hex[b & 15];
    }
    return text;
}

using Entries = std::vector<std::pair<std::string, std::string>>;

class UploadCycle : public testing::Test {
protected:
    UploadCycle() : clock({2024, 1, 31, 12, 0, 30, 0})
    {
        uploadFolder = program.Folder() + "up/";
        fs::create_directories(uploadFolder);
        WriteFileBytes(program.File("Options.ini"),
            "[Upload]\r\nRoot=" + uploadFolder + "\r\nPhp=" + server.Url("upload.php")
                + "\r\nFormat=*.txt\r\nidHeadquarters=0\r\n[Download]\r\ndisable=1\r\n");
        service = std::make_unique<TZSRService>(loop, program.Folder(), clock);
        service->ServiceStart();
        service->UploadActivity.SetObserver([this] { activity.push_back(service->UploadActivity.Value()); });
    }

    Entries LogEntries() const
    {
        Entries entries;
        for (const LogEntry& entry : ReadLogFile(service->LogUpload.FileName()))
            entries.emplace_back(entry.Title, entry.Description);
        return entries;
    }

    std::string Archive() const { return uploadFolder + "UsedFiles/"; }

    // The order in which the tick will meet the files: the folder search's.
    std::vector<std::string> SearchOrder() const
    {
        std::vector<std::string> names;
        ListUploadFiles(names, uploadFolder, "*.txt", 0);
        return names;
    }

    std::string Received(const std::string& name) const
    {
        return "Received " + name + " (" + std::to_string(fs::file_size(uploadFolder + name)) + " bytes) for 0";
    }

    test::PhpServer server;
    test::TempDir program;
    std::string uploadFolder;
    platform::EventLoop loop;
    ManualClock clock;
    std::unique_ptr<TZSRService> service;
    std::vector<int> activity;
};

TEST_F(UploadCycle, PostsTheFileArchivesItUnderADatedUniqueNameAndLogsEachStep)
{
    const std::string bytes = "hello report\r\n\0binary\xff"s;
    service->TimerUploadTimer();
    EXPECT_FALSE(fs::exists(Archive())) << "the archive folder waits for the first file";
    EXPECT_TRUE(LogEntries().empty());
    EXPECT_EQ(service->UploadActivity.Value(), ActivityIndication::Initial);

    Entries expected;
    for (int round = 0; round < 3; ++round) {
        WriteFileBytes(uploadFolder + "report.txt", bytes);
        expected.emplace_back("Incearca", "report.txt");
        expected.emplace_back("Succes", "report.txt");
        expected.emplace_back("PHP Output", Received("report.txt"));
        service->TimerUploadTimer();
        clock.AdvanceMilliseconds(1000);
    }

    EXPECT_EQ(LogEntries(), expected);
    // Upload.log: "[" time "]" title ">" description CR LF per entry.
    std::string logLines;
    for (const auto& [title, description] : expected)
        logLines += "]" + title + ">" + description + "\r\n";
    std::string logFile = ReadFileBytes(program.File("Upload.log"));
    for (size_t open = logFile.find('['); open != std::string::npos; open = logFile.find('[', open))
        logFile.erase(open, logFile.find(']', open) - open);  // drop the time texts
    EXPECT_EQ(logFile, logLines);
    EXPECT_FALSE(fs::exists(uploadFolder + "report.txt"));
    for (const char* name : {"20240131report.txt", "20240131report(2).txt", "20240131report(3).txt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadFileBytes(Archive() + name), bytes);
    }
    EXPECT_EQ(ReadFileBytes(server.DataFolder() + "received/report.txt"), bytes);

    const auto posts = JournalOf(server.DataFolder(), "POST");
    ASSERT_EQ(posts.size(), 3u);
    for (const auto& post : posts) {
        EXPECT_EQ(post.Get("filename"), uploadFolder + "report.txt");
        EXPECT_EQ(post.Get("sha256"), Sha256Hex(bytes));
        EXPECT_EQ(post.Get("size"), std::to_string(bytes.size()));
        EXPECT_EQ(post.Get("content_type"), "");
        EXPECT_EQ(post.Get("idHeadquarters"), "0");
        EXPECT_NE(post.line.find("\"AIRFile\":"), std::string::npos);
    }
    EXPECT_EQ(activity, (std::vector<int> {1, 0, 1, 0, 1, 0}));
    EXPECT_FALSE(service->UploadSuspended);
}

TEST_F(UploadCycle, TakesThreeFilesPerTickAndNeverTheArchive)
{
    for (const char* name : {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"})
        WriteFileBytes(uploadFolder + name, name);
    WriteFileBytes(uploadFolder + "skip.log", "not matching");

    service->TimerUploadTimer();
    EXPECT_EQ(JournalOf(server.DataFolder(), "POST").size(), 3u);
    EXPECT_EQ(SearchOrder().size(), 2u);

    service->TimerUploadTimer();
    EXPECT_EQ(JournalOf(server.DataFolder(), "POST").size(), 5u);
    EXPECT_TRUE(SearchOrder().empty());

    service->TimerUploadTimer();  // UsedFiles holds five *.txt files now
    EXPECT_EQ(JournalOf(server.DataFolder(), "POST").size(), 5u);
    EXPECT_TRUE(fs::exists(uploadFolder + "skip.log"));
    EXPECT_EQ(std::distance(fs::directory_iterator(Archive()), fs::directory_iterator()), 5);
}

TEST_F(UploadCycle, AFailedPostKeepsTheFileAndPausesMoreThanTenWholeMinutes)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        WriteFileBytes(uploadFolder + name, std::string("content of ") + name);
    const std::vector<std::string> order = SearchOrder();
    ASSERT_EQ(order.size(), 3u);
    test::WriteControl(server.DataFolder(), "upload-status", "200\n500\n");

    service->TimerUploadTimer();  // at 12:00:30

    const Entries entries = LogEntries();
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[0], (std::pair<std::string, std::string> {"Incearca", order[0]}));
    EXPECT_EQ(entries[1], (std::pair<std::string, std::string> {"Succes", order[0]}));
    EXPECT_EQ(entries[2].first, "PHP Output");
    EXPECT_EQ(entries[3], (std::pair<std::string, std::string> {"Incearca", order[1]}));
    // The status line as php -S sent it: "HTTP/1.x 500 Internal Server Error".
    EXPECT_EQ(entries[4].first, "Error");
    EXPECT_TRUE(entries[4].second.starts_with("Eroare la uploadare : [500] HTTP/1.")) << entries[4].second;
    EXPECT_TRUE(entries[4].second.ends_with(" 500 Internal Server Error")) << entries[4].second;
    // A failing status brings no answer text, and the failure is not an escaped error.
    EXPECT_EQ(entries[5], (std::pair<std::string, std::string> {"Error", "Suspend on exception ... [  ] "}));

    EXPECT_TRUE(service->UploadSuspended);
    EXPECT_TRUE(fs::exists(Archive() + "20240131" + order[0]));
    EXPECT_TRUE(fs::exists(uploadFolder + order[1]));
    EXPECT_TRUE(fs::exists(uploadFolder + order[2]));
    EXPECT_EQ(JournalOf(server.DataFolder(), "POST").size(), 2u) << "the third file is not tried";
    EXPECT_EQ(activity, (std::vector<int> {1, 0}));

    // The failed attempt began at 12:00:30: 12:11:29.999 is 10 whole minutes
    // later, 12:11:30 is 11.
    clock.Set({2024, 1, 31, 12, 11, 29, 999});
    service->TimerUploadTimer();
    EXPECT_EQ(LogEntries().size(), 6u);
    EXPECT_EQ(JournalOf(server.DataFolder(), "POST").size(), 2u);

    clock.Set({2024, 1, 31, 12, 11, 30, 0});
    service->TimerUploadTimer();
    EXPECT_FALSE(service->UploadSuspended);
    EXPECT_EQ(JournalOf(server.DataFolder(), "POST").size(), 4u);
    EXPECT_TRUE(SearchOrder().empty());
    const Entries after = LogEntries();
    ASSERT_EQ(after.size(), 12u);
    EXPECT_EQ(after[6], (std::pair<std::string, std::string> {"Incearca", order[1]}));
    EXPECT_EQ(after[7], (std::pair<std::string, std::string> {"Succes", order[1]}));
}

TEST_F(UploadCycle, AFileHeldOpenForWritingGoesOutWithoutContentAndStays)
{
    WriteFileBytes(uploadFolder + "busy.txt", "half written");
    std::ofstream writer(uploadFolder + "busy.txt", std::ios::binary | std::ios::app);
    ASSERT_TRUE(writer.is_open());

    service->TimerUploadTimer();

    EXPECT_EQ(LogEntries(), (Entries {{"Incearca", "busy.txt"}, {"Error", "Eroare la atasarea fisierului !"},
                                {"Succes", "busy.txt"}, {"PHP Output", "Received no file for 0"}}));
    const auto posts = JournalOf(server.DataFolder(), "POST");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].Get("idHeadquarters"), "0");
    EXPECT_EQ(posts[0].line.find("AIRFile"), std::string::npos);
    // Not sent, so not archived: it goes out once the writer is done.
    EXPECT_TRUE(fs::exists(uploadFolder + "busy.txt"));

    writer.close();
    service->TimerUploadTimer();
    EXPECT_EQ(JournalOf(server.DataFolder(), "POST").size(), 2u);
    EXPECT_EQ(ReadFileBytes(Archive() + "20240131busy.txt"), "half written");
}

TEST_F(UploadCycle, AnEmptyScriptAddressFailsThePost)
{
    service->UploadPhp.clear();
    WriteFileBytes(uploadFolder + "a.txt", "a");
    service->TimerUploadTimer();
    const Entries entries = LogEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].first, "Error");
    EXPECT_TRUE(entries[1].second.starts_with("Eroare la uploadare : [-1] ")) << entries[1].second;
    EXPECT_EQ(entries[2], (std::pair<std::string, std::string> {"Error", "Suspend on exception ... [  ] "}));
    EXPECT_TRUE(fs::exists(uploadFolder + "a.txt"));
    EXPECT_TRUE(service->UploadSuspended);
}

}  // namespace
}  // namespace zsr

namespace zsr {
namespace {

// A script that keeps answering a post: the answer is cut at the client's
// bound, the post still counts, the file is archived once, and the log keeps
// the cut answer only.
TEST(UploadCycleEndlessAnswer, IsCutAndThePostStillSucceedsOnce)
{
    test::PhpServer server(std::string(ZSR_SOURCE_DIR) + "/tests/integration/upload/peer");
    test::TempDir program;
    const std::string uploadFolder = program.Folder() + "up/";
    fs::create_directories(uploadFolder);
    WriteFileBytes(program.File("Options.ini"), "[Upload]\r\nRoot=" + uploadFolder + "\r\nPhp=" + server.Url("endless.php")
        + "\r\nFormat=*.txt\r\n[Download]\r\ndisable=1\r\n");
    WriteFileBytes(uploadFolder + "report.txt", "report");
    platform::EventLoop loop;
    ManualClock clock({2024, 1, 31, 12, 0, 30, 0});
    TZSRService service(loop, program.Folder(), clock);
    service.ServiceStart();

    service.TimerUploadTimer();

    EXPECT_FALSE(service.UploadSuspended);
    EXPECT_FALSE(fs::exists(uploadFolder + "report.txt"));
    std::vector<std::string> archived;
    for (const auto& entry : fs::directory_iterator(uploadFolder + "UsedFiles"))
        archived.push_back(entry.path().filename().string());
    EXPECT_EQ(archived, std::vector<std::string> {"20240131report.txt"});
    const std::vector<LogEntry> entries = ReadLogFile(service.LogUpload.FileName());
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Title, "Incearca");
    EXPECT_EQ(entries[1].Title, "Succes");
    EXPECT_EQ(entries[2].Title, "PHP Output");
    const std::string note = http::kAnswerCutNote;
    const size_t kept = service.IdHTTPUpload.Settings().MaxAnswerText;
    ASSERT_EQ(entries[2].Description.size(), kept + note.size());
    EXPECT_EQ(entries[2].Description.substr(kept), note);
    EXPECT_EQ(entries[2].Description.substr(0, 16), "still answering ");
}

}  // namespace
}  // namespace zsr
