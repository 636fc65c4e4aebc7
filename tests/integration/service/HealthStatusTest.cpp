// The service program's health as a process against the demo scripts (php
// -S): /status while both directions work, once the list fails and after the
// stop; systemd's status line; the health and metrics files readable by every
// account under a umask of 027; promtool's word on the metrics file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "tests/integration/service/NotifySocket.h"
#include "tests/integration/service/ServiceFixture.h"
#include "tests/support/DemoJournal.h"
#include "tests/support/posix/PhpServer.h"
#include "tests/support/posix/ScopedUmask.h"

namespace zsr::test {
namespace {

const std::string kPromtool = std::string(ZSR_SOURCE_DIR) + "/build/test-data/prometheus/usr/bin/promtool";

struct Status {
    int code = -1;
    std::string output;
};

Status RunStatus(const ServiceFolders& folders, const std::vector<std::string>& more = {})
{
    std::vector<std::string> arguments {"/status"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    Status status;
    status.code = folders.service.RunCommand(arguments, status.output);
    return status;
}

mode_t ModeOf(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Both directions on against the demo scripts, the metrics in a folder of their own.
struct HealthRun {
    PhpServer server;
    ServiceFolders folders;
    TempDir metrics;

    HealthRun()
    {
        folders.WriteOptions("[Upload]\r\nRoot=" + folders.upload.Folder() + "\r\nPhp=" + server.Url("upload.php")
            + "\r\n[Download]\r\nRoot=" + folders.download.Folder() + "\r\nPhp=" + server.Url("download.php")
            + "\r\n[Monitor]\r\nTextfileFolder=" + metrics.Folder() + "\r\n");
        WriteFileBytes(folders.upload.File("report.txt"), "report\n");
        Publish(server.DataFolder(), "listed.txt", "listed\n");
    }
    std::string MetricsFile() const { return metrics.File("zofa_sentrel.prom"); }
    bool BothMoved() const
    {
        return FileExists(folders.Archive() + TodayStamp() + "report.txt") && FileExists(folders.download.File("listed.txt"));
    }
};

TEST(ServiceHealth, StatusTellsWorkingThenAFailingListThenAStoppedService)
{
    HealthRun run;
    ServiceFolders& folders = run.folders;
    const std::string socketPath = "/tmp/zsr-health-notify-" + std::to_string(::getpid());
    ::unlink(socketPath.c_str());
    NotifySocket notify(socketPath);
    {
        const ScopedUmask umask(027);
        folders.service.Start({{"NOTIFY_SOCKET", socketPath}});
    }

    // Both directions have moved their file: the status says so within a second.
    ASSERT_TRUE(WaitUntil([&] { return run.BothMoved(); }, 20'000)) << folders.service.ErrorOutput();
    Status working;
    ASSERT_TRUE(WaitUntil([&] {
        working = RunStatus(folders);
        return working.code == 0 && working.output.find("last fetch") != std::string::npos;
    }, 10'000)) << working.output;
    EXPECT_EQ(working.output.substr(0, working.output.find('\n')), "OK: both directions work");
    EXPECT_NE(working.output.find("\nUpload: OK, last post "), std::string::npos) << working.output;
    EXPECT_NE(working.output.find("\nDownload: OK, last fetch "), std::string::npos) << working.output;

    EXPECT_EQ(ModeOf(folders.program.File("ZSRService.health")), 0644u);
    EXPECT_EQ(ModeOf(run.MetricsFile()), 0644u);
    EXPECT_EQ(ModeOf(folders.Log("Upload.log")), 0640u) << "the umask holds for the service's other files";

    // The list fails: a status the demo gives with a body that is no XML.
    WriteControl(run.server.DataFolder(), "list-status", "500");
    WriteControl(run.server.DataFolder(), "list-body", "<html>Internal error</html");
    Status paused;
    ASSERT_TRUE(WaitUntil([&] { return (paused = RunStatus(folders)).code == 1; }, 15'000)) << paused.output;
    EXPECT_EQ(paused.output.substr(0, paused.output.find('\n')), "WARNING: the download is paused");
    EXPECT_NE(paused.output.find("\nDownload: PAUSED until "), std::string::npos) << paused.output;
    EXPECT_NE(paused.output.find(" after a failed list (HTTP 500), 0 listed files waiting\n"), std::string::npos)
        << paused.output;
    EXPECT_EQ(RunStatus(folders, {"/warn-age", "5", "/crit-age", "10"}).code, 1);
    EXPECT_EQ(RunStatus(folders, {"/warn-age", "five"}).code, 3);

    // systemd's status line followed, one line naming both directions.
    std::string statusLine;
    for (std::string datagram; !(datagram = notify.Next(200)).empty();) {
        if (datagram.rfind("STATUS=", 0) == 0)
            statusLine = datagram;
    }
    EXPECT_EQ(statusLine.rfind("STATUS=Upload: OK, last post ", 0), 0u) << statusLine;
    EXPECT_NE(statusLine.find("; Download: PAUSED until "), std::string::npos) << statusLine;
    EXPECT_EQ(statusLine.find('\n'), std::string::npos) << statusLine;

    EXPECT_EQ(folders.service.Stop(), 0);
    const Status stopped = RunStatus(folders);
    EXPECT_EQ(stopped.code, 2);
    EXPECT_EQ(stopped.output, "CRITICAL: the service is not running\n");
    EXPECT_NE(ReadFileBytes(run.MetricsFile()).find("\nzofa_sentrel_up 0\n"), std::string::npos);

    // Not under systemd the event log's entries reach stderr: the pause is told once.
    const std::string errors = folders.service.ErrorOutput();
    EXPECT_EQ(Count(errors, "ZSRService: The download is paused after a failed list (HTTP 500): -> Suspend on exception "
                            "(getFileList) : "),
        1u)
        << errors;
    ::unlink(socketPath.c_str());
}

// The file as the running service writes it and as a clean stop leaves it.
TEST(ServiceHealth, PromtoolAcceptsTheMetricsFile)
{
    if (!FileExists(kPromtool))
        GTEST_SKIP() << "promtool is missing: run scripts/tools/fetch-test-data.sh to unpack it into " << kPromtool;
    HealthRun run;
    const auto check = [&run] {
        const std::string report = run.metrics.File("promtool.txt");
        const int status = std::system((kPromtool + " check metrics < '" + run.MetricsFile() + "' > '" + report + "' 2>&1").c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFileBytes(report);
    };
    run.folders.service.Start();
    // A change is written within a second of it.
    const bool moved = WaitUntil([&] {
        return ReadFileBytes(run.MetricsFile()).find("zofa_sentrel_transfers_total{direction=\"download\"} 1")
            != std::string::npos;
    }, 20'000);
    if (moved)
        check();
    EXPECT_EQ(run.folders.service.Stop(), 0);
    ASSERT_TRUE(moved) << run.folders.service.ErrorOutput();
    check();
}

}  // namespace
}  // namespace zsr::test
