// Win32: ShellExecuteA (see the header).
#include "platform/shell_open.h"

#include <windows.h>
#include <shellapi.h>

namespace zsr::platform {

void ShellOpenHidden(const std::string& program, const std::string& parameters)
{
    ShellExecuteA(nullptr, "open", program.c_str(), parameters.c_str(), "", SW_HIDE);
}

}  // namespace zsr::platform
