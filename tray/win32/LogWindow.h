// The modal log window TFoLog of the tray companion: a toolbar with Save and
// Print over a virtual report list of a log file's records, or over the
// reason the log cannot be shown. What it shows is its presenter's.
#pragma once

#include <windows.h>

#include <functional>

#include "tray/logwindow/LogWindowPresenter.h"

namespace zsr::tray::win32 {

// The window's class and the commands of its toolbar buttons, for tests that
// find the window and drive it.
inline constexpr char kLogWindowClass[] = "TFoLog";
inline constexpr int kLogSaveCommand = 101;
inline constexpr int kLogPrintCommand = 102;

// Shows the window of `presenter`; returns when the user closes it. `opened`
// learns the window once it exists.
void ShowLogWindow(HINSTANCE instance, LogWindowPresenter& presenter,
    const std::function<void(HWND window)>& opened = {});

}  // namespace zsr::tray::win32
