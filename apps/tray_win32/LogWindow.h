// The modal log window TFoLog of the tray companion: a toolbar with Save and
// Print over a virtual report list of a log file's records.
#pragma once

#include <windows.h>

#include <string>

namespace zsr::tray {

// Window class names, for tests that find the window and its list.
inline constexpr char kLogWindowClass[] = "TFoLog";

// Shows the window titled `caption` on the records of the log file at `path`
// as they are now; returns when the user closes it. Errors while reading the
// file, saving or printing are shown in a message box.
void ShowLogWindow(HINSTANCE instance, const std::string& caption, const std::string& path);

}  // namespace zsr::tray
