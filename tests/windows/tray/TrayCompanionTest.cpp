// The Win32 tray view and the companion built from it, on a thread of their
// own, driven by the messages the shell would send. The view: icons added,
// changed and removed in Wine's notification area, a second add refused and
// a change taken, the popup menu drawn and the item chosen with the keyboard
// returned, the clicks, the shell's start and the timer reported. The
// companion: the icons follow the published state, the menu has the items of
// the state, a double click starts the configuration program, and clicks are
// served while a log window is open.
#include "tray/win32/NotificationArea.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "platform/paths.h"
#include "common/state/ServiceStateChannel.h"
#include "tests/support/TempDir.h"
#include "tests/windows/service/ServiceProgramFixture.h"
#include "tray/TrayPresenter.h"
#include "tray/win32/LogWindow.h"

namespace zsr::tray::win32 {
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

constexpr char kTaskWindowClass[] = "ZSRTestTrayTasks";
constexpr UINT kRunTask = WM_APP + 1;

// The view (and what listens to it) on a thread of its own with its message
// loop. Tasks reach the thread through a window, so that they run inside the
// loops of an open menu or log window too.
class TrayThread {
public:
    using SetUp = std::function<std::unique_ptr<TrayViewListener>(NotificationArea& view)>;

    explicit TrayThread(SetUp setUp)
    {
        std::promise<void> ready;
        m_thread = std::thread([&] {
            NotificationArea view(GetModuleHandleA(nullptr));
            m_view = &view;
            const std::unique_ptr<TrayViewListener> listener = setUp(view);
            m_tasks = CreateTaskWindow();
            m_threadId = GetCurrentThreadId();
            ready.set_value();
            MSG message;
            while (GetMessageA(&message, nullptr, 0, 0) > 0)
                DispatchMessageA(&message);
            DestroyWindow(m_tasks);
        });
        ready.get_future().wait();
    }
    ~TrayThread()
    {
        PostThreadMessageA(m_threadId, WM_QUIT, 0, 0);
        m_thread.join();
    }

    // Runs `task` on the tray's thread; returns at once.
    void Post(std::function<void()> task)
    {
        PostMessageA(m_tasks, kRunTask, 0, reinterpret_cast<LPARAM>(new std::function<void()>(std::move(task))));
    }
    NotificationArea& View() { return *m_view; }
    HWND IconWindow(TrayDirection direction) const { return m_view->IconWindow(direction); }

private:
    static HWND CreateTaskWindow()
    {
        WNDCLASSA windowClass {};
        windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (message != kRunTask)
                return DefWindowProcA(window, message, wParam, lParam);
            const std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lParam));
            (*task)();
            return 0;
        };
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kTaskWindowClass;
        RegisterClassA(&windowClass);
        return CreateWindowExA(0, kTaskWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
    }

    std::thread m_thread;
    DWORD m_threadId = 0;
    NotificationArea* m_view = nullptr;
    HWND m_tasks = nullptr;
};

// The companion as the program entry wires it.
TrayThread::SetUp Companion(const std::string& folder)
{
    return [folder](NotificationArea& view) -> std::unique_ptr<TrayViewListener> {
        auto presenter = std::make_unique<TrayPresenter>(
            TrayPresenterParts {view, PublishedStateOf(folder), folder, "1.2.1", "ZOFASentrelConfig.exe"});
        view.ReportTo(*presenter);
        presenter->Start();
        return presenter;
    };
}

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

HWND OpenMenuWindow()
{
    HWND menuWindow = nullptr;
    Eventually([&] { return (menuWindow = FindWindowA("#32768", nullptr)) != nullptr && IsWindowVisible(menuWindow); });
    return menuWindow;
}

std::string HighlightedCaption(HMENU menu)
{
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char caption[128] {};
        MENUITEMINFOA info {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STATE | MIIM_STRING;
        info.dwTypeData = caption;
        info.cch = sizeof caption;
        GetMenuItemInfoA(menu, i, TRUE, &info);
        if (info.fState & MFS_HILITE)
            return caption;
    }
    return {};
}

