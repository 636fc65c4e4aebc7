// Brings the running configuration window to one of its pages, as a click on
// the tabs would: "show_page <top page 0|1> <inner page 0..2>". Used by
// scripts/screenshots.sh.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>

#include "config/win32/ControlIds.h"

int main(int argc, char** argv)
{
    using namespace zsr::config::win32;
    if (argc != 3)
        return 2;
    const int top = std::atoi(argv[1]);
    const int inner = std::atoi(argv[2]);
    HWND window = nullptr;
    for (int attempt = 0; attempt < 100 && !window; ++attempt) {
        window = FindWindowA(kMainWindowClass, nullptr);
        if (!window)
            Sleep(100);
    }
    if (!window)
        return 1;
    // TCM_SETCURFOCUS selects like a click and tells the window so.
    SendMessageA(GetDlgItem(window, kIdPageControl), TCM_SETCURFOCUS, top, 0);
    SendMessageA(GetDlgItem(window, top == 0 ? kIdInnerTabsUpload : kIdInnerTabsDownload), TCM_SETCURFOCUS, inner, 0);
    SetForegroundWindow(window);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return 0;
}
