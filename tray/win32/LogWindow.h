// The modal log window TFoLog of the tray companion: a toolbar with Save and
// Print over a virtual report list of a log file's records.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace zsr::tray::win32 {

// The window's class and the commands of its toolbar buttons, for tests that
// find the window and drive it.
inline constexpr char kLogWindowClass[] = "TFoLog";
inline constexpr int kLogSaveCommand = 101;
inline constexpr int kLogPrintCommand = 102;

// Shows the window titled `caption` on the records of the log file at `path`
// as they are now; returns when the user closes it. `opened` learns the
// window once it exists. Errors while reading the file, saving or printing
// are shown in a message box.
void ShowLogWindow(HINSTANCE instance, const std::string& caption, const std::string& path,
    const std::function<void(HWND window)>& opened = {});

}  // namespace zsr::tray::win32
