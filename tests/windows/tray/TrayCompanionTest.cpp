// The companion in this process, on a thread of its own, driven by the
// messages the shell would send: the icons follow the published state, the
// menu opened through the callback message has the items of PopupMenu1, a
// double click starts the configuration program.
#include "tray/win32/TrayCompanion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <thread>

#include "platform/paths.h"
#include "service/state/ServiceStateChannel.h"
#include "tests/support/TempDir.h"
#include "tests/windows/service/ServiceProgramFixture.h"

namespace zsr::tray {
namespace {

using namespace std::chrono_literals;

// Waits up to five seconds for `condition`.
template <typename Condition>
bool Eventually(Condition condition)
{
    for (int i = 0; i < 100; ++i) {
        if (condition())
            return true;
        Sleep(50);
    }
    return condition();
}

// "ZSRService" running in Wine's manager, which the companion asks whether
// the service runs: a stand-in program that runs until it is stopped.
class StandInService {
public:
    StandInService()
    {
        EXPECT_EQ(test::RunProgram(Program(), "/install"), 0u);
        EXPECT_TRUE(test::StartTheService());
        EXPECT_TRUE(Eventually([] { return test::StateInManager() == SERVICE_RUNNING; }));
    }
    // Wine's manager goes on reporting a killed service as running and starts
    // it again, so it can be stopped and removed.
    ~StandInService()
    {
        if (m_killed && test::StartTheService())
            Eventually([] { return test::StateInManager() == SERVICE_RUNNING; });
        test::SendControl(SERVICE_CONTROL_STOP);
        Eventually([] { return test::StateInManager() == SERVICE_STOPPED; });
        test::RunProgram(Program(), "/uninstall");
    }

    // Ends its process the hard way.
    void Kill()
    {
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, test::ProcessInManager());
        ASSERT_NE(process, nullptr);
        TerminateProcess(process, 1);
        WaitForSingleObject(process, 10000);
        CloseHandle(process);
        m_killed = true;
    }

private:
    static std::string Program() { return platform::RunningProgramFolder() + "zsr_tray_standin_service.exe"; }

    bool m_killed = false;
};

// The companion's thread: its windows, its poll timer and its message loop.
class CompanionThread {
public:
    explicit CompanionThread(const std::string& folder)
    {
        std::promise<void> ready;
        m_thread = std::thread([&] {
            TrayCompanion companion(GetModuleHandleA(nullptr), folder);
            companion.Poll();
            m_threadId = GetCurrentThreadId();
            const UINT_PTR timer = SetTimer(nullptr, 0, kStatePollMs, nullptr);
            ready.set_value();
            MSG message;
            while (GetMessageA(&message, nullptr, 0, 0) > 0) {
                if (message.message == WM_TIMER && message.hwnd == nullptr)
                    companion.Poll();
                DispatchMessageA(&message);
            }
            KillTimer(nullptr, timer);
        });
        ready.get_future().wait();
    }
    ~CompanionThread()
    {
        PostThreadMessageA(m_threadId, WM_QUIT, 0, 0);
        m_thread.join();
    }

