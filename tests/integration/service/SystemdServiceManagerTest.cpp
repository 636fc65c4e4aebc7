// The systemd stand-in for the Service Control Manager, pointed at a temporary
// unit folder and a recording systemctl: the unit file /install writes, the
// systemctl calls, and the Windows error numbers of the shared failures.
#include "platform/posix/systemd_units.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "tests/support/TempDir.h"

namespace zsr::platform {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// Each test opens the manager on a layout that leads entirely into one temporary folder, then
// judges it by two traces: the unit file on disk and the text the fake systemctl recorded.
// GoogleTest builds a new fixture for every TEST_F, so no trace carries over from one test to the
// next.
class SystemdServiceManagerTest : public ::testing::Test {
protected:
    SystemdServiceManagerTest()
    {
        std::filesystem::create_directories(m_root.Path() / "run");
        std::filesystem::create_directories(m_root.Path() / "units");
        m_layout.RuntimeMarker = m_root.File("run");
        // The trailing slash matters: UnitPath() appends the unit's file name directly.
        m_layout.UnitFolder = m_root.Folder() + "units/";
        m_layout.Systemctl = m_root.File("systemctl");
        // Must follow the Systemctl assignment, since the script is written to that path. The
        // empty name equals no real first argument, so every call succeeds.
        SetSystemctlFailingOn("");
    }

    // A systemctl that records its arguments, one call per line, and fails
    // (exit code 1) when its first argument is `failingCommand`.
    void SetSystemctlFailingOn(const std::string& failingCommand)
    {
        // The echo runs before the check, so a call that is made to fail is recorded too.
        WriteFileBytes(m_layout.Systemctl, "#!/bin/sh\necho \"$@\" >> '" + m_root.File("calls") + "'\n"
            "[ \"$1\" = '" + failingCommand + "' ] && exit 1\nexit 0\n");
        ::chmod(m_layout.Systemctl.c_str(), 0755);
    }

    std::string Calls() const
    {
        // The record exists only after the first call, so an empty result means systemctl was
        // never run.
        return std::filesystem::exists(m_root.File("calls")) ? ReadFileBytes(m_root.File("calls")) : "";
    }
    std::string UnitPath() const { return m_layout.UnitFolder + "ZSRService.service"; }

    static ServiceRegistration Registration(const std::string& path) { return {"ZSRService", "ZSRService", path}; }

