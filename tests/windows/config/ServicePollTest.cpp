// The status poll and the four commands of the real window against Wine's
// Service Control Manager, with a stand-in service program in the window's
// folder: not installed, then stopped, running, stopped and not installed
// again, with the "&Service" menu as the outcome table has it. Ticks are sent
// to the window rather than waited for.
#include <windows.h>

#include <gtest/gtest.h>

#include "config/win32/ControlIds.h"
#include "config/win32/MainWindow.h"
#include "platform/shell_open.h"
#include "tests/support/TempDir.h"
#include "tests/windows/config/WindowDriver.h"

namespace zsr::config::win32::test {
namespace {

class ShellRuns final : public ServiceProgramRunner {
public:
    void Run(const std::string& program, const std::string& switchText) override
    {
        platform::ShellOpenHidden(program, switchText);
    }
};

struct Menu {
    bool start, stop, install, uninstall;
    bool operator==(const Menu&) const = default;
};

// Bools print as 1 and 0, so a failed comparison for a stopped service shows "start 1 stop 0
// install 0 uninstall 1".
std::ostream& operator<<(std::ostream& out, const Menu& menu)
{
    return out << "start " << menu.start << " stop " << menu.stop << " install " << menu.install << " uninstall "
               << menu.uninstall;
}

class ServicePoll : public ::testing::Test {
protected:
    void SetUp() override
    {
        RemoveLeftover();
        const std::string standIn = WindowsPath(ZSR_STANDIN_SERVICE_EXE);
        ASSERT_TRUE(CopyFileA(standIn.c_str(), folder.File("ZOFASentrelService.exe").c_str(), FALSE)) << standIn;
        window = MainWindow::Create(GetModuleHandleA(nullptr),
            {folder.Folder(), "1.2.1", platform::SystemServiceControl(), runs});
        ASSERT_TRUE(window);
        root = window->Handle();
    }

    void TearDown() override
    {
        RemoveLeftover();
        window.reset();
        // Takes any WM_QUIT off this thread's queue, as the next test runs on the same thread and
        // would otherwise inherit it.
        MSG message {};
        while (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }

    // A "ZSRService" left by a failed run is stopped and removed.
    static void RemoveLeftover()
    {
        SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        SC_HANDLE service = OpenServiceA(manager, "ZSRService", SERVICE_ALL_ACCESS);
        if (service) {
            SERVICE_STATUS status {};
            // The stop comes first, because a service deleted while running keeps its entry until
            // it ends. The call fails on a service already stopped, and the deletion follows
            // either way.
            ControlService(service, SERVICE_CONTROL_STOP, &status);
            DeleteService(service);
            CloseServiceHandle(service);
        }
        CloseServiceHandle(manager);
    }

    std::string Info() const { return WindowText(FindControl(root, kIdInfoLabel)); }
    Menu Actions() const
    {
        return {MenuItemEnabled(root, kIdMenuStart), MenuItemEnabled(root, kIdMenuStop),
            MenuItemEnabled(root, kIdMenuInstall), MenuItemEnabled(root, kIdMenuUninstall)};
    }
    // SendMessageA returns only after the window has handled the tick, so the label and the menu
    // can be read straight afterwards.
    void Tick() { SendMessageA(root, WM_TIMER, kServiceTimerId, 0); }
    // Ticks until the status text reads `text`.
    bool TickUntil(const std::string& text)
    {
        // Each round ticks before it compares, and PumpUntil handles waiting messages between
        // rounds; after 30 seconds the result is false.
        return PumpUntil(
            [&] {
                Tick();
                return Info() == text;
            },
            30000);
    }
    // A zero high word and a zero lParam mark the command as coming from a menu, not from a
    // control.
    void Choose(int menuId) { SendMessageA(root, WM_COMMAND, static_cast<WPARAM>(menuId), 0); }

    zsr::test::TempDir folder;
    ShellRuns runs;
    std::unique_ptr<MainWindow> window;
    HWND root = nullptr;
};

TEST_F(ServicePoll, NotInstalledStoppedRunningStoppedNotInstalled)
{
    Tick();
    EXPECT_EQ(Info(), "The service is not installed");
    EXPECT_EQ(Actions(), (Menu {false, false, true, false}));

    Choose(kIdMenuInstall);
    // The program enters the service from its own process, so the new state has to be polled for.
    ASSERT_TRUE(TickUntil("The service is stoped [STOP]"));
    EXPECT_EQ(Actions(), (Menu {true, false, false, true}));

    Choose(kIdMenuStart);
    // Read without a tick: the command itself must grey the item, before a poll sees a new state.
    EXPECT_FALSE(MenuItemEnabled(root, kIdMenuStart)) << "Start greys itself at once";
    ASSERT_TRUE(TickUntil("The service is running [RUNNING]"));
    EXPECT_EQ(Actions(), (Menu {false, true, false, false}));

    Choose(kIdMenuStop);
    EXPECT_FALSE(MenuItemEnabled(root, kIdMenuStop)) << "Stop greys itself at once";
    ASSERT_TRUE(TickUntil("The service is stoped [STOP]"));
    EXPECT_EQ(Actions(), (Menu {true, false, false, true}));

    Choose(kIdMenuUninstall);
    // Again without a tick, so the window must show this before the entry is known to be gone.
    EXPECT_EQ(Info(), "The service is not installed");
    EXPECT_EQ(Actions(), (Menu {false, false, true, false}));
    // The stand-in removes the entry on its own time.
    EXPECT_TRUE(PumpUntil(
        [] {
            SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
            SC_HANDLE service = OpenServiceA(manager, "ZSRService", SERVICE_QUERY_STATUS);
            // An open handle keeps a deleted service's entry alive, so each round closes its own.
            if (service)
                CloseServiceHandle(service);
            CloseServiceHandle(manager);
            return service == nullptr;
        },
        30000));
    Tick();
    EXPECT_EQ(Info(), "The service is not installed");
}

TEST_F(ServicePoll, WithoutTheServiceProgramInstallOnlyShowsTheBox)
{
    DeleteFileA(folder.File("ZOFASentrelService.exe").c_str());
    Tick();
    // The wait must begin before the command: a message box opened by it holds up SendMessageA
    // until the helper's thread presses OK.
    auto box = CloseNextMessageBox("ZOFASentrelConfig");
    Choose(kIdMenuInstall);
    EXPECT_EQ(box.get(), "The service is not available !");
    Tick();
    EXPECT_EQ(Info(), "The service is not installed");
}

}  // namespace
}  // namespace zsr::config::win32::test
