// Crash safety of the service program: SIGKILL at random moments while it
// uploads files and fetches large ones from the demo scripts, then a restart.
// After every kill: every upload file is in the upload folder or the archive,
// no listed name in the download folder holds a partial file, and every log
// file is readable and still holds every record of the file before the run
// (at most the record being written at the kill is missing). At the end an
// undisturbed run finishes every transfer. The number of trials comes from
// ZSR_CRASH_TRIALS (20 by default; scripts/crash-trials.sh runs 1,000), and
// the test prints what it counted: lost uploads, duplicate archive entries,
// partial or wrong downloads, truncated logs (all must be 0).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <set>

#include "tests/integration/service/ServiceFixture.h"
#include "tests/support/posix/DemoJournal.h"
#include "tests/support/posix/PhpServer.h"

namespace zsr::test {
namespace {

constexpr int kDefaultTrials = 20;

int TrialCount()
{
    const char* text = std::getenv("ZSR_CRASH_TRIALS");
    const int count = text ? std::atoi(text) : 0;
    return count > 0 ? count : kDefaultTrials;
}

// What the trials found, by kind.
struct Findings {
    size_t lostUploads = 0;
    size_t duplicateArchiveEntries = 0;
    size_t partialDownloads = 0;
    size_t truncatedLogs = 0;
    size_t Total() const { return lostUploads + duplicateArchiveEntries + partialDownloads + truncatedLogs; }
};
constexpr size_t kLargeFileSize = 16 * 1024 * 1024;

bool SameBytes(const std::string& pathA, const std::string& pathB)
{
    std::ifstream a(pathA, std::ios::binary);
    std::ifstream b(pathB, std::ios::binary);
    if (!a || !b)
        return false;
    std::vector<char> bufferA(1 << 16);
    std::vector<char> bufferB(1 << 16);
    for (;;) {
        a.read(bufferA.data(), static_cast<std::streamsize>(bufferA.size()));
        b.read(bufferB.data(), static_cast<std::streamsize>(bufferB.size()));
        if (a.gcount() != b.gcount()
            || !std::equal(bufferA.begin(), bufferA.begin() + a.gcount(), bufferB.begin()))
            return false;
        if (a.gcount() == 0)
            return true;
    }
}

void WriteLargeFile(const std::string& path, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(kLargeFileSize, '\0');
    for (size_t i = 0; i < bytes.size(); i += 4) {
        const uint32_t word = random();
        std::memcpy(bytes.data() + i, &word, 4);
    }
    WriteFileBytes(path, bytes);
}

bool IsPrefix(const std::vector<LogRecord>& before, const std::vector<LogRecord>& after)
{
    return before.size() <= after.size() && std::equal(before.begin(), before.end(), after.begin());
}

size_t Count(const std::vector<LogRecord>& records, const std::string& title)
{
    return static_cast<size_t>(std::count_if(
        records.begin(), records.end(), [&](const LogRecord& record) { return record.Title == title; }));
}

class CrashRun {
public:
    CrashRun()
    {
        folders.WriteOptions("[Upload]\r\nRoot=" + folders.upload.Folder() + "\r\nPhp=" + server.Url("upload.php")
            + "\r\n[Download]\r\nRoot=" + folders.download.Folder() + "\r\nPhp=" + server.Url("download.php") + "\r\n");
    }

    void DropUploads(int trial)
    {
        for (int k = 0; k < 4; ++k) {
            const std::string name = "u" + std::to_string(trial) + "_" + std::to_string(k) + ".txt";
            // Unique content, so each file can be found again wherever it went.
            const std::string content = name + std::string(20'000 + 37'000 * k, static_cast<char>('a' + k));
            WriteFileBytes(folders.upload.File(name), content);
            uploads[name] = content;
        }
    }

    void Publish(int trial)
    {
        const std::string name = "large" + std::to_string(trial) + ".bin";
        std::filesystem::create_directories(server.DataFolder() + "outbox");
        WriteLargeFile(server.DataFolder() + "outbox/" + name, static_cast<unsigned>(trial) + 1);
        published.insert(name);
    }

    // Where the server keeps a published file now.
    std::string ServerCopy(const std::string& name) const
    {
        const std::string outbox = server.DataFolder() + "outbox/" + name;
        return FileExists(outbox) ? outbox : server.DataFolder() + "delivered/" + name;
    }

    void CheckUploadsKept()
    {
        // An archived file never changes: each is read once.
        for (const std::string& name : FileNames(folders.Archive())) {
            if (archivedNames.insert(name).second)
                archived.insert(ReadFileBytes(folders.Archive() + name));
        }
        for (const auto& [name, content] : uploads) {
            const std::string path = folders.upload.File(name);
            const bool waiting = FileExists(path) && ReadFileBytes(path) == content;
            const size_t copies = archived.count(content);
            if (!waiting && copies == 0) {
                ++found.lostUploads;
                ADD_FAILURE() << name << " is neither in the upload folder nor archived";
            }
            if (copies + (FileExists(path) ? 1 : 0) > 1) {
                ++found.duplicateArchiveEntries;
                ADD_FAILURE() << name << " is archived " << copies << " times";
            }
        }
    }

