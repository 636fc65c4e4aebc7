// What a hostile download script cannot do to the disk: long answers are cut
// for the log, and a fetch stops before it eats into the reserve of the disk
// it writes to, removes its file and pauses the direction ten whole minutes.
// The reserve through a stand-in for the free space, and on a real small file
// system (a tmpfs, mounted as root).
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/free_space.h"
#include "service/host/ZSRService.h"
#include "common/logs/LogFileReader.h"
#include "tests/support/LogRecords.h"
#include "tests/support/TempDir.h"
#include "tests/support/DemoJournal.h"
#include "tests/support/posix/PhpServer.h"

namespace zsr {
namespace {

namespace fs = std::filesystem;
using test::JournalOf;
using test::ReadFileBytes;
using test::WriteFileBytes;

constexpr uint64_t kMiB = 1024 * 1024;
const std::string kCutNote = "\r\n(answer cut for the log at 4 KiB)";

using test::Records;

// Read as the service reads its logs: a description may run over several lines.
std::vector<test::LogRecord> Of(const LogFile& log)
{
    std::vector<test::LogRecord> records;
    for (LogEntry& entry : ReadLogFile(log.FileName()))
        records.push_back({std::move(entry.Time), std::move(entry.Title), std::move(entry.Description)});
    return records;
}

std::vector<std::string> FolderContent(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// The service's program folder and download folder against a script server.
struct DownloadSetup {
    DownloadSetup(const test::PhpServer& server, const std::string& script, const std::string& programFolder,
        const DiskSpace& disk = SystemDiskSpace())
        : downloadFolder(programFolder + "down/")
    {
        fs::create_directories(downloadFolder);
        WriteFileBytes(programFolder + "Options.ini",
            "[Upload]\r\ndisable=1\r\n[Download]\r\nRoot=" + downloadFolder + "\r\nPhp=" + server.Url(script) + "\r\n");
        service = std::make_unique<TZSRService>(loop, programFolder, clock, disk);
        service->ServiceStart();
    }
    void Tick()
    {
        service->TimerDownloadTimer();
        clock.AdvanceMilliseconds(1000);
    }

    std::string downloadFolder;
    platform::EventLoop loop;
    ManualClock clock {{2024, 1, 31, 9, 0, 0, 0}};
    std::unique_ptr<TZSRService> service;
};

// A confirmation's answer is logged for every present file on every pass.
TEST(DownloadBounds, LongConfirmationAnswersAreCutForTheLog)
{
    test::PhpServer server(std::string(ZSR_SOURCE_DIR) + "/tests/integration/download/peer");
    test::TempDir program;
    DownloadSetup setup(server, "verbose.php", program.Folder());
    WriteFileBytes(setup.downloadFolder + "present.txt", "present");

    setup.Tick();  // the list
    setup.Tick();  // present.txt confirmed, fetched.txt fetched and confirmed

    std::string confirmed;
    while (confirmed.size() < 4096)
        confirmed += "Confirmed present.txt ";
    std::string fetched;
    while (fetched.size() < 4096)
        fetched += "Confirmed fetched.txt ";
    EXPECT_EQ(Of(setup.service->LogDown),
        Records({{"PHPOutput (confirmFile)", confirmed.substr(0, 4096) + kCutNote}, {"Incearca", "fetched.txt"},
            {"Succes", "fetched.txt"}, {"PHPOutput (getFile", fetched.substr(0, 4096) + kCutNote}}));
}

// Little space in the download folder, plenty for the logs.
class DownloadFolderSpace final : public DiskSpace {
public:
    explicit DownloadFolderSpace(std::string folder) : m_folder(std::move(folder)) {}
    std::optional<platform::FreeSpace> Of(const std::string& path) const override
    {
        const bool download = path.rfind(m_folder, 0) == 0;
        return platform::FreeSpace {download ? downloadAvailable : 10240 * kMiB, 10240 * kMiB};
    }
    uint64_t downloadAvailable = 0;

private:
    std::string m_folder;
};

// A 10 GiB disk keeps 1 % (102 MiB) free. The last list request lies twenty
// minutes back, so a pause that counted from it would already be over.
TEST(DownloadBounds, AFetchThatWouldEatIntoTheReserveStopsAndPausesTenWholeMinutes)
{
    test::PhpServer server;
    test::TempDir program;
    DownloadFolderSpace disk(program.Folder() + "down/");
    disk.downloadAvailable = 102 * kMiB + 400 * 1024;
    DownloadSetup setup(server, "download.php", program.Folder(), disk);
    fs::create_directories(server.DataFolder() + "outbox");
    WriteFileBytes(server.DataFolder() + "outbox/big.bin", std::string(1 << 20, 'b'));

    setup.Tick();  // the list
    setup.clock.AdvanceMilliseconds(20 * 60 * 1000);
    disk.downloadAvailable = 102 * kMiB + 400;
    setup.Tick();

    const std::string reason = "Disk nearly full: the fetch stopped to keep 102 MiB free on the disk of \"" + setup.downloadFolder + "\"";
    EXPECT_EQ(Of(setup.service->LogDown),
        Records({{"Incearca", "big.bin"}, {"EROARE", " -> Suspend on exception (getFile) : " + reason}}));
    EXPECT_EQ(Of(setup.service->LogError), Records({{"getFile", reason}}));
    EXPECT_TRUE(FolderContent(setup.downloadFolder).empty()) << "the partial file is removed";
    EXPECT_TRUE(setup.service->DownloadSuspended);
    EXPECT_EQ(JournalOf(server.DataFolder(), "getFile").size(), 1u);

    disk.downloadAvailable = 1024 * kMiB;
    setup.clock.AdvanceMilliseconds(10 * 60 * 1000 - 2000);
    setup.Tick();  // ten whole minutes are not more than ten
    EXPECT_EQ(JournalOf(server.DataFolder(), "getFile").size(), 1u);
    setup.clock.AdvanceMilliseconds(60 * 1000);
    setup.Tick();
    EXPECT_EQ(ReadFileBytes(setup.downloadFolder + "big.bin"), std::string(1 << 20, 'b'));
    EXPECT_FALSE(setup.service->DownloadSuspended);
}

// A tmpfs of a given size, mounted on a fresh folder for the test's time.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::string& size)
    {
        m_mounted = ::mount("tmpfs", m_folder.Path().c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
        m_error = m_mounted ? 0 : errno;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(m_folder.Path().c_str(), MNT_DETACH);
    }
    bool Mounted() const { return m_mounted; }
    std::string Why() const { return std::strerror(m_error); }
    std::string Folder() const { return m_folder.Folder(); }

private:
    test::TempDir m_folder;
    bool m_mounted = false;
    int m_error = 0;
};

// 96 MiB: the reserve is half of it, 48 MiB. The service's logs live on the
// same disk: once the fetch has stopped and its file is gone they are written;
// a record that would eat into the reserve waits until there is room.
TEST(DownloadBounds, OnASmallFileSystemTheFetchStopsAtTheReserveAndTheLogsWaitBelowIt)
{
    SmallFileSystem disk("96m");
    if (!disk.Mounted())
        GTEST_SKIP() << "a tmpfs could not be mounted (needs root): " << disk.Why();
    test::PhpServer server;
    fs::create_directories(server.DataFolder() + "outbox");
    WriteFileBytes(server.DataFolder() + "outbox/big.bin", std::string(64 * kMiB, 'b'));
    DownloadSetup setup(server, "download.php", disk.Folder());

    setup.Tick();  // the list
    setup.Tick();
    const std::string reason = "Disk nearly full: the fetch stopped to keep 48 MiB free on the disk of \"" + setup.downloadFolder + "\"";
    EXPECT_EQ(Of(setup.service->LogDown),
        Records({{"Incearca", "big.bin"}, {"EROARE", " -> Suspend on exception (getFile) : " + reason}}));
    EXPECT_TRUE(FolderContent(setup.downloadFolder).empty());
    EXPECT_TRUE(setup.service->DownloadSuspended);

    // Leave 40 MiB free: below the reserve, a record waits.
    const std::optional<platform::FreeSpace> free = platform::FreeSpaceOf(disk.Folder());
    ASSERT_TRUE(free);
    WriteFileBytes(disk.Folder() + "filler", std::string(free->available - 40 * kMiB, 'f'));
    const std::string before = ReadFileBytes(setup.service->LogDown.FileName());
    try {
        setup.service->LogDown.AddEntry("Incearca", "small.txt");
        ADD_FAILURE() << "written";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), "Disk nearly full: the log record waits to keep 48 MiB free on the disk of \""
                + setup.service->LogDown.FileName() + "\"");
    }
    EXPECT_EQ(ReadFileBytes(setup.service->LogDown.FileName()), before);
    fs::remove(disk.Folder() + "filler");
    setup.service->LogDown.AddEntry("Succes", "small.txt");
    const std::vector<test::LogRecord> down = Of(setup.service->LogDown);
    ASSERT_EQ(down.size(), 4u);
    EXPECT_EQ(std::vector<test::LogRecord>(down.begin() + 2, down.end()),
        Records({{"Incearca", "small.txt"}, {"Succes", "small.txt"}}));
}

}  // namespace
}  // namespace zsr