    TempDir m_root;
    SystemdLayout m_layout;
};

TEST_F(SystemdServiceManagerTest, InstallWritesAndEnablesANotifyUnitOfRootWithoutStartingIt)
{
    OpenSystemdServiceManager(m_layout)->InstallService(Registration("/opt/zsr/ZOFASentrelService"));

    const std::string unit = ReadFileBytes(UnitPath());
    // The line breaks inside the patterns pin whole lines: a longer ExecStart value or a prefixed
    // key would not match.
    for (const char* line : {"[Service]\n", "\nType=notify\n", "\nExecStart=\"/opt/zsr/ZOFASentrelService\"\n",
             "\nUser=root\n", "[Install]\nWantedBy=multi-user.target\n", "\nDescription=ZSRService\n"}) {
        EXPECT_NE(unit.find(line), std::string::npos) << line << " missing in\n" << unit;
    }
    // Comparing the whole record also proves the order and that no "start" was issued.
    EXPECT_EQ(Calls(), "daemon-reload\nenable ZSRService.service\n");
}

// systemd expands "%" specifiers and "$" variables and takes "\" and "\""
// as escapes inside a quoted word; the program path must come through as it is.
TEST_F(SystemdServiceManagerTest, TheProgramPathIsQuotedSoSystemdTakesItLiterally)
{
    OpenSystemdServiceManager(m_layout)->InstallService(Registration("/opt/a b/100%/$HOME/q\"\\/ZOFASentrelService"));

    EXPECT_NE(ReadFileBytes(UnitPath()).find("\nExecStart=\"/opt/a b/100%%/$$HOME/q\\\"\\\\/ZOFASentrelService\"\n"),
        std::string::npos)
        << ReadFileBytes(UnitPath());
}

TEST_F(SystemdServiceManagerTest, APathWithALineBreakIsRefusedAndNothingIsWritten)
{
    try {
        // Written raw, the line break would end ExecStart and turn the rest into a setting of its
        // own.
        OpenSystemdServiceManager(m_layout)->InstallService(Registration("/opt/zsr\nExecStartPre=/bin/evil"));
        // FAIL returns from the test body, so the checks below the try block run only after the
        // expected exception.
        FAIL() << "no error";
    } catch (const ServiceManagerError& error) {
        EXPECT_EQ(error.Code(), 123u);
    }
    EXPECT_FALSE(std::filesystem::exists(UnitPath()));
    EXPECT_EQ(Calls(), "");
}

TEST_F(SystemdServiceManagerTest, InstallingAnExistingServiceFailsWith1073AndLeavesItAlone)
{
    // A file under the unit's name is enough to count as installed; its odd text would reveal any
    // rewrite.
    WriteFileBytes(UnitPath(), "the existing unit");
    try {
        OpenSystemdServiceManager(m_layout)->InstallService(Registration("/opt/zsr/ZOFASentrelService"));
        FAIL() << "no error";
    } catch (const ServiceManagerError& error) {
        EXPECT_EQ(error.Code(), 1073u);
        EXPECT_STREQ(error.what(), "The specified service already exists.");
    }
    EXPECT_EQ(ReadFileBytes(UnitPath()), "the existing unit");
    EXPECT_EQ(Calls(), "");
}

TEST_F(SystemdServiceManagerTest, AFailedEnableLeavesNoUnitBehind)
{
    SetSystemctlFailingOn("enable");
    EXPECT_THROW(OpenSystemdServiceManager(m_layout)->InstallService(Registration("/opt/zsr/ZOFASentrelService")),
        ServiceManagerError);
    EXPECT_FALSE(std::filesystem::exists(UnitPath()));
    // The second daemon-reload follows the rollback, so that systemd also forgets the unit it had
    // loaded before enable failed.
    EXPECT_EQ(Calls(), "daemon-reload\nenable ZSRService.service\ndaemon-reload\n");
}

TEST_F(SystemdServiceManagerTest, UninstallDisablesAndRemovesTheUnit)
{
    WriteFileBytes(UnitPath(), "[Service]\n");
    OpenSystemdServiceManager(m_layout)->RemoveService("ZSRService");

    EXPECT_FALSE(std::filesystem::exists(UnitPath()));
    // No "stop": a running service keeps running until it stops.
    EXPECT_EQ(Calls(), "disable ZSRService.service\ndaemon-reload\n");
}

TEST_F(SystemdServiceManagerTest, UninstallingAMissingServiceFailsWith1060)
{
    try {
        OpenSystemdServiceManager(m_layout)->RemoveService("ZSRService");
        FAIL() << "no error";
    } catch (const ServiceManagerError& error) {
        EXPECT_EQ(error.Code(), 1060u);
        EXPECT_STREQ(error.what(), "The specified service does not exist as an installed service.");
    }
    // The missing unit is noticed before any systemctl call.
    EXPECT_EQ(Calls(), "");
}

TEST_F(SystemdServiceManagerTest, WithoutSystemdRunningThereIsNoManagerToOpen)
{
    // The marker is an empty directory, which remove() can delete; the unit folder and systemctl
    // stay in place, so the marker alone decides.
    std::filesystem::remove(m_layout.RuntimeMarker);
    try {
        // Opening alone must throw, before any service is named.
        OpenSystemdServiceManager(m_layout);
        FAIL() << "no error";
    } catch (const ServiceManagerError&) {
        FAIL() << "a plain explanation was expected, not a system error number";
    } catch (const std::runtime_error& error) {
        // rfind with position 0 can match only at the start, so this checks a prefix and leaves
        // the rest of the message free.
        EXPECT_EQ(std::string(error.what()).rfind("systemd is not running on this machine", 0), 0u) << error.what();
    }
}

}  // namespace
}  // namespace zsr::platform
