// The frame of the service program on Linux, as a process: readiness and
// stopping reported to systemd's notification socket, a failed start and an
// error that escapes a tick in the event log (syslog, echoed to stderr when
// not under systemd), and /install where no systemd runs.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/integration/service/HandlerServer.h"
#include "tests/integration/service/NotifySocket.h"
#include "tests/integration/service/ServiceFixture.h"

namespace zsr::test {
namespace {

// Starts the service as systemd does, waits for its ready notice and stops it.
void StartReadyAndStop(ServiceFolders& folders)
{
    const std::string socketPath = "/tmp/zsr-notify-" + std::to_string(::getpid());
    ::unlink(socketPath.c_str());
    NotifySocket notify(socketPath);
    folders.service.Start({{"NOTIFY_SOCKET", socketPath}});
    EXPECT_EQ(notify.NextState(10'000), "READY=1");
    EXPECT_EQ(folders.service.Stop(), 0);
    ::unlink(socketPath.c_str());
}

TEST(ServiceFrame, ReportsReadyAfterTheStartAndStoppingOnSigterm)
{
    ServiceFolders folders;
    // A short path: socket paths are limited to about a hundred bytes.
    const std::string socketPath = "/tmp/zsr-notify-" + std::to_string(::getpid());
    ::unlink(socketPath.c_str());
    NotifySocket notify(socketPath);
    folders.service.Start({{"NOTIFY_SOCKET", socketPath}});

    EXPECT_EQ(notify.NextState(10'000), "READY=1");
    EXPECT_TRUE(folders.service.Running());
    EXPECT_EQ(folders.service.Stop(), 0);
    EXPECT_EQ(notify.NextState(1'000), "STOPPING=1");
    ::unlink(socketPath.c_str());
}

// What a member of the settings group may put at Options.ini: a FIFO used to
// hang the start (not even SIGTERM ended it), a link to /dev/zero to grow the
// memory without end. The service starts with the defaults, says why in the
// event log, and stops as usual.
TEST(ServiceFrame, ASettingsFileThatIsNoFileIsReportedAndTheServiceRunsAndStops)
{
    const struct {
        const char* name;
        std::function<void(const std::string& path)> plant;
    } rows[] = {
        {"FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0660), 0); }},
        {"link to /dev/zero", [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ServiceFolders folders;
        const std::string settings = folders.program.File("Options.ini");
        row.plant(settings);
        StartReadyAndStop(folders);
        EXPECT_EQ(folders.service.ErrorOutput(),
            "ZSRService: The settings file \"" + settings + "\" was ignored and the defaults apply: not a regular file\n");
    }
}

// A configured folder that the service cannot enter is named at the start,
// under the service's name, before the routes of the download requests; the
// service runs on.
TEST(ServiceFrame, EachFolderItCannotEnterIsNamedInTheEventLogAtTheStart)
{
    ServiceFolders folders;
    const std::string upload = folders.program.File("no upload") + "/";
    const std::string download = folders.program.File("no download") + "/";
    folders.WriteOptions("[Upload]\r\nRoot=" + upload + "\r\nPhp=http://127.0.0.1:9/u.php\r\n[Download]\r\nRoot="
        + download + "\r\nPhp=http://127.0.0.1:9/d.php\r\n");
    StartReadyAndStop(folders);
    EXPECT_EQ(folders.service.ErrorOutput(),
        "ZSRService: The folder \"" + upload + "\" of the upload cannot be entered: No such file or directory\n"
        "ZSRService: The folder \"" + download + "\" of the download cannot be entered: No such file or directory\n"
        "ZSRService: Download routes: list through the system's proxy settings, fetch direct, confirmation direct\n");
}

// A log file that exists but cannot be read fails ServiceStart.
TEST(ServiceFrame, AFailedStartGoesToTheEventLogAndEndsTheProgramWithAnError)
{
    ServiceFolders folders;
    std::filesystem::create_directory(folders.program.Path() / "Upload.log");
    folders.service.Start();

    EXPECT_EQ(folders.service.Wait(10'000), 1);
    const std::string errors = folders.service.ErrorOutput();
    EXPECT_EQ(errors.rfind("ZSRService: Service failed on start: ", 0), 0u) << errors;
    EXPECT_NE(errors.find("Upload.log"), std::string::npos) << errors;
}

// The confirmation of a file already present is not caught by the download
// tick: its error escapes the tick, reaches the event log under the program's
// file name, and the next tick comes as usual (and fails the same way).
TEST(ServiceFrame, AnErrorThatEscapesATickGoesToTheEventLogAndTheTicksGoOn)
{
    std::atomic<int> confirmations {0};
    HandlerServer server([&](const HandlerRequest& request, HandlerReply& reply) {
        if (request.target.find("getFileList=1") != std::string::npos) {
            reply.Answer(200, "OK", "<?xml version=\"1.0\"?><files><file size=\"4\">here.txt</file></files>", "text/xml");
        } else if (request.target.find("confirmFile=") != std::string::npos) {
            ++confirmations;
            reply.Answer(500, "Internal Server Error", "confirmation refused");
        } else {
            reply.Answer(404, "Not Found", "");
        }
    });
    ServiceFolders folders;
    folders.WriteOptions("[Upload]\r\ndisable=1\r\n[Download]\r\nRoot=" + folders.download.Folder()
        + "\r\nPhp=" + server.Url("/download.php") + "\r\n");
    WriteFileBytes(folders.download.File("here.txt"), "here");

    folders.service.Start();
    const bool twice = WaitUntil([&] { return confirmations >= 2; }, 15'000);
    EXPECT_EQ(folders.service.Stop(), 0);
    ASSERT_TRUE(twice);

    const std::string errors = folders.service.ErrorOutput();
    // After the start's entry of the download routes.
    const std::string routes =
        "ZSRService: Download routes: list through the system's proxy settings, fetch direct, confirmation direct\n";
    ASSERT_EQ(errors.rfind(routes, 0), 0u) << errors;
    EXPECT_EQ(errors.find("ZOFASentrelService: ", routes.size()), routes.size()) << errors;
    EXPECT_NE(errors.find("500"), std::string::npos) << errors;
    EXPECT_TRUE(ReadLogRecords(folders.Log("Download.log")).empty());
    EXPECT_TRUE(ReadLogRecords(folders.Log("Error.log")).empty());
}

// /install and /uninstall also win when given with /status: no report is written.
TEST(ServiceFrame, InstallWithoutSystemdSaysSoAndFails)
{
    if (std::filesystem::exists("/run/systemd/system"))
        GTEST_SKIP() << "systemd runs here; /install would really register the service";
    ServiceFolders folders;
    const std::vector<std::vector<std::string>> commands {
        {"/install"}, {"-UNINSTALL"}, {"/status", "/install"}, {"/status", "-UNINSTALL"}};
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command.front() + " " + command.back());
        std::string output;
        EXPECT_EQ(folders.service.RunCommand(command, output), 1);
        EXPECT_EQ(output.rfind("Application Error: systemd is not running on this machine", 0), 0u) << output;
    }
}

}  // namespace
}  // namespace zsr::test
