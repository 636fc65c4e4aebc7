// Win32: the rights of an existing file, set through a handle to the file
// itself. SetKernelObjectSecurity hands the descriptor over as it stands, its
// protection included; under Wine, SetSecurityInfo leaves a file as widely
// readable as it was, so an upgraded settings file would stay open to all.
#include "platform/file_rights.h"

#include <windows.h>

#include "platform/win32/administrators_only.h"
#include "platform/system_error_text.h"

namespace zsr::platform {

std::optional<std::string> RestrictToAdministrators(const std::string& path)
{
    const AdministratorsOnlyDescriptor descriptor;
    if (!descriptor.Get())
        return SystemErrorText(descriptor.Error());
    const HANDLE file = CreateFileA(path.c_str(), READ_CONTROL | WRITE_DAC,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return SystemErrorText(GetLastError());
    const bool set = SetKernelObjectSecurity(
        file, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, descriptor.Get());
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!set)
        return SystemErrorText(error);
    return std::nullopt;
}

}  // namespace zsr::platform
