/*
 * Drives a window by its handle and control numbers, through messages sent from the calling
 * thread. Sent messages are handled before the call returns, while posted ones and timers wait for
 * PumpUntil to dispatch them. Message boxes need a second thread, since a modal box keeps the
 * thread that opened it busy until it is closed.
 */
#include "tests/windows/config/WindowDriver.h"

#include <thread>

namespace zsr::config::win32::test {

namespace {

struct Search {
    int id;
    HWND found;
};

BOOL CALLBACK MatchId(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<Search*>(data);
    if (GetDlgCtrlID(window) == search->id) {
        search->found = window;
        // FALSE ends the enumeration, so the first match wins; with no match `found` stays null.
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND FindControl(HWND root, int id)
{
    Search search {id, nullptr};
    EnumChildWindows(root, MatchId, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string WindowText(HWND window)
{
    char text[4096] {};
    const int length = GetWindowTextA(window, text, sizeof text);
    return std::string(text, static_cast<size_t>(length > 0 ? length : 0));
}

void Type(HWND root, int id, const std::string& text)
{
    SendMessageA(FindControl(root, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void Click(HWND root, int id)
{
    SendMessageA(FindControl(root, id), BM_CLICK, 0, 0);
}

bool MenuItemEnabled(HWND window, int id)
{
    const UINT state = GetMenuState(GetMenu(window), static_cast<UINT>(id), MF_BYCOMMAND);
    // GetMenuState gives -1 for an item that is not there, which counts as not enabled.
    return state != static_cast<UINT>(-1) && !(state & (MF_GRAYED | MF_DISABLED));
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    // The condition is tested before the deadline, so one that already holds succeeds without a
    // message being handled.
    while (!done()) {
        if (GetTickCount64() > end)
            return false;
        MSG message {};
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Sleep(10);
    }
    return true;
}

std::future<std::string> CloseNextMessageBox(const std::string& caption, int timeoutMs)
{
    // The future of std::async waits in its destructor, so dropping it blocks until a box came or
    // the time ran out.
    return std::async(std::launch::async, [caption, timeoutMs] {
        const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
        while (GetTickCount64() < end) {
            HWND box = FindWindowA("#32770", caption.c_str());
            if (box && IsWindowVisible(box)) {
                const std::string text = WindowText(GetDlgItem(box, 0xFFFF));
                PostMessageA(box, WM_COMMAND, IDOK, 0);
                return text;
            }
            Sleep(20);
        }
        return std::string();
    });
}

std::string WindowsPath(const std::string& unixPath)
{
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

}  // namespace zsr::config::win32::test
