// The service program's health under Wine's Service Control Manager against
// the demo scripts (PHP's built-in server, started around this test by
// with-php.sh): /status while both directions work, once the list fails and
// after the stop, read through a pipe as a monitoring agent reads it; and the
// paused download's numbered entry in the event log.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/windows/service/ServiceProgramFixture.h"

namespace zsr::test {
namespace {

// /status with `arguments`, its standard output a pipe the test reads to the end.
ProgramOutput RunStatus(const std::string& program, const std::string& arguments = "")
{
    return RunReadingOutput(program, "/status " + arguments);
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Wine keeps no event log to read back, but traces each entry on its debug
// channels to the standard error of the service's process. A service gets
// that and the channels from the Wine session: with-wine-session.sh sends
// them to $WINEPREFIX.log, with the source and number ("fixme:advapi") and
// the text of every type ("eventlog").
std::string SessionLog()
{
    std::string path = "Z:" + FromEnvironment("WINEPREFIX") + ".log";
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// ReportEvent's type (warning), category 0, number 1003, no user, one string.
constexpr char kDownloadPausedReport[] = ",0x0002,0x0000,0x000003eb,0000000000000000,0x0001,";
constexpr char kDownloadPausedText[] =
    ":warn:eventlog:ReportEventW L\"The download is paused after a failed list (HTTP 500): -> Suspend on exception "
    "(getFileList) : ";

class ServiceHealthTest : public ServiceProgramTest {
protected:
    void SetUp() override
    {
        ServiceProgramTest::SetUp();
        ASSERT_FALSE(m_url.empty()) << "run through with-php.sh";
        ASSERT_EQ(FromEnvironment("ZSR_WINE_SESSION"), "1") << "run inside scripts/lib/with-wine-session.sh";
        // What earlier tests of the session traced is not this test's.
        m_traceFrom = ReadFileBytes(SessionLog()).size();
        std::filesystem::create_directories(m_data + "outbox");
        std::filesystem::create_directories(m_data + "control");
    }
    void TearDown() override
    {
        ServiceProgramTest::TearDown();
        Eventually([&] { return !GuardHeld(m_folder.Folder()); });
        ClearDemoData(m_data);
    }

    std::string Trace() const { return ReadFileBytes(SessionLog()).substr(m_traceFrom); }

    const std::string m_url = FromEnvironment("ZSR_TEST_PHP_URL");
    const std::string m_data = FromEnvironment("ZSR_TEST_PHP_DATA");
    TempDir m_upload;
    TempDir m_download;
    size_t m_traceFrom = 0;
};

TEST_F(ServiceHealthTest, StatusTellsWorkingThenAFailingListThenAStoppedServiceAndThePauseIsEntry1003)
{
    WriteFileBytes(m_folder.File("Options.ini"),
        "[Upload]\r\nRoot=" + m_upload.Folder() + "\r\nPhp=" + m_url + "upload.php\r\nidHeadquarters=42\r\n[Download]\r\nRoot="
            + m_download.Folder() + "\r\nPhp=" + m_url + "download.php\r\n");
    WriteFileBytes(m_upload.File("report.txt"), "report\r\n");
    WriteFileBytes(m_data + "outbox\\listed.txt", "listed\r\n");
    InstallAndStart();

    // Both directions have moved their file: the status follows.
    ASSERT_TRUE(Eventually([&] {
        return std::filesystem::exists(m_data + "received\\report.txt") && std::filesystem::exists(m_download.File("listed.txt"));
    }, 600)) << ReadFileBytes(m_folder.File("Error.log"));
    ProgramOutput working;
    ASSERT_TRUE(Eventually([&] {
        working = RunStatus(m_program);
        return working.code == 0 && working.output.find("last fetch") != std::string::npos;
    })) << working.code << ": " << working.output;
    EXPECT_EQ(FirstLine(working.output), "OK: both directions work");
    EXPECT_NE(working.output.find("\nUpload: OK, last post "), std::string::npos) << working.output;
    EXPECT_NE(working.output.find("\nDownload: OK, last fetch "), std::string::npos) << working.output;

    // The list fails: a status the demo gives with a body that is no XML.
    WriteFileBytes(m_data + "control\\list-status", "500");
    WriteFileBytes(m_data + "control\\list-body", "<html>Internal error</html");
    ProgramOutput paused;
    ASSERT_TRUE(Eventually([&] { return (paused = RunStatus(m_program)).code == 1; }, 400))
        << paused.code << ": " << paused.output;
    EXPECT_EQ(FirstLine(paused.output), "WARNING: the download is paused");
    EXPECT_NE(paused.output.find("\nDownload: PAUSED until "), std::string::npos) << paused.output;
    EXPECT_NE(paused.output.find(" after a failed list (HTTP 500), 0 listed files waiting\n"), std::string::npos)
        << paused.output;
    // The ages reach the program through Windows' command line.
    EXPECT_EQ(RunStatus(m_program, "/warn-age 5 /crit-age 10").code, 1u);
    const ProgramOutput refused = RunStatus(m_program, "/warn-age five");
    EXPECT_EQ(refused.code, 3u);
    EXPECT_EQ(refused.output.rfind("UNKNOWN: ", 0), 0u) << refused.output;

    // The pause reached the event log under "ZSRService" as warning 1003 with
    // its text: the entry's lines come from one thread of the service, the
    // source and the call's arguments before the text.
    std::string trace;
    std::string textLine;
    ASSERT_TRUE(Eventually([&] { return !(textLine = TracedLine(trace = Trace(), kDownloadPausedText)).empty(); }))
        << trace;
    const std::string thread = textLine.substr(0, textLine.find(':') + 1);
    const size_t textAt = trace.find(textLine);
    const size_t sourceAt = trace.rfind(thread + "fixme:advapi:RegisterEventSourceA ((null),\"ZSRService\")", textAt);
    ASSERT_NE(sourceAt, std::string::npos) << trace;
    const std::string report = TracedLine(trace, thread + "fixme:advapi:ReportEventA (", sourceAt);
    EXPECT_NE(report.find(kDownloadPausedReport), std::string::npos) << report;
    EXPECT_LT(trace.find(report), textAt) << trace;

    ASSERT_TRUE(SendControl(SERVICE_CONTROL_STOP));
    ASSERT_TRUE(Eventually([&] { return StateInManager() == SERVICE_STOPPED && !GuardHeld(m_folder.Folder()); }));
    const ProgramOutput stopped = RunStatus(m_program);
    EXPECT_EQ(stopped.code, 2u);
    EXPECT_EQ(stopped.output, "CRITICAL: the service is not running\n");

    // The pause is told once.
    trace = Trace();
    const std::string reportCall = "fixme:advapi:ReportEventA (";
    size_t pausedReports = 0;
    for (size_t at = trace.find(reportCall); at != std::string::npos; at = trace.find(reportCall, at + 1))
        pausedReports += TracedLine(trace, reportCall, at).find(kDownloadPausedReport) != std::string::npos;
    EXPECT_EQ(pausedReports, 1u) << trace;
}

}  // namespace
}  // namespace zsr::test