    // The hidden window of one icon, found by its tooltip text.
    static HWND IconWindow(TrayDirection direction)
    {
        return FindWindowA(kTrayIconWindowClass, TrayTooltip(direction).c_str());
    }

private:
    std::thread m_thread;
    DWORD m_threadId = 0;
};

// The icons of this process in Wine's notification area: with no system tray
// on the X display, Wine shows them as child windows of its own tray window.
int ShellIconCount()
{
    int count = 0;
    EnumWindows(
        [](HWND top, LPARAM counter) -> BOOL {
            EnumChildWindows(
                top,
                [](HWND child, LPARAM counter) -> BOOL {
                    char name[64] {};
                    GetClassNameA(child, name, sizeof name);
                    if (std::string(name) == "__winex11_tray_icon" && IsWindowVisible(child))
                        ++*reinterpret_cast<int*>(counter);
                    return TRUE;
                },
                counter);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

class TrayCompanionTest : public ::testing::Test {
protected:
    void Publish(const ServiceState& state) { m_publisher.Publish(state); }

    test::TempDir m_folder;
    ServiceStatePublisher m_publisher {m_folder.Folder()};
};

TEST_F(TrayCompanionTest, IconsFollowTheServiceState)
{
    StandInService service;
    const int before = ShellIconCount();
    Publish({true, {true, 2}, {true, 2}});
    CompanionThread companion(m_folder.Folder());
    EXPECT_TRUE(Eventually([&] { return ShellIconCount() == before + 2; })) << "both icons for a running service";

    Publish({true, {false, 2}, {true, 1}});
    EXPECT_TRUE(Eventually([&] { return ShellIconCount() == before + 1; })) << "only the download icon";

    // A new shell: the icon comes back when the companion hears "TaskbarCreated".
    PostMessageA(CompanionThread::IconWindow(TrayDirection::Download), RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    EXPECT_TRUE(Eventually([&] { return ShellIconCount() == before + 1; }));

    Publish({false, {true, 0}, {true, 0}});
    EXPECT_TRUE(Eventually([&] { return ShellIconCount() == before; })) << "stopped";

    Publish({true, {true, 0}, {true, 0}});
    EXPECT_TRUE(Eventually([&] { return ShellIconCount() == before + 2; }));
    service.Kill();  // the process ends without saying so
    EXPECT_TRUE(Eventually([&] { return ShellIconCount() == before; })) << "killed";
}

// The popup menu's items as "caption" lines with "(off)" and "*" marks.
std::vector<std::string> MenuOutline(HMENU menu)
{
    std::vector<std::string> lines;
    const UINT defaultId = GetMenuDefaultItem(menu, FALSE, 0);
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        MENUITEMINFOA info {};
        char caption[128] {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
        info.dwTypeData = caption;
        info.cch = sizeof caption;
        GetMenuItemInfoA(menu, i, TRUE, &info);
        if (info.fType & MFT_SEPARATOR) {
            lines.push_back("-");
            continue;
        }
        lines.push_back(std::string("[") + caption + "]" + ((info.fState & MFS_DISABLED) ? "(off)" : "")
            + (info.wID == defaultId ? "*" : ""));
    }
    return lines;
}

std::vector<std::string> OpenMenuAndRead(HWND iconWindow)
{
    PostMessageA(iconWindow, kTrayCallbackMessage, kTrayIconId, WM_RBUTTONUP);
    HWND menuWindow = nullptr;
    Eventually([&] { return (menuWindow = FindWindowA("#32768", nullptr)) != nullptr && IsWindowVisible(menuWindow); });
    if (!menuWindow)
        return {};
    HMENU menu = reinterpret_cast<HMENU>(SendMessageA(menuWindow, MN_GETHMENU, 0, 0));
    std::vector<std::string> outline = MenuOutline(menu);
    PostMessageA(menuWindow, WM_KEYDOWN, VK_ESCAPE, 0);
    Eventually([&] { return !IsWindowVisible(menuWindow); });
    return outline;
}

TEST_F(TrayCompanionTest, TheMenuThroughTheCallbackMessage)
{
    StandInService service;
    Publish({true, {false, 2}, {true, 2}});
    CompanionThread companion(m_folder.Folder());
    HWND download = nullptr;
    ASSERT_TRUE(Eventually([&] { return (download = CompanionThread::IconWindow(TrayDirection::Download)) != nullptr; }));
    Sleep(2 * kStatePollMs);
    const std::vector<std::string> expected {"[ZOFA Sentrel](off)", "[by Kelbrook](off)", "[1.2.1](off)", "-",
        "[Download Log]", "-", "[Options]*"};
    EXPECT_EQ(OpenMenuAndRead(download), expected) << "upload switched off";

    Publish({true, {true, 2}, {true, 2}});
    Sleep(2 * kStatePollMs);
    const std::vector<std::string> both {"[ZOFA Sentrel](off)", "[by Kelbrook](off)", "[1.2.1](off)", "-",
        "[Upload Log ]", "[Download Log]", "-", "[Options]*"};
    EXPECT_EQ(OpenMenuAndRead(CompanionThread::IconWindow(TrayDirection::Upload)), both);
}

TEST_F(TrayCompanionTest, ADoubleClickStartsTheConfigurationProgramHidden)
{
    StandInService service;
    Publish({true, {true, 2}, {true, 2}});
    CompanionThread companion(m_folder.Folder());
    const std::string record = m_folder.File("started.txt");

    // No program there: nothing happens.
    PostMessageA(CompanionThread::IconWindow(TrayDirection::Upload), kTrayCallbackMessage, kTrayIconId, WM_LBUTTONDBLCLK);
    Sleep(500);
    EXPECT_FALSE(std::filesystem::exists(record));

    std::filesystem::copy_file(platform::RunningProgramFolder() + "zsr_config_standin.exe", m_folder.Path() / "ZOFASentrelConfig.exe");
    PostMessageA(CompanionThread::IconWindow(TrayDirection::Download), kTrayCallbackMessage, kTrayIconId, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(record) && !test::ReadFileBytes(record).empty(); }));
    EXPECT_EQ(test::ReadFileBytes(record), "show=" + std::to_string(SW_HIDE));
}

}  // namespace
}  // namespace zsr::tray