    void CheckNoPartialDownloads()
    {
        for (const std::string& name : FileNames(folders.download.Folder())) {
            if (!published.count(name) || complete.count(name))
                continue;
            if (SameBytes(folders.download.File(name), ServerCopy(name))) {
                complete.insert(name);  // a fetched file is never touched again
            } else {
                ++found.partialDownloads;
                ADD_FAILURE() << name << " holds a partial or wrong file";
            }
        }
    }

    void CheckLogsKeptTheirRecords()
    {
        for (const char* log : {"Upload.log", "Download.log", "Error.log"}) {
            bool wellFormed = true;
            const std::vector<LogRecord> records = ReadLogRecords(folders.Log(log), &wellFormed);
            // A record cut by the kill is the one being written; it is finished
            // (on a line of its own) by the next write, so only lost earlier
            // records count as a truncated log.
            if (!IsPrefix(logs[log], records)) {
                ++found.truncatedLogs;
                ADD_FAILURE() << log << " lost records of an earlier run";
            }
            logs[log] = records;
        }
        // Each kill can cost at most the one record being written: a file
        // archived or fetched just before the kill may lack its "Succes".
        const size_t archived = FileNames(folders.Archive()).size();
        EXPECT_LE(archived, Count(logs["Upload.log"], "Succes") + kills) << "archived files without Succes";
    }

    void Report(int trials) const
    {
        std::printf("crash trials: %d, lost uploads: %zu, duplicate archive entries: %zu, "
                    "partial or wrong downloads: %zu, truncated logs: %zu\n",
            trials, found.lostUploads, found.duplicateArchiveEntries, found.partialDownloads, found.truncatedLogs);
    }

    PhpServer server;
    ServiceFolders folders;
    std::map<std::string, std::string> uploads;
    std::set<std::string> published;
    std::map<std::string, std::vector<LogRecord>> logs;
    size_t kills = 0;
    Findings found;
    std::set<std::string> archivedNames;
    std::multiset<std::string> archived;  // contents of the archived files
    std::set<std::string> complete;       // downloads found whole
};

TEST(ServiceCrashSafety, AKillAtAnyMomentLosesNothingAndARestartFinishesTheWork)
{
    CrashRun run;
    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Both ticks come at one second and again at two; kills fall around them.
    std::uniform_int_distribution<int> killAfterMs(700, 2600);

    const int trials = TrialCount();
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        run.DropUploads(trial);
        if (trial % 2 == 0)
            run.Publish(trial);
        run.folders.service.Start();
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs(random)));
        run.folders.service.Kill();
        ++run.kills;

        run.CheckUploadsKept();
        run.CheckNoPartialDownloads();
        run.CheckLogsKeptTheirRecords();
        if (HasFatalFailure())
            break;
    }

    // Undisturbed, the service finishes everything that is left: a fetch a
    // tick, and many trials are killed before their first fetch, so the files
    // still listed grow with the trials and so does the time they need.
    const int finishWithinMs = 60'000 + 2'000 * static_cast<int>(run.published.size());
    run.folders.service.Start();
    const bool finished = WaitUntil([&] {
        for (const auto& [name, content] : run.uploads) {
            if (FileExists(run.folders.upload.File(name)))
                return false;
        }
        return FileNames(run.server.DataFolder() + "outbox").empty()
            && FileNames(run.server.DataFolder() + "delivered").size() == run.published.size();
    }, finishWithinMs);
    EXPECT_EQ(run.folders.service.Stop(), 0);
    const auto list = [](const std::vector<std::string>& names) {
        std::string text;
        for (const std::string& name : names)
            text += " " + name;
        return text;
    };
    ASSERT_TRUE(finished) << "upload folder:" << list(FileNames(run.folders.upload.Folder()))
                          << "\noutbox:" << list(FileNames(run.server.DataFolder() + "outbox"))
                          << "\ndelivered:" << list(FileNames(run.server.DataFolder() + "delivered"))
                          << "\ndownload folder:" << list(FileNames(run.folders.download.Folder()))
                          << "\n" << run.folders.service.ErrorOutput();

    run.CheckUploadsKept();
    run.CheckLogsKeptTheirRecords();
    run.Report(trials);
    EXPECT_EQ(run.found.Total(), 0u);
    for (const std::string& name : run.published)
        EXPECT_TRUE(SameBytes(run.folders.download.File(name), run.ServerCopy(name))) << name;
    // Nothing else: what fetches cut short by a kill left behind is gone.
    EXPECT_EQ(FileNames(run.folders.download.Folder()),
        std::vector<std::string>(run.published.begin(), run.published.end()));
    std::set<std::string> received;
    for (const std::string& name : FileNames(run.server.DataFolder() + "received"))
        received.insert(name);
    for (const auto& [name, content] : run.uploads) {
        ASSERT_TRUE(received.count(name)) << name << " never reached the server";
        EXPECT_EQ(ReadFileBytes(run.server.DataFolder() + "received/" + name), content) << name;
    }
}

}  // namespace
}  // namespace zsr::test
