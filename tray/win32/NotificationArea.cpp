// The icons' windows, the popup menu, the log windows and the shell start.
#include "tray/win32/NotificationArea.h"

#include <objbase.h>
#include <shellapi.h>

#include <thread>

#include "tray/win32/LogWindow.h"

namespace zsr::tray::win32 {
namespace {

constexpr UINT_PTR kPollTimerId = 1;

HMENU BuildMenu(const std::vector<TrayMenuItem>& items)
{
    HMENU menu = CreatePopupMenu();
    for (size_t i = 0; i < items.size(); ++i) {
        const TrayMenuItem& item = items[i];
        const UINT id = static_cast<UINT>(i + 1);
        if (item.Separator) {
            AppendMenuA(menu, MF_SEPARATOR, id, nullptr);
            continue;
        }
        AppendMenuA(menu, MF_STRING | (item.Enabled ? MF_ENABLED : MF_GRAYED), id, item.Caption.c_str());
        if (item.Default)
            SetMenuDefaultItem(menu, id, FALSE);
    }
    return menu;
}

// ShellExecuteEx rather than CreateProcess, so that a program that asks for
// elevation can get it; SW_HIDE goes into its start-up information.
void ShellStart(const std::string& program, const std::string& folder)
{
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    SHELLEXECUTEINFOA info {};
    info.cbSize = sizeof info;
    // The thread ends right after the call: nothing may be left to finish.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = "open";
    info.lpFile = program.c_str();
    info.lpDirectory = folder.c_str();
    info.nShow = SW_HIDE;
    ShellExecuteExA(&info);
    if (SUCCEEDED(com))
        CoUninitialize();
}

}  // namespace

NotificationArea::NotificationArea(HINSTANCE instance) : m_instance(instance)
{
    const auto report = [this](void (TrayViewListener::*event)()) {
        return [this, event] {
            if (m_listener)
                (m_listener->*event)();
        };
    };
    const auto menuOf = [this](TrayDirection direction) {
        return [this, direction] {
            if (m_listener)
                m_listener->IconMenuRequested(direction);
        };
    };
    // The shell's broadcast reaches both windows; one of them tells it.
    m_download = std::make_unique<TrayIconWindow>(instance, TrayDirection::Download,
        TrayIconWindow::Handlers {menuOf(TrayDirection::Download), report(&TrayViewListener::IconDoubleClicked),
            report(&TrayViewListener::TrayHostCreated), report(&TrayViewListener::Poll)});
    m_upload = std::make_unique<TrayIconWindow>(instance, TrayDirection::Upload,
        TrayIconWindow::Handlers {menuOf(TrayDirection::Upload), report(&TrayViewListener::IconDoubleClicked), {}, {}});
}

NotificationArea::~NotificationArea() { KillTimer(m_download->Window(), kPollTimerId); }

TrayIconWindow& NotificationArea::Icon(TrayDirection direction) const
{
    return direction == TrayDirection::Upload ? *m_upload : *m_download;
}

bool NotificationArea::AddIcon(TrayDirection direction, const TrayIconView& icon) { return Icon(direction).Add(icon); }

bool NotificationArea::ChangeIcon(TrayDirection direction, const TrayIconView& icon)
{
    return Icon(direction).Change(icon);
}

void NotificationArea::RemoveIcon(TrayDirection direction) { Icon(direction).Remove(); }

std::optional<size_t> NotificationArea::ShowMenu(TrayDirection clicked, const std::vector<TrayMenuItem>& items)
{
    HWND window = Icon(clicked).Window();
    HMENU menu = BuildMenu(items);
    POINT cursor {};
    GetCursorPos(&cursor);
    // Without the foreground the menu would not close on a click elsewhere;
    // the null message afterwards lets it close properly.
    SetForegroundWindow(window);
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, cursor.x, cursor.y, 0, window, nullptr));
    PostMessageA(window, WM_NULL, 0, 0);
    DestroyMenu(menu);
    if (chosen < 1 || chosen > items.size())
        return std::nullopt;
    return chosen - 1;
}

void NotificationArea::OpenLogWindow(LogWindowPresenter& window)
{
    const std::string caption = window.Caption();
    ShowLogWindow(m_instance, window, [&](HWND shown) { m_logWindows[caption] = shown; });
    m_logWindows.erase(caption);
}

void NotificationArea::BringLogWindowToFront(const TrayLog& log)
{
    const auto found = m_logWindows.find(log.Caption);
    if (found == m_logWindows.end() || !IsWindow(found->second))
        return;
    if (IsIconic(found->second))
        ShowWindow(found->second, SW_RESTORE);
    SetForegroundWindow(found->second);
}

void NotificationArea::StartDetached(const std::string& program, const std::string& folder)
{
    // ShellExecuteEx returns only when an elevation prompt has been answered;
    // on a thread of its own the icons go on following the service meanwhile.
    std::thread(ShellStart, program, folder).detach();
}

void NotificationArea::StartPolling(int intervalMs)
{
    SetTimer(m_download->Window(), kPollTimerId, static_cast<UINT>(intervalMs), nullptr);
}

}  // namespace zsr::tray::win32