// Reads the open popup menu and closes it as the user would with the
// keyboard: Down until `caption` is highlighted, then Return; Escape for none.
std::vector<std::string> ReadMenuAndChoose(const std::string& caption)
{
    HWND menuWindow = OpenMenuWindow();
    if (!menuWindow)
        return {};
    HMENU menu = reinterpret_cast<HMENU>(SendMessageA(menuWindow, MN_GETHMENU, 0, 0));
    const std::vector<std::string> outline = MenuOutline(menu);
    UINT key = VK_ESCAPE;
    for (int i = 0; !caption.empty() && i < GetMenuItemCount(menu); ++i) {
        const std::string before = HighlightedCaption(menu);
        PostMessageA(menuWindow, WM_KEYDOWN, VK_DOWN, 0);
        Eventually([&] { return HighlightedCaption(menu) != before; });
        if (HighlightedCaption(menu) == caption) {
            key = VK_RETURN;
            break;
        }
    }
    PostMessageA(menuWindow, WM_KEYDOWN, key, 0);
    Eventually([&] { return !IsWindowVisible(menuWindow); });
    return outline;
}

std::vector<std::string> OpenMenuAndRead(HWND iconWindow, const std::string& choice = "")
{
    PostMessageA(iconWindow, kTrayCallbackMessage, kTrayIconId, WM_RBUTTONUP);
    return ReadMenuAndChoose(choice);
}

// Records what the view reports, from the tray's thread.
class RecordingListener final : public TrayViewListener {
public:
    void Poll() override { ++polls; }
    void IconMenuRequested(TrayDirection clicked) override { Report(clicked == TrayDirection::Upload ? "menu upload" : "menu download"); }
    void IconDoubleClicked() override { Report("double click"); }
    void TrayHostCreated() override { Report("host created"); }

    std::vector<std::string> Reports()
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        return m_reports;
    }
    std::atomic<int> polls {0};

private:
    void Report(const std::string& line)
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_reports.push_back(line);
    }
    std::mutex m_lock;
    std::vector<std::string> m_reports;
};

TEST(NotificationArea, DrawsTheIconsItIsToldAndAShellRefusesASecondAdd)
{
    TrayThread tray([](NotificationArea&) { return nullptr; });
    const int before = ShellIconCount();
    std::promise<std::vector<bool>> answers;
    tray.Post([&] {
        NotificationArea& view = tray.View();
        answers.set_value({view.AddIcon(TrayDirection::Upload, {true, 2, "up"}),
            view.AddIcon(TrayDirection::Download, {true, 0, "down"}), view.AddIcon(TrayDirection::Upload, {true, 1, "up"}),
            view.ChangeIcon(TrayDirection::Upload, {true, 1, "up"})});
    });
    EXPECT_EQ(answers.get_future().get(), (std::vector<bool> {true, true, false, true}))
        << "two adds, a second add of the same icon refused, a change taken";
    EXPECT_TRUE(Eventually([&] { return ShellIconCount() == before + 2; }));
    tray.Post([&] { tray.View().RemoveIcon(TrayDirection::Upload); });
    EXPECT_TRUE(Eventually([&] { return ShellIconCount() == before + 1; }));
}

TEST(NotificationArea, DrawsTheMenuAndReturnsTheChosenItem)
{
    TrayThread tray([](NotificationArea&) { return nullptr; });
    const std::vector<TrayMenuItem> items {{"", "ZOFA Sentrel", false, false, false, TrayCommand::None},
        {"N3", "", true, true, false, TrayCommand::None}, {"btnLogDown", "Download Log", false, true, false, TrayCommand::None},
        {"Configurare1", "Options", false, true, true, TrayCommand::None}};
    const struct {
        const char* choice;
        std::optional<size_t> chosen;
    } rows[] = {{"Options", 3}, {"Download Log", 2}, {"", std::nullopt}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.choice);
        std::promise<std::optional<size_t>> chosen;
        tray.Post([&] { chosen.set_value(tray.View().ShowMenu(TrayDirection::Upload, items)); });
        EXPECT_EQ(ReadMenuAndChoose(row.choice),
            (std::vector<std::string> {"[ZOFA Sentrel](off)", "-", "[Download Log]", "[Options]*"}));
        EXPECT_EQ(chosen.get_future().get(), row.chosen);
    }
}

