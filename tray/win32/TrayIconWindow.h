// One tray icon with its own hidden window (identifier 1, callback message
// WM_USER + 1): added, changed and removed as its view says, put back when
// the shell announces "TaskbarCreated", and the user's clicks passed on.
#pragma once

#include <windows.h>

#include <functional>

#include "tray/TrayIcons.h"

namespace zsr::tray {

inline constexpr char kTrayIconWindowClass[] = "ZSRTrayIconWindow";
inline constexpr UINT kTrayCallbackMessage = WM_USER + 1;
inline constexpr UINT kTrayIconId = 1;

class TrayIconWindow {
public:
    struct Handlers {
        std::function<void(HWND window)> OpenMenu;  // right click, context-menu key
        std::function<void()> RunDefault;           // left double click
    };

    TrayIconWindow(HINSTANCE instance, TrayDirection direction, Handlers handlers);
    ~TrayIconWindow();  // removes the icon
    TrayIconWindow(const TrayIconWindow&) = delete;
    TrayIconWindow& operator=(const TrayIconWindow&) = delete;

    // Adds, changes or removes the icon to match `view`.
    void Show(const TrayIconView& view);
    HWND Window() const { return m_window; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool Notify(DWORD action);

    HINSTANCE m_instance;
    TrayDirection m_direction;
    Handlers m_handlers;
    HWND m_window = nullptr;
    TrayIconView m_view;
    bool m_added = false;
    HICON m_images[3] {};
};

}  // namespace zsr::tray
