// The companion's error box: the error's message under the program's title,
// as an unhandled error of a command is shown.
#pragma once

#include <windows.h>

#include <string>

namespace zsr::tray::win32 {

void ShowErrorMessage(HWND owner, const std::string& text);

}  // namespace zsr::tray::win32
