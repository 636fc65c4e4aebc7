// The configuration window's status poll and service commands on Linux:
// systemd's D-Bus interface played by a stand-in on a private bus (not
// installed, stopped, pending, running, not-found but active), no bus at all,
// a bus without systemd, Start and Stop sent with interactive authorisation,
// and Install and Uninstall running the service program with its switch as
// one argument, through a recording pkexec or directly as root.
#include <gtest/gtest.h>

#include <filesystem>

#include <QAction>
#include <QLabel>

#include "config/linux/ElevatedServiceProgram.h"
#include "config/linux/SystemdServiceControl.h"
#include "config/qt/MainWindow.h"
#include "tests/qt/ConfigWindowDriver.h"
#include "tests/qt/QtTestSupport.h"
#include "tests/qt/SystemdStandIn.h"

namespace zsr::config::linux_desktop {
namespace {

using qt::test::MenuItem;
using qt::test::TickServicePoll;
using zsr::test::ProcessUntil;
using zsr::test::ReadFileBytes;
using zsr::test::TempDir;
using zsr::test::WriteFileBytes;

// A script that writes its arguments, one per line, to `record`, and then
// runs `then`.
void WriteRecordingScript(const std::string& path, const std::string& record, const std::string& then = "")
{
    // The arguments go to a ".part" file that is then renamed, so the record appears under its
    // final name only when it is complete. The tests wait for that name and read it at once. One
    // line per argument makes a stray blank or a split switch visible in the comparison.
    WriteFileBytes(path, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record + ".part'\nmv '" + record + ".part' '" +
            record + "'\n" + then + "\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// A configuration window with its own folder, bus address and service program runner. The order of
// the members matters: the window is given `services` and `runner`, so it is declared last and
// destroyed first, and `told` stands before the runner whose callback fills it. That callback
// holds `this`, so the object must stay where it was built.
struct PollWindow {
    TempDir folder;
    SystemdServiceControl services;
    std::vector<std::string> told;
    ElevatedServiceProgram runner;
    std::unique_ptr<qt::MainWindow> window;

    PollWindow(const QString& busAddress, Elevation elevation = {})
        : services(busAddress), runner(std::move(elevation), [this](const std::string& text) { told.push_back(text); })
    {
        // Qt needs the application object before the first widget, so the window is made here in
        // the body and not in the initialiser list.
        zsr::test::TestApplication();
        window = qt::MainWindow::Create({folder.Folder(), "1.2.1", services, runner});
    }
    std::string Status() const { return qt::test::LabelOf(*window, Label::lblInfo)->text().toStdString(); }
    // Gives one digit per menu item in the order Start, Stop, Install, Uninstall; "1001" means
    // that Start and Uninstall are enabled and the other two are not.
    std::string Actions() const
    {
        std::string on;
        for (Action action : {Action::acStart, Action::acStop, Action::acInstall, Action::acUninstall})
            on += MenuItem(*window, action)->isEnabled() ? "1" : "0";
        return on;
    }
};

struct Step {
    const char* loadState;
    const char* activeState;
    const char* status;
    const char* actions;  // Start, Stop, Install, Uninstall
};

// All rows run on one window, so each also checks the change from the row before it. The text and
// the menu are checked apart because they can differ: "inactive" and "activating" both show the
// stopped text, but the first gives "1001" and the second "1100".
TEST(SystemdPoll, FollowsTheUnitThroughItsStates)
{
    zsr::test::PrivateBus bus;
    zsr::test::SystemdStandIn systemd(bus.Address());
    PollWindow poll(bus.Address());
    const Step steps[] = {
        {"not-found", "inactive", "The service is not installed", "0010"},
        {"loaded", "inactive", "The service is stoped [STOP]", "1001"},
        {"loaded", "activating", "The service is stoped [STOP]", "1100"},
        {"loaded", "active", "The service is running [RUNNING]", "0100"},
        {"loaded", "deactivating", "The service is running [RUNNING]", "1100"},
        {"loaded", "failed", "The service is stoped [STOP]", "1001"},
        {"loaded", "active", "The service is running [RUNNING]", "0100"},
        // /uninstall while the service runs: the unit file is gone, the process is not.
        {"not-found", "active", "The service is running [RUNNING]", "0100"},
        {"not-found", "inactive", "The service is not installed", "0010"},
    };
    for (const Step& step : steps) {
        systemd.SetUnit(step.loadState, step.activeState);
        TickServicePoll(*poll.window);
        EXPECT_EQ(poll.Status(), step.status) << step.loadState << " " << step.activeState;
        EXPECT_EQ(poll.Actions(), step.actions) << step.loadState << " " << step.activeState;
    }
    const std::vector<zsr::test::UnitCall> calls = systemd.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].method, "LoadUnit");
    EXPECT_EQ(calls[0].unit, "ZSRService.service");
}

TEST(SystemdPoll, StartAndStopGoToSystemdWithInteractiveAuthorisation)
{
    zsr::test::PrivateBus bus;
    zsr::test::SystemdStandIn systemd(bus.Address());
    PollWindow poll(bus.Address());
    systemd.SetUnit("loaded", "inactive");
    TickServicePoll(*poll.window);
    ASSERT_EQ(poll.Actions(), "1001");
    MenuItem(*poll.window, Action::acStart)->trigger();
    // The item is expected to be disabled as soon as it is triggered, before another poll, so a
    // second click cannot send the same job again.
    EXPECT_FALSE(MenuItem(*poll.window, Action::acStart)->isEnabled());
    // The test itself moves the unit to running, so that the next poll enables Stop.
    systemd.SetUnit("loaded", "active");
    TickServicePoll(*poll.window);
    ASSERT_EQ(poll.Actions(), "0100");
    MenuItem(*poll.window, Action::acStop)->trigger();
    EXPECT_FALSE(MenuItem(*poll.window, Action::acStop)->isEnabled());

    std::vector<zsr::test::UnitCall> jobs;
    ASSERT_TRUE(ProcessUntil(
        [&] {
            // The list is rebuilt in every round, since Calls() is read from the start each time;
            // without the clear, a Start seen in two rounds would count as two jobs and end the
            // wait before Stop had arrived. The LoadUnit calls are left out because they come from
            // looking up the unit, not from the menu.
            jobs.clear();
            for (const auto& call : systemd.Calls())
                if (call.method != "LoadUnit")
                    jobs.push_back(call);
            return jobs.size() == 2;
        },
        5000));
    EXPECT_EQ(jobs[0].method, "StartUnit");
    EXPECT_EQ(jobs[1].method, "StopUnit");
    for (const auto& job : jobs) {
        EXPECT_EQ(job.unit, "ZSRService.service");
        EXPECT_EQ(job.mode, "replace");
        EXPECT_TRUE(job.interactiveAuthorisation);
    }
}

TEST(SystemdPoll, NoBusAndABusWithoutSystemdShowNotInstalled)
{
    zsr::test::PrivateBus bus;  // nothing on it answers for systemd
    // The first address names a socket that does not exist, so there is no connection at all; the
    // second connects, but nobody there owns systemd's name. Both must look like the "not-found",
    // "inactive" unit, with only Install enabled.
    for (const QString& address : {QStringLiteral("unix:path=/nonexistent/zsr/bus"), bus.Address()}) {
        PollWindow poll(address);
        TickServicePoll(*poll.window);
        EXPECT_EQ(poll.Status(), "The service is not installed") << address.toStdString();
        EXPECT_EQ(poll.Actions(), "0010") << address.toStdString();
    }
}

struct InstallRow {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    bool asRoot;
    bool install;
};

class ServiceProgramSwitch : public ::testing::TestWithParam<InstallRow> {};

TEST_P(ServiceProgramSwitch, PassesTheSwitchAsOneArgumentWithoutABlank)
{
    const InstallRow& row = GetParam();
    TempDir tools;
    PollWindow poll(QStringLiteral("unix:path=/nonexistent/zsr/bus"),
        Elevation {row.asRoot, tools.File("pkexec")});
    const std::string program = poll.folder.File("ZOFASentrelService");
    WriteRecordingScript(program, tools.File("service-arguments"));
    WriteRecordingScript(tools.File("pkexec"), tools.File("pkexec-arguments"), "exec \"$@\"");

    // Chosen from the menu, as the poll would offer it with a service manager.
    QAction* item = MenuItem(*poll.window, row.install ? Action::acInstall : Action::acUninstall);
    // Without a bus only Install is enabled, and triggering a disabled action does nothing, so
    // Uninstall would never run.
    item->setEnabled(true);
    item->trigger();
    const std::string expected = row.install ? "/install\n" : "/uninstall\n";
    ASSERT_TRUE(ProcessUntil([&] { return std::filesystem::exists(tools.File("service-arguments")); }, 10000));
    EXPECT_EQ(ReadFileBytes(tools.File("service-arguments")), expected);
    // As root the program is started directly and pkexec leaves no record. Otherwise pkexec gets
    // two arguments, the program's path and the switch, as in the path on one line and "/install"
    // on the next.
    if (row.asRoot)
        EXPECT_FALSE(std::filesystem::exists(tools.File("pkexec-arguments")));
    else
        EXPECT_EQ(ReadFileBytes(tools.File("pkexec-arguments")), program + "\n" + expected);
    EXPECT_TRUE(poll.told.empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, ServiceProgramSwitch,
    ::testing::Values(InstallRow {"InstallThroughPkexec", false, true},
        InstallRow {"UninstallThroughPkexec", false, false}, InstallRow {"InstallAsRoot", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServiceProgramSwitch, APkexecThatCannotRunOrIsRefusedIsToldToTheUser)
{
    TempDir tools;
    std::vector<std::string> told;
    ElevatedServiceProgram missing({false, tools.File("no-pkexec")}, [&](const std::string& text) { told.push_back(text); });
    zsr::test::TestApplication();
    missing.Run("/opt/zsr/ZOFASentrelService", "/install ");
    ASSERT_TRUE(ProcessUntil([&] { return !told.empty(); }, 5000));
    // Only the start of the message is compared, as the reason after the colon comes from the
    // system.
    EXPECT_EQ(told[0].rfind("Unable to run " + tools.File("no-pkexec") + ": ", 0), 0u) << told[0];

    // Emptied so that the next wait does not end on the first message.
    told.clear();
    // pkexec exits with 126 when the user dismisses the authentication dialog.
    WriteRecordingScript(tools.File("pkexec"), tools.File("pkexec-arguments"), "exit 126");
    ElevatedServiceProgram refused({false, tools.File("pkexec")}, [&](const std::string& text) { told.push_back(text); });
    refused.Run("/opt/zsr/ZOFASentrelService", "/uninstall ");
    ASSERT_TRUE(ProcessUntil([&] { return !told.empty(); }, 5000));
    // The switch was passed as "/uninstall " with a blank at its end, yet the message has a single
    // blank before "to", so the switch is trimmed before it is shown.
    EXPECT_EQ(told[0], "The system did not allow /opt/zsr/ZOFASentrelService /uninstall to run as administrator.");
}

}  // namespace
}  // namespace zsr::config::linux_desktop
