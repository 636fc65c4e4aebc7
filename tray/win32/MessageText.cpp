// The error box with the program's name as its caption.
#include "tray/win32/MessageText.h"

#include "platform/paths.h"

namespace zsr::tray::win32 {

void ShowErrorMessage(HWND owner, const std::string& text)
{
    std::string title = platform::RunningProgramPath();
    title = title.substr(title.rfind('\\') + 1);
    title = title.substr(0, title.rfind('.'));
    MessageBoxA(owner, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace zsr::tray::win32
