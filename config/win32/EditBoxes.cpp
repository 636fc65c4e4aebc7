/*
 * Changes how plain edit controls behave by subclassing them: a procedure sees each message first
 * and either swallows it by returning 0 or passes it on to DefSubclassProc. Folder boxes drop
 * clipboard, undo and file-drop messages; number boxes filter characters and turn Up and Down into
 * steps. Text set by the program still gets through, which PickFolderInto and StepNumberBox rely
 * on.
 */
#include "config/win32/EditBoxes.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>

#include "config/NumberBox.h"

namespace zsr::config::win32 {

namespace {

std::string WindowText(HWND window)
{
    // One extra byte holds the terminator, and the resize cuts it off: "8080" needs 5 bytes and
    // ends with 4.
    std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

LRESULT CALLBACK FolderBoxProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    switch (message) {
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
    case WM_DROPFILES:
        return 0;
    case WM_KEYDOWN:
        // Shift+Del and Shift+Ins are the old keys for cut and paste.
        if ((wParam == VK_DELETE || wParam == VK_INSERT) && GetKeyState(VK_SHIFT) < 0)
            return 0;
        // Ctrl+Ins is the old key for copy.
        if (wParam == VK_INSERT && GetKeyState(VK_CONTROL) < 0)
            return 0;
        break;
    case WM_CHAR:
        // Ctrl+X, Ctrl+C, Ctrl+V and Ctrl+Z arrive as control characters.
        if (wParam == 0x18 || wParam == 0x03 || wParam == 0x16 || wParam == 0x1A)
            return 0;
        break;
    default:
        break;
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}

char DecimalSeparator()
{
    char separator[4] {};
    // Falls back to a point when the locale gives no separator.
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, sizeof separator) > 0 && separator[0])
        return separator[0];
    return '.';
}

LRESULT CALLBACK NumberBoxProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    switch (message) {
    case WM_CHAR:
        if (!NumberBoxAccepts(static_cast<char>(wParam), DecimalSeparator())) {
            MessageBeep(0);
            return 0;
        }
        break;
    case WM_KEYDOWN:
        if (wParam == VK_UP || wParam == VK_DOWN) {
            // Returning 0 afterwards keeps the key from also moving the caret.
            StepNumberBox(edit, wParam == VK_UP ? 1 : -1);
            return 0;
        }
        break;
    default:
        break;
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}

}  // namespace

void MakeFolderBox(HWND edit)
{
    SetWindowSubclass(edit, FolderBoxProc, 1, 0);
    DragAcceptFiles(edit, FALSE);
}

void MakeNumberBox(HWND edit)
{
    SetWindowSubclass(edit, NumberBoxProc, 1, 0);
}

void StepNumberBox(HWND edit, int delta)
{
    const std::string next = NumberBoxStep(WindowText(edit), delta);
    SetWindowTextA(edit, next.c_str());
    // Setting the text puts the caret at the start. Equal start and end select nothing and place
    // it last, at 3 for "100".
    SendMessageA(edit, EM_SETSEL, next.size(), next.size());
}

void PickFolderInto(HWND owner, HWND edit)
{
    char folder[MAX_PATH] {};
    BROWSEINFOA browse {};
    browse.hwndOwner = owner;
    browse.pszDisplayName = folder;
    // The new dialog style needs COM initialised on this thread.
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    PIDLIST_ABSOLUTE picked = SHBrowseForFolderA(&browse);
    // Null means the user cancelled; the box keeps its text.
    if (!picked)
        return;
    if (SHGetPathFromIDListA(picked, folder))
        SetWindowTextA(edit, folder);
    // The caller owns the returned item list, even when it yields no path.
    CoTaskMemFree(picked);
}

}  // namespace zsr::config::win32
