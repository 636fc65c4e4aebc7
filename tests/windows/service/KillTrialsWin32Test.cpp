// Kill trials of the service under Wine's Service Control Manager. Each trial
// drops files to upload, publishes files to fetch (every other one large),
// starts the service through the manager and, at a random moment, has the
// host kill its process with SIGKILL (with-host-kill.sh); then the next trial
// starts it again. A start the manager refuses is a fault. An undisturbed run
// at the end finishes the work. Counted (all must be 0): failed restarts,
// lost uploads, files posted twice, duplicate archive entries, partial or
// wrong downloads, truncated log records; listed: files posted again because
// a kill came between their post and their "Succes". ZSR_KILL_TRIALS trials,
// 20 by default (scripts/kill-trials-windows.sh runs more).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/support/KillAudit.h"
#include "tests/windows/service/ServiceProgramFixture.h"

namespace zsr::test {
namespace {

constexpr int kDefaultTrials = 20;
constexpr size_t kLargeFileSize = 12 * 1024 * 1024;

int TrialCount()
{
    const int count = std::atoi(FromEnvironment("ZSR_KILL_TRIALS").c_str());
    return count > 0 ? count : kDefaultTrials;
}

std::string RandomBytes(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (size_t i = 0; i + 4 <= size; i += 4) {
        const uint32_t word = random();
        std::memcpy(bytes.data() + i, &word, 4);
    }
    return bytes;
}

// Asks the host to kill every process that runs `program`; the number
// killed once they are gone, or -1 when the host did not answer.
int KillOnHost(const std::string& program)
{
    static int serial = 0;
    const std::string request = FromEnvironment("ZSR_TEST_KILL_REQUESTS") + std::to_string(++serial);
    WriteFileBytes(request + ".part", program);
    if (!MoveFileA((request + ".part").c_str(), (request + ".kill").c_str()))
        return -1;
    if (!Eventually([&] { return std::filesystem::exists(request + ".done"); }, 400))
        return -1;
    return std::atoi(ReadFileBytes(request + ".done").c_str());
}

// Whether the process the manager named has ended (or cannot be found).
bool ProcessEnded(DWORD processId)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (!process)
        return true;
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

class KillTrialsTest : public ServiceProgramTest {
protected:
    void SetUp() override
    {
        ServiceProgramTest::SetUp();
        ASSERT_FALSE(m_url.empty()) << "run through with-php.sh";
        ASSERT_FALSE(FromEnvironment("ZSR_TEST_KILL_REQUESTS").empty()) << "run through with-host-kill.sh";
        std::filesystem::create_directories(m_data + "outbox");
        WriteFileBytes(m_folder.File("Options.ini"),
            "[Upload]\r\nRoot=" + m_upload.Folder() + "\r\nPhp=" + m_url + "upload.php\r\n[Download]\r\nRoot="
                + m_download.Folder() + "\r\nPhp=" + m_url + "download.php\r\n");
        ASSERT_EQ(RunProgram(m_program, "/install /silent"), 0u);
    }

    // Wine's manager goes on reporting a killed service as running; a start
    // brings it back, so the base class can stop and remove it.
    void TearDown() override
    {
        if (StateInManager() == SERVICE_RUNNING && ProcessEnded(ProcessInManager()) && StartTheService())
            Eventually([] { return StateInManager() == SERVICE_RUNNING; });
        ServiceProgramTest::TearDown();
        ClearDemoData(m_data);
    }

    void DropUploads(int trial)
    {
        for (int k = 0; k < 4; ++k) {
            const std::string name = "u" + std::to_string(trial) + "_" + std::to_string(k) + ".txt";
            // Unique content, so each file can be found again wherever it went.
            const std::string content = name + std::string(20'000 + 37'000 * k, static_cast<char>('a' + k));
            WriteFileBytes(m_upload.File(name), content);
            m_audit.Dropped(name, content);
        }
    }

    void Publish(int trial)
    {
        const std::string name = "f" + std::to_string(trial) + ".bin";
        const size_t size = trial % 2 == 0 ? kLargeFileSize : 150'000;
        WriteFileBytes(m_data + "outbox\\" + name, RandomBytes(size, static_cast<unsigned>(trial) + 1));
        m_audit.Published(name);
    }

    std::string ServerCopy(const std::string& name) const
    {
        const std::string outbox = m_data + "outbox\\" + name;
        return std::filesystem::exists(outbox) ? outbox : m_data + "delivered\\" + name;
    }