TEST(NotificationArea, ReportsTheClicksTheShellsStartAndThePoll)
{
    RecordingListener listener;
    TrayThread tray([&](NotificationArea& view) {
        view.ReportTo(listener);
        view.StartPolling(20);
        return nullptr;
    });
    const struct {
        TrayDirection icon;
        UINT message;
        LPARAM event;
    } clicks[] = {{TrayDirection::Download, kTrayCallbackMessage, WM_RBUTTONUP},
        {TrayDirection::Upload, kTrayCallbackMessage, WM_CONTEXTMENU},
        {TrayDirection::Upload, kTrayCallbackMessage, WM_LBUTTONDBLCLK},
        {TrayDirection::Upload, kTrayCallbackMessage, WM_LBUTTONDOWN},
        {TrayDirection::Upload, kTrayCallbackMessage, WM_MOUSEMOVE}};
    for (const auto& click : clicks)
        PostMessageA(tray.IconWindow(click.icon), click.message, kTrayIconId, click.event);
    // The shell's broadcast reaches every top-level window.
    for (const TrayDirection icon : {TrayDirection::Upload, TrayDirection::Download})
        PostMessageA(tray.IconWindow(icon), RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    EXPECT_TRUE(Eventually([&] { return listener.Reports().size() >= 4 && listener.polls >= 3; }));
    Sleep(200);
    EXPECT_EQ(listener.Reports(), (std::vector<std::string> {"menu download", "menu upload", "double click", "host created"}));
}

class TrayCompanionTest : public ::testing::Test {
protected:
    // As the stand-in service would: the companion asks the manager whether
    // the process the state names is the service's, so the state names it.
    void Publish(const ServiceState& state)
    {
        ServiceStatePublisher(m_folder.Folder(), {test::ProcessInManager(), 0}).Publish(state);
    }

    test::TempDir m_folder;
};

TEST_F(TrayCompanionTest, IconsFollowTheServiceState)
{
    StandInService service;
    const int before = ShellIconCount();
    Publish({true, {true, 2}, {true, 2}});
    TrayThread companion(Companion(m_folder.Folder()));
    EXPECT_TRUE(Eventually([&] { return ShellIconCount() == before + 2; })) << "both icons for a running service";

    Publish({true, {false, 2}, {true, 1}});
    EXPECT_TRUE(Eventually([&] { return ShellIconCount() == before + 1; })) << "only the download icon";

    // A new shell knows no icons: the companion adds the shown one again when
    // it hears "TaskbarCreated".
    NOTIFYICONDATAA gone {};
    gone.cbSize = sizeof gone;
    gone.hWnd = companion.IconWindow(TrayDirection::Download);
    gone.uID = kTrayIconId;
    ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &gone));
    EXPECT_TRUE(Eventually([&] { return ShellIconCount() == before; }));
    PostMessageA(companion.IconWindow(TrayDirection::Download), RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    EXPECT_TRUE(Eventually([&] { return ShellIconCount() == before + 1; })) << "the icon came back";

    Publish({false, {true, 0}, {true, 0}});
    EXPECT_TRUE(Eventually([&] { return ShellIconCount() == before; })) << "stopped";

    Publish({true, {true, 0}, {true, 0}});
    EXPECT_TRUE(Eventually([&] { return ShellIconCount() == before + 2; }));
    // A state that names another process than the one the manager runs is
    // not the running service's.
    ServiceStatePublisher(m_folder.Folder(), {test::ProcessInManager() + 4, 0}).Publish({true, {true, 0}, {true, 0}});
    EXPECT_TRUE(Eventually([&] { return ShellIconCount() == before; })) << "another process";
    Publish({true, {true, 0}, {true, 0}});
    EXPECT_TRUE(Eventually([&] { return ShellIconCount() == before + 2; }));
    service.Kill();  // the process ends without saying so
    EXPECT_TRUE(Eventually([&] { return ShellIconCount() == before; })) << "killed";
}

