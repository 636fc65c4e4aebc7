// The service program run by Wine's Service Control Manager moving files
// against the demo scripts (PHP's built-in server, started around this test
// by with-php.sh): both ways with the exact log records, on while paused, a
// stop during a long fetch, which the script holds at a byte count of the
// test's choice until the test releases it, and a log that passes its bound
// while a reader holds it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/LogRecords.h"
#include "tests/windows/service/ServiceProgramFixture.h"

namespace zsr::test {
namespace {

// Today's local date as the archive names begin: "yyyymmdd".
std::string TodayStamp()
{
    SYSTEMTIME now {};
    GetLocalTime(&now);
    char text[16];
    std::snprintf(text, sizeof text, "%04u%02u%02u", now.wYear, now.wMonth, now.wDay);
    return text;
}

// Every entry of a folder, hidden ones (a partial fetch) included.
std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(folder, missing))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The file's bytes read as a log window reads them, letting the service
// write, rename and remove it meanwhile; empty when it is missing.
std::string ReadLettingAllIn(const std::string& path)
{
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

// Bytes that show a shifted or repeated piece.
std::string Patterned(size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(((i + seed) * 7919) >> 5);
    return bytes;
}

class ServiceFilesTest : public ServiceProgramTest {
protected:
    void SetUp() override
    {
        ServiceProgramTest::SetUp();
        ASSERT_FALSE(m_url.empty()) << "run through with-php.sh";
        std::filesystem::create_directories(m_data + "outbox");
        std::filesystem::create_directories(m_data + "control");
    }
    // A held fetch is let go first, so the service's process can end.
    void TearDown() override
    {
        ReleaseHold();
        ServiceProgramTest::TearDown();
        Eventually([&] { return !GuardHeld(m_folder.Folder()); });
        ClearDemoData(m_data);
    }

    void WriteOptions(bool upload, bool download, const std::string& more = "") const
    {
        WriteFileBytes(m_folder.File("Options.ini"),
            "[Upload]\r\nRoot=" + m_upload.Folder() + "\r\nPhp=" + m_url + "upload.php\r\nidHeadquarters=42\r\n"
                + (upload ? "" : "disable=1\r\n") + "[Download]\r\nRoot=" + m_download.Folder() + "\r\nPhp=" + m_url
                + "download.php\r\n" + (download ? "" : "disable=1\r\n") + more);
    }
    void Publish(const std::string& name, const std::string& bytes) const { WriteFileBytes(m_data + "outbox\\" + name, bytes); }
    // The script sends this many bytes of every fetched file, then waits.
    void HoldFetchesAt(size_t bytes) const { WriteFileBytes(m_data + "control\\getfile-hold", std::to_string(bytes)); }
    void ReleaseHold() const { DeleteFileA((m_data + "control\\getfile-hold").c_str()); }
    bool FetchBegan() const { return ReadFileBytes(m_data + "journal.log").find("\"action\":\"getFile\"") != std::string::npos; }
    std::vector<LogRecord> Log(const char* name) const { return ReadLogRecords(m_folder.File(name)); }
    bool ProcessRunning() const { return GuardHeld(m_folder.Folder()); }

    // A stop while the script holds the fetch: stopped is reported at once,
    // while the process still runs the tick.
    void StopDuringTheHeldFetch()
    {
        ASSERT_TRUE(Eventually([&] { return FetchBegan() && !Entries(m_download.Folder()).empty(); }))
            << "the fetch began and its partial file exists";
        ASSERT_TRUE(SendControl(SERVICE_CONTROL_STOP));
        EXPECT_TRUE(Eventually([] { return StateInManager() == SERVICE_STOPPED; }, 100));
        EXPECT_TRUE(ProcessRunning()) << "the tick still runs";
    }

    const std::string m_url = FromEnvironment("ZSR_TEST_PHP_URL");
    const std::string m_data = FromEnvironment("ZSR_TEST_PHP_DATA");
    TempDir m_upload;
    TempDir m_download;
};

TEST_F(ServiceFilesTest, FilesMoveBothWaysWithTheirRecordsAlsoWhilePaused)
{
    WriteOptions(true, true);
    const std::string report = "Raport zilnic\r\nlinia 2\r\n";
    const std::string a = Patterned(300'000, 1);
    WriteFileBytes(m_upload.File("report.txt"), report);
    WriteFileBytes(m_upload.File("notes.log"), "not matched by *.txt");
    Publish("a.bin", a);

    InstallAndStart();
    const std::string archive = m_upload.Folder() + "UsedFiles\\" + TodayStamp();
    EXPECT_TRUE(Eventually([&] { return Log("Upload.log").size() == 3 && Log("Download.log").size() == 3; }));

    ASSERT_TRUE(SendControl(SERVICE_CONTROL_PAUSE));
    ASSERT_TRUE(Eventually([] { return StateInManager() == SERVICE_PAUSED; }));
    const std::string second(70'000, 'x');
    const std::string b = Patterned(200'000, 2);
    WriteFileBytes(m_upload.File("second.txt"), second);
    Publish("b.bin", b);
    EXPECT_TRUE(Eventually([&] { return Log("Upload.log").size() == 6 && Log("Download.log").size() == 6; }))
        << "paused changes only the reported state";
    EXPECT_EQ(StateInManager(), static_cast<DWORD>(SERVICE_PAUSED));

    ASSERT_TRUE(SendControl(SERVICE_CONTROL_CONTINUE));
    EXPECT_TRUE(Eventually([] { return StateInManager() == SERVICE_RUNNING; }));
    ASSERT_TRUE(SendControl(SERVICE_CONTROL_STOP));
    EXPECT_TRUE(Eventually([&] { return StateInManager() == SERVICE_STOPPED && !ProcessRunning(); }));

    EXPECT_EQ(ReadFileBytes(m_data + "received\\report.txt"), report);
    EXPECT_EQ(ReadFileBytes(m_data + "received\\second.txt"), second);
    EXPECT_EQ(ReadFileBytes(archive + "report.txt"), report);
    EXPECT_EQ(ReadFileBytes(archive + "second.txt"), second);
    EXPECT_EQ(Entries(m_upload.Folder()), (std::vector<std::string> {"UsedFiles", "notes.log"}));
    EXPECT_EQ(ReadFileBytes(m_download.File("a.bin")), a);
    EXPECT_EQ(ReadFileBytes(m_download.File("b.bin")), b);
    EXPECT_EQ(Entries(m_download.Folder()), (std::vector<std::string> {"a.bin", "b.bin"}));
    EXPECT_TRUE(Entries(m_data + "outbox").empty()) << "both confirmed";

    const auto received = [](const std::string& name, size_t size) {
        return "Received " + name + " (" + std::to_string(size) + " bytes) for 42";
    };
    EXPECT_EQ(Log("Upload.log"),
        Records({{"Incearca", "report.txt"}, {"Succes", "report.txt"}, {"PHP Output", received("report.txt", report.size())},
            {"Incearca", "second.txt"}, {"Succes", "second.txt"}, {"PHP Output", received("second.txt", second.size())}}));
    EXPECT_EQ(Log("Download.log"),
        Records({{"Incearca", "a.bin"}, {"Succes", "a.bin"}, {"PHPOutput (getFile", "Confirmed a.bin"},
            {"Incearca", "b.bin"}, {"Succes", "b.bin"}, {"PHPOutput (getFile", "Confirmed b.bin"}}));
    EXPECT_TRUE(Log("Error.log").empty());
    EXPECT_EQ(RunProgram(m_program, "/uninstall /silent"), 0u);
}

TEST_F(ServiceFilesTest, AStopDuringALongFetchThatIsThenCutLeavesNoPartialFile)
{
    WriteOptions(false, true);
    Publish("big.bin", Patterned(2'000'000, 3));
    HoldFetchesAt(1'000'000);
    WriteFileBytes(m_data + "control\\getfile-cut", "1500000");

    InstallAndStart();
    StopDuringTheHeldFetch();
    ReleaseHold();
    EXPECT_TRUE(Eventually([&] { return !ProcessRunning(); })) << "the program ends when the tick returns";

    EXPECT_TRUE(Entries(m_download.Folder()).empty()) << "neither the name nor a partial file";
    EXPECT_EQ(Log("Download.log"), Records({{"Incearca", "big.bin"}}));
    EXPECT_EQ(Entries(m_data + "outbox"), std::vector<std::string> {"big.bin"}) << "not confirmed";
    EXPECT_TRUE(Log("Error.log").empty());
}

// A file put under the listed name while its fetch is held is someone else's:
// it stays, the fetched copy goes without "Succes", and a later tick finds
// the name present and confirms it.
TEST_F(ServiceFilesTest, AFileThatAppearsUnderTheNameDuringTheFetchIsKeptAndThenConfirmed)
{
    WriteOptions(false, true);
    Publish("big.bin", Patterned(2'000'000, 5));
    HoldFetchesAt(1'000'000);

    InstallAndStart();
    ASSERT_TRUE(Eventually([&] { return FetchBegan() && !Entries(m_download.Folder()).empty(); }))
        << "the fetch began and its partial file exists";
    WriteFileBytes(m_download.File("big.bin"), "put here meanwhile");
    ReleaseHold();
    EXPECT_TRUE(Eventually([&] { return Entries(m_data + "outbox").empty(); })) << "confirmed by a later tick";
    ASSERT_TRUE(SendControl(SERVICE_CONTROL_STOP));
    EXPECT_TRUE(Eventually([&] { return StateInManager() == SERVICE_STOPPED && !ProcessRunning(); }));

    EXPECT_EQ(ReadFileBytes(m_download.File("big.bin")), "put here meanwhile");
    EXPECT_EQ(Entries(m_download.Folder()), std::vector<std::string> {"big.bin"}) << "no partial file left";
    EXPECT_EQ(Log("Download.log"),
        Records({{"Incearca", "big.bin"}, {"PHPOutput (confirmFile)", "Confirmed big.bin"}}));
    EXPECT_TRUE(Log("Error.log").empty());
}

// Upload.log a few bytes short of a 1 MiB bound, and a reader that lets the
// service write it but not rename it: the records of a.txt go to it all the
// same. Once the reader lets go, b.txt's first record renames it away to
// Upload.log.1 and starts a new file; the old .1 is .2 by then and the old .2
// gone (Keep=2). Every record stands once.
TEST_F(ServiceFilesTest, AFullLogIsRenamedAwayOnceNoReaderHoldsItAndNoRecordIsLost)
{
    WriteOptions(true, false, "[Logs]\r\nMaxSizeMB=1\r\nKeep=2\r\n");
    const std::string log = m_folder.File("Upload.log");
    const std::string filler = "[1/2/2024 10:00:00 AM]Filler>" + std::string(1000, 'f') + "\r\n";
    std::string full;
    while (full.size() + filler.size() <= 1024 * 1024 - 10)
        full += filler;
    full += std::string(1024 * 1024 - 10 - full.size() - 2, 'f') + "\r\n";
    WriteFileBytes(log, full);
    WriteFileBytes(log + ".1", "[1/1/2024]Old>one\r\n");
    WriteFileBytes(log + ".2", "[1/1/2024]Old>two\r\n");
    const HANDLE reader = CreateFileA(log.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    WriteFileBytes(m_upload.File("a.txt"), "first");

    InstallAndStart();
    EXPECT_TRUE(Eventually([&] { return ReadLettingAllIn(log).find("]PHP Output>Received a.txt") != std::string::npos; }));
    EXPECT_EQ(ReadLettingAllIn(log).substr(0, full.size()), full) << "not renamed away while the reader holds it";
    CloseHandle(reader);
    WriteFileBytes(m_upload.File("b.txt"), "second");
    EXPECT_TRUE(Eventually([&] { return ReadLettingAllIn(log).find("]PHP Output>Received b.txt") != std::string::npos; }));
    ASSERT_TRUE(SendControl(SERVICE_CONTROL_STOP));
    EXPECT_TRUE(Eventually([&] { return StateInManager() == SERVICE_STOPPED && !ProcessRunning(); }));

    EXPECT_EQ(ReadFileBytes(log + ".1").substr(0, full.size()), full);
    std::vector<LogRecord> renamed = ReadLogRecords(log + ".1");
    ASSERT_EQ(renamed.size(), full.size() / filler.size() + 3) << "the filler's records and a.txt's three";
    renamed.erase(renamed.begin(), renamed.end() - 3);
    EXPECT_EQ(renamed,
        Records({{"Incearca", "a.txt"}, {"Succes", "a.txt"}, {"PHP Output", "Received a.txt (5 bytes) for 42"}}));
    EXPECT_EQ(ReadLogRecords(log),
        Records({{"Incearca", "b.txt"}, {"Succes", "b.txt"}, {"PHP Output", "Received b.txt (6 bytes) for 42"}}));
    EXPECT_EQ(ReadFileBytes(log + ".2"), "[1/1/2024]Old>one\r\n");
    EXPECT_FALSE(std::filesystem::exists(log + ".3"));
    EXPECT_EQ(RunProgram(m_program, "/uninstall /silent"), 0u);
}

TEST_F(ServiceFilesTest, AStartWhileTheStoppedProcessStillFetchesWaitsForIt)
{
    WriteOptions(false, true);
    const std::string big = Patterned(2'000'000, 4);
    Publish("big.bin", big);
    HoldFetchesAt(1'000'000);

    InstallAndStart();
    StopDuringTheHeldFetch();
    ASSERT_TRUE(StartTheService());
    Sleep(2500);
    EXPECT_EQ(StateInManager(), static_cast<DWORD>(SERVICE_START_PENDING)) << "waiting for the earlier process";
    ReleaseHold();
    EXPECT_TRUE(Eventually([] { return StateInManager() == SERVICE_RUNNING; }));
    EXPECT_TRUE(Eventually([&] { return Log("Download.log").size() == 3; }));

    EXPECT_EQ(ReadFileBytes(m_download.File("big.bin")), big);
    EXPECT_EQ(Entries(m_download.Folder()), std::vector<std::string> {"big.bin"});
    EXPECT_EQ(Log("Download.log"),
        Records({{"Incearca", "big.bin"}, {"Succes", "big.bin"}, {"PHPOutput (getFile", "Confirmed big.bin"}}));
}

}  // namespace
}  // namespace zsr::test
