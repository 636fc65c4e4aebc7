// Win32: the rights of an existing file, set through a handle to the file
// itself. SetKernelObjectSecurity hands the descriptor over as it stands, its
// protection included; under Wine, SetSecurityInfo leaves a file as widely
// readable as it was, so an upgraded settings file would stay open to all.
#include "platform/file_rights.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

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

namespace {

// Program Files' own rights; and, for what the folder holds, only what it inherits.
constexpr char kProgramFolderRights[] = "O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";
constexpr char kInheritedOnly[] = "O:BAD:";

// Enables a privilege the process holds (administrators and the system do).
void EnablePrivilege(const char* name)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
        return;
    TOKEN_PRIVILEGES privileges {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (LookupPrivilegeValueA(nullptr, name, &privileges.Privileges[0].Luid))
        AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    CloseHandle(token);
}

// The owner of `sddl` first, then its DACL, protected or not. 0 or the error.
DWORD SetOwnerAndRights(const std::string& path, const char* sddl, bool protectedDacl)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &descriptor, nullptr))
        return GetLastError();
    PSID owner = nullptr;
    PACL dacl = nullptr;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    GetSecurityDescriptorOwner(descriptor, &owner, &defaulted);
    GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    std::string name = path;
    DWORD error = SetNamedSecurityInfoA(name.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, owner, nullptr, nullptr, nullptr);
    if (error == ERROR_SUCCESS) {
        const SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION
            | (protectedDacl ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION);
        error = SetNamedSecurityInfoA(name.data(), SE_FILE_OBJECT, what, nullptr, nullptr, dacl, nullptr);
    }
    LocalFree(descriptor);
    return error;
}

std::string RightsFailure(const std::string& path, DWORD error)
{
    return "The rights of " + path + " could not be set (error " + std::to_string(error) + ").";
}

}  // namespace

std::optional<std::string> SecureProgramFolder(const std::string& folder)
{
    EnablePrivilege("SeTakeOwnershipPrivilege");
    EnablePrivilege("SeRestorePrivilege");
    std::string base = folder;
    while (!base.empty() && (base.back() == '\\' || base.back() == '/'))
        base.pop_back();
    if (const DWORD error = SetOwnerAndRights(base, kProgramFolderRights, true))
        return RightsFailure(base, error);
    WIN32_FIND_DATAA found {};
    const HANDLE search = FindFirstFileA((base + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::optional<std::string> failure;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        const std::string path = base + "\\" + name;
        if (const DWORD error = SetOwnerAndRights(path, kInheritedOnly, false)) {
            failure = RightsFailure(path, error);
            break;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return failure;
}

}  // namespace zsr::platform
