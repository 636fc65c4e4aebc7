// Win32: MessageBox with an OK button and the kind's icon.
#include "platform/message_box.h"

#include <windows.h>

namespace zsr::platform {

void ShowMessageBox(const std::string& caption, const std::string& text, MessageBoxKind kind)
{
    const UINT icon = kind == MessageBoxKind::Error ? MB_ICONERROR : MB_ICONINFORMATION;
    MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK | icon);
}

}  // namespace zsr::platform