    // Starts the service through the manager and waits until a new process
    // of it runs; a refusal (1056 when the old one still counts) is a fault.
    bool StartAgain(DWORD previousProcess)
    {
        if (!StartTheService()) {
            const DWORD error = GetLastError();
            ++m_failedRestarts;
            ADD_FAILURE() << "the manager refused the start: " << error;
            return false;
        }
        const bool running = Eventually([&] {
            const DWORD process = ProcessInManager();
            return StateInManager() == SERVICE_RUNNING && process != 0 && process != previousProcess;
        });
        if (!running) {
            ++m_failedRestarts;
            ADD_FAILURE() << "the service did not run again; state " << StateInManager();
        }
        return running;
    }

    // Kills the service's host process and waits until the manager reports
    // it stopped or the process it names has ended (Wine's manager does not
    // notice a killed service and goes on reporting it as running).
    DWORD KillTheService()
    {
        const DWORD process = ProcessInManager();
        EXPECT_EQ(KillOnHost(m_program), 1) << "one host process runs " << m_program;
        EXPECT_TRUE(Eventually([&] { return StateInManager() == SERVICE_STOPPED || ProcessEnded(process); }, 200))
            << "process " << process << " still runs";
        m_audit.Killed();
        return process;
    }

    bool EverythingDone()
    {
        for (const auto& [name, content] : m_audit.Uploads()) {
            if (std::filesystem::exists(m_upload.File(name)))
                return false;
        }
        return RegularFileNames(m_data + "outbox").empty()
            && RegularFileNames(m_data + "delivered").size() == m_audit.PublishedNames().size();
    }

    const std::string m_url = FromEnvironment("ZSR_TEST_PHP_URL");
    const std::string m_data = FromEnvironment("ZSR_TEST_PHP_DATA");
    TempDir m_upload;
    TempDir m_download;
    size_t m_failedRestarts = 0;
    KillAudit m_audit {{m_upload.Folder(), m_upload.Folder() + "UsedFiles\\", m_download.Folder(), m_folder.Folder(),
        [this](const std::string& name) { return ServerCopy(name); }}};
};

TEST_F(KillTrialsTest, AHardKillAtAnyMomentLosesNothingAndTheManagerStartsTheServiceAgain)
{
    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Both ticks come a second after the start and again at two; kills fall around them.
    std::uniform_int_distribution<int> killAfterMs(700, 2600);

    const int trials = TrialCount();
    const auto began = std::chrono::steady_clock::now();
    DWORD previousProcess = 0;
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        DropUploads(trial);
        Publish(trial);
        if (!StartAgain(previousProcess))
            break;
        Sleep(static_cast<DWORD>(killAfterMs(random)));
        previousProcess = KillTheService();

        m_audit.CheckUploadsKept();
        m_audit.CheckNoPartialDownloads();
        m_audit.CheckLogsKeptTheirRecords();
        if (HasFailure())
            break;
    }

    // Undisturbed, the service finishes the work: a fetch a tick, and the
    // files still listed grow with the trials.
    const auto killed = std::chrono::steady_clock::now();
    const int tries = (60'000 + 2'000 * static_cast<int>(m_audit.PublishedNames().size())) / 50;
    ASSERT_TRUE(StartAgain(previousProcess));
    const bool finished = Eventually([&] { return EverythingDone(); }, tries);
    ASSERT_TRUE(SendControl(SERVICE_CONTROL_STOP));
    EXPECT_TRUE(Eventually([] { return StateInManager() == SERVICE_STOPPED; }));
    EXPECT_TRUE(finished) << "uploads left: " << RegularFileNames(m_upload.Folder()).size()
                          << ", still listed: " << RegularFileNames(m_data + "outbox").size();

    m_audit.CheckUploadsKept();
    m_audit.CheckNoPartialDownloads();
    m_audit.CheckLogsKeptTheirRecords();
    m_audit.CheckPostedOnce(PostedFileNames(m_data));
    const auto seconds = [](auto span) { return std::chrono::duration_cast<std::chrono::seconds>(span).count(); };
    std::printf("%s\nfailed restarts: %zu\ntrials took %lld s, the undisturbed run %lld s\n",
        m_audit.Summary(trials).c_str(), m_failedRestarts, static_cast<long long>(seconds(killed - began)),
        static_cast<long long>(seconds(std::chrono::steady_clock::now() - killed)));
    EXPECT_EQ(m_audit.Found().Total() + m_failedRestarts, 0u);

    const std::set<std::string>& published = m_audit.PublishedNames();
    for (const std::string& name : published)
        EXPECT_TRUE(SameFileBytes(m_download.File(name), ServerCopy(name))) << name;
    // Nothing else, hidden leftovers of fetches cut short included.
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(m_download.Path()))
        entries.push_back(entry.path().filename().string());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, std::vector<std::string>(published.begin(), published.end()));
    for (const auto& [name, content] : m_audit.Uploads())
        EXPECT_EQ(ReadFileBytes(m_data + "received\\" + name), content) << name;
}

}  // namespace
}  // namespace zsr::test
