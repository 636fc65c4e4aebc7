// One tray icon with its own hidden window (identifier 1, callback message
// WM_USER + 1): added, changed and removed on request, and the user's clicks,
// the shell's "TaskbarCreated" and the window's timer passed on.
#pragma once

#include <windows.h>

#include <functional>

#include "tray/TrayIcons.h"

namespace zsr::tray::win32 {

inline constexpr char kTrayIconWindowClass[] = "ZSRTrayIconWindow";
inline constexpr UINT kTrayCallbackMessage = WM_USER + 1;
inline constexpr UINT kTrayIconId = 1;

class TrayIconWindow {
public:
    struct Handlers {
        std::function<void()> MenuRequested;    // right click, context-menu key
        std::function<void()> DoubleClicked;    // left double click
        std::function<void()> TaskbarCreated;   // a new shell started
        std::function<void()> TimerElapsed;     // a timer of this window
    };

    TrayIconWindow(HINSTANCE instance, TrayDirection direction, Handlers handlers);
    ~TrayIconWindow();  // removes the icon
    TrayIconWindow(const TrayIconWindow&) = delete;
    TrayIconWindow& operator=(const TrayIconWindow&) = delete;

    // NIM_ADD, NIM_MODIFY and NIM_DELETE with the image and tooltip of `view`;
    // true when the shell took the request.
    bool Add(const TrayIconView& view);
    bool Change(const TrayIconView& view);
    void Remove();
    HWND Window() const { return m_window; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool Notify(DWORD action, const TrayIconView& view);
    void Handle(const std::function<void()>& handler) const;

    Handlers m_handlers;
    HWND m_window = nullptr;
    HICON m_images[3] {};
};

}  // namespace zsr::tray::win32
