// The handles of the configuration window and its controls, as the layout
// makes them; the view and the message routing work on them.
#pragma once

#include <windows.h>

#include <array>
#include <map>

#include "config/MainFormView.h"

namespace zsr::config::win32 {

// The inner pages of each side, in the order of their tabs.
enum InnerPage : size_t { kOptionsPage, kProxyPage, kLogPage };

// Per side, index 0 is "Upload" and 1 "Download", as the top pages.
struct WindowControls {
    HWND window = nullptr;
    HMENU menu = nullptr;
    HMENU languageMenu = nullptr;
    HWND info = nullptr;
    HWND pageControl = nullptr;
    std::array<HWND, 2> innerTabs {};
    std::array<std::array<HWND, 3>, 2> pages {};
    std::array<HWND, 2> versionLabels {};
    std::array<HWND, 2> logLists {};
    std::array<HWND, 2> logStatus {};
    HWND okButton = nullptr;
    HWND cancelButton = nullptr;
    HWND applyButton = nullptr;
    std::map<Field, HWND> fields;
};

inline size_t SideOf(LogSide side)
{
    return side == LogSide::Upload ? 0 : 1;
}

}  // namespace zsr::config::win32
