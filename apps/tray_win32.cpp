// ZOFASentrelTray: one copy per log-on session; follows the service of its
// own folder until the session ends.
#include <windows.h>

#include "tray/win32/TrayCompanion.h"
#include "platform/paths.h"

namespace {

zsr::tray::TrayCompanion* g_companion = nullptr;

// A timer procedure, so the state is followed in the log window's loop too.
void CALLBACK PollTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_companion)
        g_companion->Poll();
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    // One copy per session: the name lives in the session's namespace.
    HANDLE instanceMutex = CreateMutexA(nullptr, FALSE, "Local\\ZSRTrayCompanion");
    if (GetLastError() == ERROR_ALREADY_EXISTS)
        return 0;

    zsr::tray::TrayCompanion companion(instance, zsr::platform::RunningProgramFolder());
    g_companion = &companion;
    companion.Poll();
    const UINT_PTR timer = SetTimer(nullptr, 0, zsr::tray::kStatePollMs, PollTimer);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    KillTimer(nullptr, timer);
    g_companion = nullptr;
    CloseHandle(instanceMutex);
    return 0;
}
