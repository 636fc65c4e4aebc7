// Driving the real configuration window by messages: finding its controls by
// number, typing and clicking, pumping the thread's messages, and reading and
// closing the message boxes it opens.
#pragma once

#include <windows.h>

#include <functional>
#include <future>
#include <string>

#include "config/MainFormView.h"

namespace zsr::config::win32::test {

// The control with `id` anywhere below `root`.
HWND FindControl(HWND root, int id);
std::string WindowText(HWND window);

// WM_SETTEXT, as typing the whole text would leave it.
void Type(HWND root, int id, const std::string& text);
void Click(HWND root, int id);
bool MenuItemEnabled(HWND window, int id);

// Handles this thread's messages until `done` holds or `timeoutMs` passes.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs);

// Waits (on a thread of its own) for a message box with `caption`, takes its
// text and presses its OK button. Empty when none came within `timeoutMs`.
std::future<std::string> CloseNextMessageBox(const std::string& caption, int timeoutMs = 30000);

// "Z:" and backslashes: a Unix path as Wine's programs see it.
std::string WindowsPath(const std::string& unixPath);

}  // namespace zsr::config::win32::test
