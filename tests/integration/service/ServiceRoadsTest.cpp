// The service program as a process against the project's demo scripts
// (php -S): the road of an uploaded file and of a downloaded file, with the
// exact records of the logs; both directions switched off; no Options.ini.
#include <gtest/gtest.h>

#include "tests/integration/service/ServiceFixture.h"
#include "tests/support/DemoJournal.h"
#include "tests/support/posix/PhpServer.h"

namespace zsr::test {
namespace {

// Runs the service process against the demo PHP scripts and checks the traces it leaves: files on
// both sides, the server's journal, the logs and stderr. An uploaded file goes to the script and
// then into the archive under a dated name; a published one goes from the outbox to the download
// folder and, once confirmed, to "delivered". Tests that expect work poll for its last trace,
// those that expect none sleep for a fixed time. The process is stopped before the results are
// compared, so nothing changes under the checks.
TEST(ServiceProgram, FilesDroppedInTheUploadFolderReachTheServerAndTheArchive)
{
    PhpServer server;
    ServiceFolders folders;
    // The number 42 is followed through the whole upload: it must come back in the journal of each
    // POST and in the script's answer in the log.
    folders.WriteOptions("[Upload]\r\nRoot=" + folders.upload.Folder() + "\r\nPhp=" + server.Url("upload.php")
        + "\r\nidHeadquarters=42\r\n[Download]\r\ndisable=1\r\n");
    const std::string report = "Raport zilnic\r\nlinia 2\r\n";
    const std::string second(70'000, 'x');
    WriteFileBytes(folders.upload.File("report.txt"), report);
    WriteFileBytes(folders.upload.File("second.txt"), second);
    WriteFileBytes(folders.upload.File("notes.log"), "not matched by *.txt");

    folders.service.Start();
    // Two files with three records each (tried, posted, answer) make 6. The archive alone is not
    // enough to wait for, since a stop before the last record is written would leave the log
    // short.
    const bool done = WaitUntil([&] {
        return FileNames(folders.Archive()).size() == 2 && ReadLogRecords(folders.Log("Upload.log")).size() == 6;
    }, 15'000);
    EXPECT_EQ(folders.service.Stop(), 0);
    ASSERT_TRUE(done) << folders.service.ErrorOutput();

    EXPECT_EQ(ReadFileBytes(server.DataFolder() + "received/report.txt"), report);
    EXPECT_EQ(ReadFileBytes(server.DataFolder() + "received/second.txt"), second);
    const std::string day = TodayStamp();
    EXPECT_EQ(FileNames(folders.Archive()), (std::vector<std::string> {day + "report.txt", day + "second.txt"}));
    EXPECT_EQ(ReadFileBytes(folders.Archive() + day + "report.txt"), report);
    EXPECT_EQ(FileNames(folders.upload.Folder()), (std::vector<std::string> {"notes.log"}));
    for (const JournalRecord& post : JournalOf(server.DataFolder(), "POST"))
        EXPECT_EQ(post.Get("idHeadquarters"), "42") << post.line;

    // Each file in the order the folder search gave them: tried, posted, the script's answer.
    bool wellFormed = true;
    const auto records = ReadLogRecords(folders.Log("Upload.log"), &wellFormed);
    EXPECT_TRUE(wellFormed);
    // Must be an ASSERT: records[0] is read next, and an empty list would make that undefined
    // behaviour.
    ASSERT_EQ(records.size(), 6u);
    // The folder search promises no order, so the expected list is built from whichever file came
    // first. If that was second.txt, the answers must be "Received second.txt (70000 bytes) for
    // 42" and then "Received report.txt (24 bytes) for 42".
    const std::string first = records[0].Description;
    const std::string other = first == "report.txt" ? "second.txt" : "report.txt";
    const auto answer = [](const std::string& name, size_t size) {
        return "Received " + name + " (" + std::to_string(size) + " bytes) for 42";
    };
    const size_t firstSize = first == "report.txt" ? report.size() : second.size();
    const size_t otherSize = first == "report.txt" ? second.size() : report.size();
    EXPECT_EQ(records, Records({{"Incearca", first}, {"Succes", first}, {"PHP Output", answer(first, firstSize)},
                           {"Incearca", other}, {"Succes", other}, {"PHP Output", answer(other, otherSize)}}));
    EXPECT_TRUE(ReadLogRecords(folders.Log("Download.log")).empty());
    EXPECT_TRUE(ReadLogRecords(folders.Log("Error.log")).empty());
}

TEST(ServiceProgram, FilesPublishedInTheOutboxArriveInTheDownloadFolderAndAreConfirmed)
{
    PhpServer server;
    ServiceFolders folders;
    folders.WriteOptions("[Upload]\r\ndisable=1\r\n[Download]\r\nRoot=" + folders.download.Folder() + "\r\nPhp="
        + server.Url("download.php") + "\r\n");
    // 3,145,745 bytes: the 17 beyond three whole MiB leave a partly filled last block for a reader
    // with power-of-two buffers of 32 bytes or more.
    std::string large(3 * 1024 * 1024 + 17, '\0');
    // The pattern starts 0, 247, 238, 230 and so holds zero bytes and values above 127; a transfer
    // that treated the data as text would change it.
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>((i * 7919) >> 5);
    const std::string spaced = "a name with blanks\n";
    Publish(server.DataFolder(), "a.bin", large);
    Publish(server.DataFolder(), "p.txt", "present already");
    Publish(server.DataFolder(), "x y.txt", spaced);
    // Present before it was listed: never fetched, only confirmed.
    WriteFileBytes(folders.download.File("p.txt"), "the local copy");

    folders.service.Start();
    // The list is sorted by name: a.bin is fetched, then p.txt is confirmed
    // and "x y.txt" fetched, then p.txt is confirmed again and the list is
    // loaded anew, now empty; from then on nothing more is written.
    const bool done = WaitUntil([&] { return ReadLogRecords(folders.Log("Download.log")).size() == 8; }, 20'000);
    EXPECT_EQ(folders.service.Stop(), 0);
    ASSERT_TRUE(done) << folders.service.ErrorOutput();

    EXPECT_EQ(ReadFileBytes(folders.download.File("a.bin")), large);
    EXPECT_EQ(ReadFileBytes(folders.download.File("x y.txt")), spaced);
    // The local text differs from the published one, so a fetch of p.txt would show here.
    EXPECT_EQ(ReadFileBytes(folders.download.File("p.txt")), "the local copy");
    EXPECT_EQ(FileNames(folders.download.Folder()), (std::vector<std::string> {"a.bin", "p.txt", "x y.txt"}));
    // p.txt is among the delivered files although it was never fetched: its confirmation alone is
    // enough.
    EXPECT_EQ(FileNames(server.DataFolder() + "delivered"), (std::vector<std::string> {"a.bin", "p.txt", "x y.txt"}));
    EXPECT_TRUE(FileNames(server.DataFolder() + "outbox").empty());
    // Three files were listed but only a.bin and "x y.txt" were asked for.
    EXPECT_EQ(JournalOf(server.DataFolder(), "getFile").size(), 2u);

    bool wellFormed = true;
    // A fetched file has its confirmation logged under getFile, one already present under
    // confirmFile. The second round for p.txt gets "Already confirmed", because the list in use
    // was loaded before the first.
    EXPECT_EQ(ReadLogRecords(folders.Log("Download.log"), &wellFormed),
        Records({{"Incearca", "a.bin"}, {"Succes", "a.bin"}, {"PHPOutput (getFile", "Confirmed a.bin"},
            {"PHPOutput (confirmFile)", "Confirmed p.txt"}, {"Incearca", "x y.txt"}, {"Succes", "x y.txt"},
            {"PHPOutput (getFile", "Confirmed x y.txt"}, {"PHPOutput (confirmFile)", "Already confirmed p.txt"}}));
    EXPECT_TRUE(wellFormed);
    EXPECT_TRUE(ReadLogRecords(folders.Log("Error.log")).empty());
    EXPECT_TRUE(ReadLogRecords(folders.Log("Upload.log")).empty());
}

TEST(ServiceProgram, WithBothDirectionsSwitchedOffItRunsAndDoesNothing)
{
    PhpServer server;
    ServiceFolders folders;
    // Folders and addresses are valid and a file waits on each side, so only the two disable=1
    // lines keep the service from moving anything.
    folders.WriteOptions("[Upload]\r\nRoot=" + folders.upload.Folder() + "\r\nPhp=" + server.Url("upload.php")
        + "\r\ndisable=1\r\n[Download]\r\nRoot=" + folders.download.Folder() + "\r\nPhp="
        + server.Url("download.php") + "\r\ndisable=1\r\n");
    WriteFileBytes(folders.upload.File("report.txt"), "stays");
    Publish(server.DataFolder(), "list.txt", "stays listed");

    folders.service.Start();
    // Work that must not happen cannot be polled for, so the service gets a fixed 2.5 seconds in
    // which it could have gone wrong.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    // Asked before Stop, to tell a service that idles from one that ended by itself.
    EXPECT_TRUE(folders.service.Running());
    EXPECT_EQ(folders.service.Stop(), 0);

    // Not even the file list was requested, since that would have left a line in the journal.
    EXPECT_TRUE(ReadJournal(server.DataFolder()).empty());
    EXPECT_EQ(FileNames(folders.upload.Folder()), (std::vector<std::string> {"report.txt"}));
    EXPECT_TRUE(FileNames(folders.download.Folder()).empty());
    for (const char* log : {"Upload.log", "Download.log", "Error.log"})
        EXPECT_TRUE(ReadLogRecords(folders.Log(log)).empty()) << log;
    // With the download off, the entry about the download routes is not written at the start
    // either.
    EXPECT_EQ(folders.service.ErrorOutput(), "");
}

// Without Options.ini both roots are a lone separator, where the upload scan
// finds nothing, and the download address is empty, so no tick does anything.
TEST(ServiceProgram, WithoutOptionsIniItRunsOnTheDefaults)
{
    ServiceFolders folders;
    folders.service.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_TRUE(folders.service.Running());
    EXPECT_EQ(folders.service.Stop(), 0);

    for (const char* log : {"Upload.log", "Download.log", "Error.log"})
        EXPECT_TRUE(ReadLogRecords(folders.Log(log)).empty()) << log;
    // A missing Options.ini is no error and is not reported, unlike one that exists but is not a
    // regular file.
    EXPECT_EQ(folders.service.ErrorOutput(), "");
}

}  // namespace
}  // namespace zsr::test