TEST_F(TrayCompanionTest, TheMenuThroughTheCallbackMessage)
{
    StandInService service;
    Publish({true, {false, 2}, {true, 2}});
    TrayThread companion(Companion(m_folder.Folder()));
    Sleep(2 * kStatePollMs);
    const std::vector<std::string> expected {"[ZOFA Sentrel](off)", "[by Kelbrook](off)", "[1.2.1](off)", "-",
        "[Download Log]", "-", "[Options]*"};
    EXPECT_EQ(OpenMenuAndRead(companion.IconWindow(TrayDirection::Download)), expected) << "upload switched off";

    Publish({true, {true, 2}, {true, 2}});
    Sleep(2 * kStatePollMs);
    const std::vector<std::string> both {"[ZOFA Sentrel](off)", "[by Kelbrook](off)", "[1.2.1](off)", "-",
        "[Upload Log ]", "[Download Log]", "-", "[Options]*"};
    EXPECT_EQ(OpenMenuAndRead(companion.IconWindow(TrayDirection::Upload)), both);
}

std::string StandInRecord(const test::TempDir& folder) { return folder.File("started.txt"); }

void PlaceConfigStandIn(const test::TempDir& folder)
{
    std::filesystem::copy_file(platform::RunningProgramFolder() + "zsr_config_standin.exe", folder.Path() / "ZOFASentrelConfig.exe");
}

TEST_F(TrayCompanionTest, ADoubleClickStartsTheConfigurationProgramHidden)
{
    StandInService service;
    Publish({true, {true, 2}, {true, 2}});
    TrayThread companion(Companion(m_folder.Folder()));
    const std::string record = StandInRecord(m_folder);

    // No program there: nothing happens.
    PostMessageA(companion.IconWindow(TrayDirection::Upload), kTrayCallbackMessage, kTrayIconId, WM_LBUTTONDBLCLK);
    Sleep(500);
    EXPECT_FALSE(std::filesystem::exists(record));

    PlaceConfigStandIn(m_folder);
    PostMessageA(companion.IconWindow(TrayDirection::Download), kTrayCallbackMessage, kTrayIconId, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(record) && !test::ReadFileBytes(record).empty(); }));
    EXPECT_EQ(test::ReadFileBytes(record), "show=" + std::to_string(SW_HIDE));
}

int LogWindowCount(const char* caption)
{
    struct Search {
        const char* caption;
        int count;
    } search {caption, 0};
    EnumWindows(
        [](HWND window, LPARAM found) -> BOOL {
            auto* search = reinterpret_cast<Search*>(found);
            char name[64] {};
            char title[64] {};
            GetClassNameA(window, name, sizeof name);
            GetWindowTextA(window, title, sizeof title);
            search->count += std::string(name) == kLogWindowClass && std::string(title) == search->caption && IsWindowVisible(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.count;
}

TEST_F(TrayCompanionTest, ClicksAreServedWhileALogWindowIsOpen)
{
    StandInService service;
    Publish({true, {true, 2}, {true, 2}});
    test::WriteFileBytes(m_folder.File("Upload.log"), "[1/2/2024 1:00:00 AM]Succes>a.txt\r\n");
    PlaceConfigStandIn(m_folder);
    TrayThread companion(Companion(m_folder.Folder()));
    Sleep(2 * kStatePollMs);

    OpenMenuAndRead(companion.IconWindow(TrayDirection::Upload), "Upload Log ");
    HWND log = nullptr;
    ASSERT_TRUE(Eventually([&] { return (log = FindWindowA(kLogWindowClass, "Log upload")) != nullptr && IsWindowVisible(log); }));
    ShowWindow(log, SW_MINIMIZE);
    ASSERT_TRUE(Eventually([&] { return IsIconic(log); }));

    // The menu opens over the open window, and its log comes back instead of a second window.
    const std::vector<std::string> menu = OpenMenuAndRead(companion.IconWindow(TrayDirection::Download), "Upload Log ");
    EXPECT_EQ(menu.size(), 8u) << "no menu while the log window is open";
    EXPECT_TRUE(Eventually([&] { return !IsIconic(log); })) << "the open log window was not brought back";
    Sleep(500);
    EXPECT_EQ(LogWindowCount("Log upload"), 1);

    // A double click starts the configuration program meanwhile.
    PostMessageA(companion.IconWindow(TrayDirection::Upload), kTrayCallbackMessage, kTrayIconId, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(Eventually([&] { return !test::ReadFileBytes(StandInRecord(m_folder)).empty(); }));

    PostMessageA(log, WM_CLOSE, 0, 0);
    EXPECT_TRUE(Eventually([&] { return !IsWindow(log); }));
}

}  // namespace
}  // namespace zsr::tray::win32
