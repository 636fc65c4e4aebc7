// The status poll's outcome table and the four service commands against a
// scripted service manager: the status text, the actions, the calls made and
// every handle closed again, also after a failed step.
#include <gtest/gtest.h>

#include "common/ProgramFolder.h"
#include "tests/unit/config/RecordingView.h"

namespace zsr::config::test {
namespace {

using zsr::test::WriteFileBytes;

// Runs the status poll and the service commands by calling the form's handlers directly, with
// ScriptedServices in place of the service manager. A test creates the window, sets the situation,
// calls a handler and then compares the label, the enabled actions and the log of calls. Start and
// Stop go through the service manager, while Install and Uninstall run the service program through
// the runner and switch the polling timer. What the poll reports depends only on the situation at
// that tick, so tests set it before calling TimerServiceTimer.
constexpr char kPrevious[] = "previous text";

// The first four values set up the service manager, the others are what one tick must leave
// behind: the status text and the four actions.
struct PollCase {
    const char* name;
    bool managerOpens;
    bool serviceExists;
    bool queryWorks;
    uint32_t state;
    const char* text;
    bool start, stop, install, uninstall;
};

class StatusPoll : public ::testing::TestWithParam<PollCase> {};

TEST_P(StatusPoll, TextAndActions)
{
    const PollCase& row = GetParam();
    FormFixture window;
    ASSERT_TRUE(window.form->FormCreate());
    // A marker that no outcome produces: if it is still there after the tick, the poll left the
    // text alone.
    window.view.labels[Label::lblInfo] = kPrevious;
    // Both are enabled beforehand because an action that was never set reads as disabled too; the
    // rows expecting false thus show that the tick really switched them off.
    window.view.enabled[Action::acInstall] = true;
    window.view.enabled[Action::acUninstall] = true;
    // Set after creation, which makes no service calls, so the tick below is the first to see
    // them.
    window.services.managerOpens = row.managerOpens;
    window.services.serviceExists = row.serviceExists;
    window.services.queryWorks = row.queryWorks;
    window.services.state = row.state;

    window.form->TimerServiceTimer();

    EXPECT_EQ(window.view.labels[Label::lblInfo], row.text);
    EXPECT_EQ(window.view.IsEnabled(Action::acStart), row.start);
    EXPECT_EQ(window.view.IsEnabled(Action::acStop), row.stop);
    EXPECT_EQ(window.view.IsEnabled(Action::acInstall), row.install);
    EXPECT_EQ(window.view.IsEnabled(Action::acUninstall), row.uninstall);
    EXPECT_TRUE(window.services.open.empty()) << "the tick's wrapper closes what it opened";
    ASSERT_FALSE(window.services.calls.empty());
    EXPECT_EQ(window.services.calls[0], "OpenManager <local> <active> 983103");
}

// A refused manager is reported like a service that is not installed. Uninstall is offered only
// when the service is stopped, and Install only when it is not found. The four pending states
// change no text and offer both Start and Stop, and a failed query does the same even though the
// scripted state says 4, which would otherwise read as running.
INSTANTIATE_TEST_SUITE_P(Rows, StatusPoll,
    ::testing::Values(
        PollCase {"ManagerRefused", false, true, true, 1, "The service is not installed", false, false, true, false},
        PollCase {"NotInstalled", true, false, true, 1, "The service is not installed", false, false, true, false},
        PollCase {"Stopped", true, true, true, 1, "The service is stoped [STOP]", true, false, false, true},
        PollCase {"Running", true, true, true, 4, "The service is running [RUNNING]", false, true, false, false},
        PollCase {"Paused", true, true, true, 7, "The service is paused [PAUSE]", true, true, false, false},
        PollCase {"StartPending", true, true, true, 2, kPrevious, true, true, false, false},
        PollCase {"StopPending", true, true, true, 3, kPrevious, true, true, false, false},
        PollCase {"ContinuePending", true, true, true, 5, kPrevious, true, true, false, false},
        PollCase {"PausePending", true, true, true, 6, kPrevious, true, true, false, false},
        PollCase {"QueryFails", true, true, false, 4, kPrevious, true, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServiceCommands, StartAndStopCallTheServiceAndGreyTheirOwnAction)
{
    FormFixture window;
    ASSERT_TRUE(window.form->FormCreate());
    // A paused service offers both Start and Stop, which lets the test see that each command
    // disables its own action and leaves the other alone.
    window.services.state = platform::kServicePaused;
    window.form->TimerServiceTimer();
    // Empties the log but not the handle counter, so the numbers go on from the first tick.
    window.services.calls.clear();

    window.form->btnStartClick();
    // The first tick used handles 1 and 2, so here the manager is 3 and the service 4, closed in
    // reverse order. The tick further down takes 5 and 6, which leaves 7 and 8 for Stop.
    EXPECT_EQ(window.services.calls,
        (std::vector<std::string> {"OpenManager <local> <active> 983103", "OpenService ZSRService", "StartService 0",
            "Close 4", "Close 3"}));
    EXPECT_FALSE(window.view.IsEnabled(Action::acStart));
    EXPECT_TRUE(window.view.IsEnabled(Action::acStop));

    window.form->TimerServiceTimer();
    EXPECT_TRUE(window.view.IsEnabled(Action::acStart)) << "the next tick offers Start again on a paused service";

    window.services.calls.clear();
    window.form->btnStopClick();
    EXPECT_EQ(window.services.calls,
        (std::vector<std::string> {"OpenManager <local> <active> 983103", "OpenService ZSRService", "StopService",
            "Close 8", "Close 7"}));
    EXPECT_FALSE(window.view.IsEnabled(Action::acStop));
    EXPECT_TRUE(window.services.open.empty());
}

TEST(ServiceCommands, AStartThatCannotOpenTheServiceChangesNothing)
{
    FormFixture window;
    ASSERT_TRUE(window.form->FormCreate());
    window.services.state = platform::kServiceStopped;
    window.form->TimerServiceTimer();
    // Changed only after the tick has enabled Start, so the service disappears between the poll
    // and the click. The command then gives up quietly: no box, and Start stays enabled until a
    // later tick looks again.
    window.services.serviceExists = false;
    window.form->btnStartClick();
    EXPECT_TRUE(window.view.IsEnabled(Action::acStart));
    EXPECT_TRUE(window.view.boxes.empty());
    EXPECT_TRUE(window.services.open.empty()) << "the manager handle is closed after the failed open";
}

TEST(ServiceCommands, InstallRunsTheProgramAndSwitchesThePollOn)
{
    FormFixture window;
    // Only the file's presence matters, since the recording runner starts nothing.
    WriteFileBytes(window.File(ProgramFileName(kServiceProgram)), "program");
    ASSERT_TRUE(window.form->FormCreate());
    // Creation had already switched the poll on; turning it off here shows that Install itself
    // switches it on.
    window.timer.enabled = false;
    window.form->acInstallExecute();
    // The blank after the switch is part of what is handed over.
    EXPECT_EQ(window.runner.runs, std::vector<std::string> {window.File(ProgramFileName(kServiceProgram)) + "|/install "});
    EXPECT_TRUE(window.timer.enabled);
    EXPECT_TRUE(window.view.boxes.empty());
}

TEST(ServiceCommands, UninstallSwitchesThePollOffUntilTheNextInstall)
{
    FormFixture window;
    WriteFileBytes(window.File(ProgramFileName(kServiceProgram)), "program");
    ASSERT_TRUE(window.form->FormCreate());
    window.services.state = platform::kServiceRunning;
    window.form->TimerServiceTimer();
    ASSERT_EQ(window.view.labels[Label::lblInfo], "The service is running [RUNNING]");

    // The poll leaves Uninstall disabled for a running service, so this calls the handler directly
    // and not through an enabled action.
    window.form->acUninstallExecute();
    EXPECT_EQ(window.runner.runs, std::vector<std::string> {window.File(ProgramFileName(kServiceProgram)) + "|/uninstall "});
    EXPECT_FALSE(window.timer.enabled);
    // The scripted manager would still answer "running". The text and the actions below are
    // therefore set by the command itself, and with the timer off no tick comes to overwrite them.
    EXPECT_EQ(window.view.labels[Label::lblInfo], "The service is not installed");
    EXPECT_FALSE(window.view.IsEnabled(Action::acStart));
    EXPECT_FALSE(window.view.IsEnabled(Action::acStop));
    EXPECT_FALSE(window.view.IsEnabled(Action::acUninstall));
    EXPECT_TRUE(window.view.IsEnabled(Action::acInstall));
}

TEST(ServiceCommands, WithoutTheServiceProgramInstallAndUninstallOnlyShowTheBox)
{
    FormFixture window;
    // No service program was written into the folder, which is what both commands check for before
    // they do anything else.
    ASSERT_TRUE(window.form->FormCreate());
    window.form->acInstallExecute();
    window.form->acUninstallExecute();
    EXPECT_TRUE(window.runner.runs.empty());
    // Uninstall switches the poll off only when it really runs the program; here it stays on.
    EXPECT_TRUE(window.timer.enabled);
    // One box for each command; ASSERT stops here on another count, as the loop would check
    // nothing if there were none.
    ASSERT_EQ(window.view.boxes.size(), 2u);
    for (const MessageBoxRequest& box : window.view.boxes) {
        EXPECT_EQ(box.caption, "ZOFASentrelConfig");
        EXPECT_EQ(box.text, "The service is not available !");
        EXPECT_EQ(box.icon, BoxIcon::None);
        EXPECT_TRUE(box.screenCentred);
    }
    // The text is still the empty one from creation, so the refused Uninstall did not claim that
    // the service is gone.
    EXPECT_EQ(window.view.labels[Label::lblInfo], "");
}

}  // namespace
}  // namespace zsr::config::test
