// Win32: an administrator is a member of the Administrators group in the
// token it runs with, which a user of that group has only when elevated (and
// the local system always). A prepared file is judged by the owner and the
// DACL of the file and of its folder: an owner may always rewrite the DACL,
// and an allowing entry for anyone else may let them write the file, or
// remove or rename it in its folder.
#include "platform/settings_access.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <vector>

namespace zsr::platform {
namespace {

constexpr char kTrustedInstaller[] = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

// What lets a trustee change the file itself...
constexpr ACCESS_MASK kChangesFile = FILE_WRITE_DATA | FILE_APPEND_DATA | WRITE_DAC | WRITE_OWNER | DELETE | GENERIC_WRITE | GENERIC_ALL;
// ... and what lets one remove, rename or take over what its folder holds.
constexpr ACCESS_MASK kChangesFolder = FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER | DELETE | GENERIC_ALL;

std::string SidText(PSID sid)
{
    char* text = nullptr;
    if (!ConvertSidToStringSidA(sid, &text))
        return "?";
    std::string result(text);
    LocalFree(text);
    return result;
}

// "DOMAIN\name" where the system knows the account, else the SID.
std::string AccountName(PSID sid)
{
    char name[256];
    char domain[256];
    DWORD nameLength = sizeof name;
    DWORD domainLength = sizeof domain;
    SID_NAME_USE use {};
    if (!LookupAccountSidA(nullptr, sid, name, &nameLength, domain, &domainLength, &use))
        return SidText(sid);
    return domain[0] != '\0' ? std::string(domain) + "\\" + name : std::string(name);
}

std::string ProcessUserSid()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    std::vector<unsigned char> buffer(512);
    DWORD length = 0;
    std::string sid;
    if (GetTokenInformation(token, TokenUser, buffer.data(), static_cast<DWORD>(buffer.size()), &length))
        sid = SidText(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid);
    CloseHandle(token);
    return sid;
}

class Administrators {
public:
    Administrators() : m_caller(ProcessUserSid()) {}

    bool Include(PSID sid) const
    {
        if (IsWellKnownSid(sid, WinLocalSystemSid) || IsWellKnownSid(sid, WinBuiltinAdministratorsSid))
            return true;
        const std::string text = SidText(sid);
        return text == kTrustedInstaller || (!m_caller.empty() && text == m_caller);
    }

private:
    std::string m_caller;
};

std::string FolderOf(const std::string& path)
{
    const size_t separator = path.find_last_of("\\/");
    if (separator == std::string::npos)
        return ".";
    // "C:\" stays a root, not "C:".
    return path.substr(0, separator == 2 && path[1] == ':' ? separator + 1 : separator);
}

std::optional<std::string> CheckEntry(const std::string& path, const Administrators& administrators, ACCESS_MASK changes)
{
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
            nullptr, &dacl, nullptr, &descriptor)
        != ERROR_SUCCESS)
        return std::nullopt;
    std::optional<std::string> why;
    if (owner && !administrators.Include(owner))
        why = path + " belongs to " + AccountName(owner);
    else if (!dacl)
        why = "every user may change " + path;
    for (DWORD index = 0; !why && dacl && index < dacl->AceCount; ++index) {
        ACE_HEADER* header = nullptr;
        if (!GetAce(dacl, index, reinterpret_cast<void**>(&header)) || header->AceType != ACCESS_ALLOWED_ACE_TYPE
            || (header->AceFlags & INHERIT_ONLY_ACE))
            continue;
        auto* allowed = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
        PSID trustee = &allowed->SidStart;
        if ((allowed->Mask & changes) && !administrators.Include(trustee))
            why = AccountName(trustee) + " may change " + path;
    }
    LocalFree(descriptor);
    return why;
}

}  // namespace

bool MayChangeSettings(const std::string&)
{
    SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
            &administrators))
        return false;
    BOOL member = FALSE;
    if (!CheckTokenMembership(nullptr, administrators, &member))
        member = FALSE;
    FreeSid(administrators);
    return member != FALSE;
}

std::optional<std::string> OthersMayChange(const std::string& path, const std::string&)
{
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return std::nullopt;
    const Administrators administrators;
    if (auto why = CheckEntry(FolderOf(path), administrators, kChangesFolder))
        return why;
    return CheckEntry(path, administrators, kChangesFile);
}

}  // namespace zsr::platform
