// The special text boxes of the configuration window: folder boxes that take
// no clipboard operations and no dropped files, and number boxes with the
// key filter, Up and Down keys and an up-down control.
#pragma once

#include <windows.h>

namespace zsr::config::win32 {

// Subclasses the edit so that cut, copy, paste, clear, undo and dropped files
// are refused.
void MakeFolderBox(HWND edit);

// Subclasses the edit: characters the number box refuses beep; Up and Down
// step the value by one.
void MakeNumberBox(HWND edit);

// One step of the arrows or the Up and Down keys: the value plus `delta`.
void StepNumberBox(HWND edit, int delta);

// Opens the system's folder picker; the picked folder replaces the box's text.
void PickFolderInto(HWND owner, HWND edit);

}  // namespace zsr::config::win32
