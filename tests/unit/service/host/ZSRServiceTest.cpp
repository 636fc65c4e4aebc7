// TZSRService: its members when created, what ServiceStart makes of Options.ini
// (defaults, trims, trailing separators, proxies, switched-off directions),
// the logs it binds, and ServiceStop. This test program records the file
// version 1.2.1.20 (see CMakeLists.txt).
#include "service/host/ZSRService.h"
#include "common/logs/LogFileReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/paths.h"
#include "tests/support/TempDir.h"

namespace zsr {
namespace {

using namespace std::chrono_literals;
using test::TempDir;
using test::WriteFileBytes;

// One character as a string, so that the expected paths below can be joined with + and follow the
// system the test is built for.
const std::string kSep(1, platform::kPathSeparator);

// ServiceStart is not called here, so these values are what the constructor alone leaves: no log
// has a file name yet, and nothing is shown.
TEST(TZSRService, IsCreatedWithBothTimersOffAtOneSecondAndLogsWithoutFiles)
{
    TempDir folder;
    platform::EventLoop loop;
    TZSRService service(loop, folder.Folder());

    EXPECT_FALSE(service.TimerUpload.Enabled());
    EXPECT_FALSE(service.TimerDownload.Enabled());
    EXPECT_EQ(service.TimerUpload.Interval(), 1000ms);
    EXPECT_EQ(service.TimerDownload.Interval(), 1000ms);
    // The three logs are checked through pointers, so one loop body holds for each of them; the
    // same list is used after a start, where the expectations turn round.
    for (const LogFile* log : {&service.LogUpload, &service.LogDown, &service.LogError}) {
        EXPECT_EQ(log->FileName(), "");
        EXPECT_FALSE(log->AutoSave());
    }
    EXPECT_FALSE(service.UploadActivity.Shown());
    EXPECT_FALSE(service.DownloadActivity.Shown());
}

// The folder stays empty, so there is no Options.ini and each value checked here comes from the
// start itself.
TEST(TZSRService, WithoutOptionsIniEveryValueTakesItsDefault)
{
    TempDir folder;
    platform::EventLoop loop;
    TZSRService service(loop, folder.Folder());
    service.ServiceStart();

    // A root that is not given still gets its trailing separator, which leaves the separator
    // alone. The archive is then built on that root, so on POSIX it is "/UsedFiles/".
    EXPECT_EQ(service.UploadRoot, kSep);
    EXPECT_EQ(service.DownloadRoot, kSep);
    EXPECT_EQ(service.UploadPhp, "");
    EXPECT_EQ(service.DownloadPhp, "");
    EXPECT_EQ(service.UploadMask, "*.txt");
    EXPECT_EQ(service.HeadquartersId, "0");
    EXPECT_FALSE(service.UploadDisabled);
    EXPECT_FALSE(service.DownloadDisabled);
    EXPECT_EQ(service.ArchiveFolder, kSep + "UsedFiles" + kSep);
    // The start shows both indications at their first value, whereas a service that was only
    // created shows neither.
    EXPECT_EQ(service.UploadActivity.Value(), ActivityIndication::Initial);
    EXPECT_EQ(service.DownloadActivity.Value(), ActivityIndication::Initial);
    EXPECT_TRUE(service.UploadActivity.Shown());
    EXPECT_TRUE(service.DownloadActivity.Shown());
    // The pointers are not const because the settings are reached through Proxy(), which the rows
    // further down also call on a client that is not const.
    for (http::HttpClient* client : {&service.IdHTTPUpload, &service.IdHTTPDownload}) {
        EXPECT_EQ(client->Proxy().ProxyServer, "");
        EXPECT_EQ(client->Proxy().ProxyPort, 0);
        EXPECT_FALSE(client->Proxy().BasicAuthentication);
    }
    EXPECT_EQ(service.DownloadCheckSize, SizeCheck::Warn);
    EXPECT_FALSE(service.DownloadProxyForAll);
    EXPECT_EQ(service.VersionCaption, "1.2.1");
    // Both timers go on even though neither script address is set; only the disable switch keeps a
    // timer off.
    EXPECT_TRUE(service.TimerUpload.Enabled());
    EXPECT_TRUE(service.TimerDownload.Enabled());
}

// What ServiceStart makes of one Options.ini.
struct StartCase {
    // Shown with a failure through SCOPED_TRACE, since all rows run inside one test.
    const char* name;
    // A std::string and not a literal, because some rows join kSep into the text.
    std::string ini;
    // Called once ServiceStart has returned, while the service of that row is still alive.
    std::function<void(const TZSRService&)> expect;
};

// Each row writes only the keys it is about, so whatever it leaves out stays at its default. A new
// row needs no change in the loop that runs them.
std::vector<StartCase> StartCases()
{
    return {
        {"upload switched off: no upload indication, its timer stays off; download works alone",
            "[Upload]\r\ndisable=1\r\n",
            [](const TZSRService& s) {
                // Only the [Upload] section is written, so the last three checks show that the
                // switch of one direction does not reach the other.
                EXPECT_TRUE(s.UploadDisabled);
                EXPECT_FALSE(s.UploadActivity.Shown());
                EXPECT_FALSE(s.TimerUpload.Enabled());
                EXPECT_FALSE(s.DownloadDisabled);
                EXPECT_TRUE(s.DownloadActivity.Shown());
                EXPECT_TRUE(s.TimerDownload.Enabled());
            }},
        {"both switched off: nothing shown, no timer on",
            "[Upload]\r\ndisable=1\r\n[Download]\r\ndisable=2\r\n",
            [](const TZSRService& s) {
                // The download is switched off with disable=2, so the switch is not tied to the
                // value 1.
                EXPECT_FALSE(s.UploadActivity.Shown());
                EXPECT_FALSE(s.DownloadActivity.Shown());
                EXPECT_FALSE(s.TimerUpload.Enabled());
                EXPECT_FALSE(s.TimerDownload.Enabled());
                // The value is set by the start even for an indication that is not shown.
                EXPECT_EQ(s.UploadActivity.Value(), ActivityIndication::Initial);
            }},
        {"the upload address loses blanks and control characters around it; the download address keeps them",
            "[Upload]\r\nPhp=\" \thttp://127.0.0.1:8080/upload.php \x01\"\r\n"
            "[Download]\r\nPhp=\" http://127.0.0.1:8080/download.php \"\r\n",
            [](const TZSRService& s) {
                // The quotes in the file keep the blanks through the reading, as the download
                // address shows by keeping one blank at each end. For the upload, the blank and
                // tab in front and the blank and \x01 behind are then taken off.
                EXPECT_EQ(s.UploadPhp, "http://127.0.0.1:8080/upload.php");
                EXPECT_EQ(s.DownloadPhp, " http://127.0.0.1:8080/download.php ");
            }},
        {"roots get a trailing separator unless they have one; the archive is UsedFiles under the upload root",
            "[Upload]\r\nRoot=in" + kSep + "files\r\n[Download]\r\nRoot=out" + kSep + "\r\n",
            [](const TZSRService& s) {
                // "in/files" becomes "in/files/", while "out/" already ends in the separator and
                // does not get a second one. The archive is joined after that step, so it needs no
                // separator of its own between the root and UsedFiles.
                EXPECT_EQ(s.UploadRoot, "in" + kSep + "files" + kSep);
                EXPECT_EQ(s.DownloadRoot, "out" + kSep);
                EXPECT_EQ(s.ArchiveFolder, "in" + kSep + "files" + kSep + "UsedFiles" + kSep);
            }},
        {"mask and identifier as written",
            "[Upload]\r\nFormat=*.csv\r\nidHeadquarters=17\r\n",
            [](const TZSRService& s) {
                // The identifier stays text, as its default "0" does; it is not turned into a
                // number.
                EXPECT_EQ(s.UploadMask, "*.csv");
                EXPECT_EQ(s.HeadquartersId, "17");
            }},
        {"each direction's proxy goes to its own client; EnableProxy is the basic-authentication switch",
            "[Upload]\r\nEnableProxy=1\r\nProxyServer=127.0.0.1\r\nProxyPort=8888\r\n"
            "ProxyUsername=up\r\nProxyPassword=secret\r\n"
            "[Download]\r\nEnableProxy=0\r\nProxyServer=localhost\r\nProxyPort=0x1F\r\n"
            "ProxyUsername=down\r\nProxyPassword=other\r\n",
            [](const TZSRService& s) {
                // The row gets a const service but Proxy() is called on a client that is not
                // const. The cast is sound because the service made by the loop is itself not a
                // const object.
                auto& up = const_cast<TZSRService&>(s).IdHTTPUpload.Proxy();
                EXPECT_TRUE(up.BasicAuthentication);
                EXPECT_EQ(up.ProxyServer, "127.0.0.1");
                EXPECT_EQ(up.ProxyPort, 8888);
                EXPECT_EQ(up.ProxyUsername, "up");
                EXPECT_EQ(up.ProxyPassword, "secret");
                auto& down = const_cast<TZSRService&>(s).IdHTTPDownload.Proxy();
                // EnableProxy=0 turns off only the basic authentication: server, port, user name
                // and password are still taken over, as the next checks show.
                EXPECT_FALSE(down.BasicAuthentication);
                EXPECT_EQ(down.ProxyServer, "localhost");
                // The port may be written in hexadecimal: 0x1F is 1 * 16 + 15 = 31.
                EXPECT_EQ(down.ProxyPort, 31);
                EXPECT_EQ(down.ProxyUsername, "down");
                EXPECT_EQ(down.ProxyPassword, "other");
            }},
        {"the size check and one route for the download direction",
            "[Download]\r\nCheckSize=2\r\nProxyForAll=1\r\n",
            [](const TZSRService& s) {
                // CheckSize=2 gives Refuse, against Warn when the key is absent.
                EXPECT_EQ(s.DownloadCheckSize, SizeCheck::Refuse);
                EXPECT_TRUE(s.DownloadProxyForAll);
            }},
        {"no bound on the logs and archived files kept for ever by default",
            "[Upload]\r\nFormat=*.txt\r\n",
            [](const TZSRService& s) {
                // Zero stands for no limit, both for the days here and for the bytes of a log
                // below. The number of old logs kept has a default of its own, 5, even while no
                // bound is set.
                EXPECT_EQ(s.KeepArchivedDays, 0);
                for (const LogFile* log : {&s.LogUpload, &s.LogDown, &s.LogError}) {
                    EXPECT_EQ(log->Bounds().maxBytes, 0u);
                    EXPECT_EQ(log->Bounds().keep, 5);
                }
            }},
        {"the bound in MiB and the old files kept apply to all three logs; archived files kept so many days",
            "[Upload]\r\nKeepArchivedDays=30\r\n[Logs]\r\nMaxSizeMB=2\r\nKeep=3\r\n",
            [](const TZSRService& s) {
                EXPECT_EQ(s.KeepArchivedDays, 30);
                for (const LogFile* log : {&s.LogUpload, &s.LogDown, &s.LogError}) {
                    // MaxSizeMB=2 is counted in units of 1024 * 1024, so the bound is 2097152
                    // bytes and not 2000000.
                    EXPECT_EQ(log->Bounds().maxBytes, 2u * 1024 * 1024);
                    EXPECT_EQ(log->Bounds().keep, 3);
                }
            }},
    };
}

TEST(TZSRService, ServiceStartReadsOptionsIniFromTheProgramFolder)
{
    // Each row gets its own folder, loop and service, so no settings file, log or timer of one row
    // is seen by the next.
    for (const StartCase& row : StartCases()) {
        SCOPED_TRACE(row.name);
        TempDir folder;
        // The file has to be there before ServiceStart, which is what reads it.
        WriteFileBytes(folder.File("Options.ini"), row.ini);
        platform::EventLoop loop;
        TZSRService service(loop, folder.Folder());
        service.ServiceStart();
        row.expect(service);
    }
}

// A settings file that is not read (here a folder, and one past the bound,
// which both systems can have) starts the service with the defaults and one
// event-log report that names the file and why; a readable one reports nothing.
TEST(TZSRService, ServiceStartReportsAnIgnoredSettingsFileAndRunsWithTheDefaults)
{
    // The oversized row puts 1 << 21 = 2097152 semicolons behind valid settings, which is past the
    // 1048576 bytes allowed.
    const struct {
        const char* name;
        // Gets the full path of Options.ini and puts there whatever the start is to find.
        std::function<void(const std::string& path)> plant;
        // The end of the expected report; nullptr means that no report may come.
        const char* why;
    } rows[] = {
        {"folder", [](const std::string& path) { std::filesystem::create_directory(path); }, "not a regular file"},
        {"oversized", [](const std::string& path) { WriteFileBytes(path, "[Upload]\r\nFormat=*.csv\r\n" + std::string(1 << 21, ';')); },
            "larger than 1048576 bytes"},
        {"readable", [](const std::string& path) { WriteFileBytes(path, "[Upload]\r\nFormat=*.txt\r\n"); }, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir folder;
        row.plant(folder.File("Options.ini"));
        platform::EventLoop loop;
        TZSRService service(loop, folder.Folder());
        std::vector<std::string> reports;
        // Set before the start, because the report is made during ServiceStart.
        service.SetEventLogReport([&](const std::string& text) { reports.push_back(text); });
        service.ServiceStart();

        // The oversized file begins with Format=*.csv, so a start that took even its first lines
        // would show "*.csv" here.
        EXPECT_EQ(service.UploadMask, "*.txt");
        EXPECT_TRUE(service.TimerUpload.Enabled());
        EXPECT_TRUE(service.TimerDownload.Enabled());
        if (row.why == nullptr) {
            EXPECT_TRUE(reports.empty());
        } else {
            // The whole list is compared, so a second report fails the test as much as a wrong
            // text does.
            EXPECT_EQ(reports, std::vector<std::string> {"The settings file \"" + folder.File("Options.ini")
                                   + "\" was ignored and the defaults apply: " + row.why});
        }
    }
}

// Every start names the route of each download request in one information
// entry of the download direction; a proxy by its host and port alone. A
// direction that makes no request (switched off, or without a script) has
// no routes to name.
TEST(TZSRService, EachStartNamesTheDownloadRoutes)
{
    const std::string script = "[Download]\r\nPhp=http://127.0.0.1:9/download.php\r\n";
    // A named proxy carries only the confirmation unless ProxyForAll=1 sends all three requests
    // through it; without one the confirmation goes direct. The first row also sets a user name
    // and password, and the exact text shows that neither gets into the entry. An empty text means
    // that no entry is expected.
    const std::pair<std::string, std::string> cases[] = {
        {script + "ProxyServer=proxy.example\r\nProxyPort=3128\r\nProxyUsername=u\r\nProxyPassword=secret\r\n"
                  "EnableProxy=1\r\n",
            "Download routes: list through the system's proxy settings, fetch direct, confirmation through "
            "proxy.example:3128"},
        {script + "ProxyServer=proxy.example\r\nProxyPort=3128\r\nProxyForAll=1\r\n",
            "Download routes: list through proxy.example:3128, fetch through proxy.example:3128, confirmation through "
            "proxy.example:3128"},
        {script, "Download routes: list through the system's proxy settings, fetch direct, confirmation direct"},
        {script + "disable=1\r\n", ""},
        {"", ""},
    };
    for (const auto& [ini, text] : cases) {
        SCOPED_TRACE(ini);
        TempDir folder;
        WriteFileBytes(folder.File("Options.ini"), ini);
        platform::EventLoop loop;
        TZSRService service(loop, folder.Folder());
        std::vector<platform::EventEntry> entries;
        service.SetEventReport([&](const platform::EventEntry& entry) {
            // The start may report other events too; only the entries about the routes are
            // counted.
            if (entry.Number == platform::EventNumber::DownloadRoutes)
                entries.push_back(entry);
        });
        // Started twice on the same service, with a stop between, so a text that is reported at
        // the first start only would give one entry and not two.
        service.ServiceStart();
        service.ServiceStop();
        service.ServiceStart();
        ASSERT_EQ(entries.size(), text.empty() ? 0u : 2u);
        for (const platform::EventEntry& entry : entries) {
            EXPECT_EQ(entry.Text, text);
            EXPECT_EQ(entry.Direction, "download");
        }
    }
}

TEST(TZSRService, ServiceStartClearsTheSuspensionFlags)
{
    TempDir folder;
    platform::EventLoop loop;
    TZSRService service(loop, folder.Folder());
    // Set by hand, so that the checks after the start cannot pass merely because the flags were
    // never on.
    service.UploadSuspended = true;
    service.DownloadSuspended = true;
    service.ServiceStart();

    EXPECT_FALSE(service.UploadSuspended);
    EXPECT_FALSE(service.DownloadSuspended);
}

TEST(TZSRService, ServiceStartBindsTheThreeLogsInTheProgramFolderAndKeepsTheirRecords)
{
    TempDir folder;
    // A record from an earlier run, in the form [time]title>description; the start has to take the
    // file over without emptying it.
    WriteFileBytes(folder.File("Upload.log"), "[1/31/2024 10:22:05 AM]Succes>report.txt\r\n");
    platform::EventLoop loop;
    TZSRService service(loop, folder.Folder());
    service.ServiceStart();

    EXPECT_EQ(service.LogUpload.FileName(), folder.File("Upload.log"));
    EXPECT_EQ(service.LogDown.FileName(), folder.File("Download.log"));
    EXPECT_EQ(service.LogError.FileName(), folder.File("Error.log"));
    for (const LogFile* log : {&service.LogUpload, &service.LogDown, &service.LogError})
        EXPECT_TRUE(log->AutoSave()) << log->FileName();
    // With AutoSave on, the entry reaches the disk without a further call, so the file read next
    // holds the old record first and the new one behind it.
    service.LogUpload.AddEntry("Incearca", "next.txt");
    const std::vector<LogEntry> entries = ReadLogFile(folder.File("Upload.log"));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Title, "Succes");
    EXPECT_EQ(entries[0].Description, "report.txt");
    EXPECT_EQ(entries[1].Description, "next.txt");
}

// A log file that exists but cannot be read fails the start, before any timer is on.
TEST(TZSRService, AFailingStartLeavesTheTimersOff)
{
    TempDir folder;
    // A folder under the log's name exists on either system but cannot be read as a file.
    std::filesystem::create_directory(folder.Path() / "Download.log");
    platform::EventLoop loop;
    TZSRService service(loop, folder.Folder());

    // The exception leaves ServiceStart and comes to the caller; it is not turned into a report.
    EXPECT_THROW(service.ServiceStart(), std::exception);
    EXPECT_FALSE(service.TimerUpload.Enabled());
    EXPECT_FALSE(service.TimerDownload.Enabled());
}

TEST(TZSRService, ServiceStopOnlySwitchesTheTimersOff)
{
    TempDir folder;
    platform::EventLoop loop;
    TZSRService service(loop, folder.Folder());
    service.ServiceStart();
    service.ServiceStop();

    EXPECT_FALSE(service.TimerUpload.Enabled());
    EXPECT_FALSE(service.TimerDownload.Enabled());
    EXPECT_TRUE(service.UploadActivity.Shown());
    // The stop leaves the indications and the logs as the start set them.
    EXPECT_EQ(service.UploadActivity.Value(), ActivityIndication::Initial);
    EXPECT_TRUE(service.LogUpload.AutoSave());
    // Binding a log does not create its file: with no record written between start and stop, there
    // is still no Upload.log.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Upload.log"));
}

}  // namespace
}  // namespace zsr
