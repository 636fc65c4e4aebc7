// Crash safety of the service program: SIGKILL at random moments while it
// uploads files and fetches large ones from the demo scripts, then a restart.
// After every kill: every upload file is in the upload folder or the archive,
// no listed name in the download folder holds a partial file, and every log
// file is readable and still holds every record of the file before the run
// (at most the record being written at the kill is missing). At the end an
// undisturbed run finishes every transfer. The number of trials comes from
// ZSR_CRASH_TRIALS (20 by default; scripts/crash-trials.sh runs 1,000), and
// the test prints what it counted: lost uploads, files posted twice,
// duplicate archive entries, partial or wrong downloads, truncated log records
// (all must be 0), and the files posted again because a kill came between
// their post and their "Succes".
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>

#include "tests/integration/service/ServiceFixture.h"
#include "tests/support/KillAudit.h"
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

constexpr size_t kLargeFileSize = 16 * 1024 * 1024;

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
            audit.Dropped(name, content);
        }
    }

    void Publish(int trial)
    {
        const std::string name = "large" + std::to_string(trial) + ".bin";
        std::filesystem::create_directories(server.DataFolder() + "outbox");
        WriteLargeFile(server.DataFolder() + "outbox/" + name, static_cast<unsigned>(trial) + 1);
        audit.Published(name);
    }

    // Where the server keeps a published file now.
    std::string ServerCopy(const std::string& name) const
    {
        const std::string outbox = server.DataFolder() + "outbox/" + name;
        return FileExists(outbox) ? outbox : server.DataFolder() + "delivered/" + name;
    }

    PhpServer server;
    ServiceFolders folders;
    KillAudit audit {{folders.upload.Folder(), folders.Archive(), folders.download.Folder(), folders.program.Folder(),
        [this](const std::string& name) { return ServerCopy(name); }}};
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
        run.audit.Killed();

        run.audit.CheckUploadsKept();
        run.audit.CheckNoPartialDownloads();
        run.audit.CheckLogsKeptTheirRecords();
        if (HasFatalFailure())
            break;
    }

    // Undisturbed, the service finishes everything that is left: a fetch a
    // tick, and many trials are killed before their first fetch, so the files
    // still listed grow with the trials and so does the time they need.
    const int finishWithinMs = 60'000 + 2'000 * static_cast<int>(run.audit.PublishedNames().size());
    run.folders.service.Start();
    const bool finished = WaitUntil([&] {
        for (const auto& [name, content] : run.audit.Uploads()) {
            if (FileExists(run.folders.upload.File(name)))
                return false;
        }
        return FileNames(run.server.DataFolder() + "outbox").empty()
            && FileNames(run.server.DataFolder() + "delivered").size() == run.audit.PublishedNames().size();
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

    run.audit.CheckUploadsKept();
    run.audit.CheckLogsKeptTheirRecords();
    run.audit.CheckPostedOnce(PostedFileNames(run.server.DataFolder()));
    std::printf("%s\n", run.audit.Summary(trials).c_str());
    EXPECT_EQ(run.audit.Found().Total(), 0u);
    const std::set<std::string>& published = run.audit.PublishedNames();
    for (const std::string& name : published)
        EXPECT_TRUE(SameFileBytes(run.folders.download.File(name), run.ServerCopy(name))) << name;
    // Nothing else: what fetches cut short by a kill left behind is gone.
    EXPECT_EQ(FileNames(run.folders.download.Folder()), std::vector<std::string>(published.begin(), published.end()));
    std::set<std::string> received;
    for (const std::string& name : FileNames(run.server.DataFolder() + "received"))
        received.insert(name);
    for (const auto& [name, content] : run.audit.Uploads()) {
        ASSERT_TRUE(received.count(name)) << name << " never reached the server";
        EXPECT_EQ(ReadFileBytes(run.server.DataFolder() + "received/" + name), content) << name;
    }
}

}  // namespace
}  // namespace zsr::test
