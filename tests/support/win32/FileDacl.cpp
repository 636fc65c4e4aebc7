// Reading a DACL entry by entry with GetAce, and naming what it finds.
#include "tests/support/win32/FileDacl.h"

#include <aclapi.h>
#include <sddl.h>

#include <cstdio>

namespace zsr::test {
namespace {

// Turns a Windows access control list into lines of text that a test can compare. FileDacl()
// fetches a file's security descriptor and passes it to DescriptorDacl(), which walks the entries
// and builds each line from Trustee() and Rights(). Failures to read the list end up in the
// result's error text instead of being thrown.
std::string SidText(PSID sid)
{
    char* text = nullptr;
    if (!ConvertSidToStringSidA(sid, &text))
        return "?";
    std::string result(text);
    LocalFree(text);
    return result;
}

std::string ProcessUserSid()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    // Holds the TOKEN_USER and, behind it, the SID it points to; a SID takes at most 68 bytes, so
    // 256 are enough. The text must be made while the buffer lives.
    char buffer[256];
    DWORD length = 0;
    std::string sid;
    if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &length))
        sid = SidText(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid);
    CloseHandle(token);
    return sid;
}

std::string Trustee(PSID sid)
{
    const std::string text = SidText(sid);
    const struct {
        const char* sid;
        const char* name;
    } known[] = {
        {"S-1-5-18", "SYSTEM"},
        {"S-1-5-32-544", "Administrators"},
        {"S-1-5-32-545", "Users"},
        {"S-1-1-0", "Everyone"},
        {"S-1-5-11", "Authenticated Users"},
        {"S-1-5-4", "Interactive"},
    };
    // The fixed names are tried before the process's own account, so a process running as SYSTEM
    // sees "SYSTEM", not "this user".
    for (const auto& each : known)
        if (text == each.sid)
            return each.name;
    return text == ProcessUserSid() ? "this user" : text;
}

std::string Rights(ACCESS_MASK mask)
{
    if (mask == FILE_ALL_ACCESS)
        return "full control";
    // Masks are compared whole, not bit by bit: FILE_GENERIC_READ alone matches neither name and
    // comes out as "0x00120089".
    if (mask == (FILE_GENERIC_READ | FILE_GENERIC_EXECUTE))
        return "read and execute";
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08lx", static_cast<unsigned long>(mask));
    return hex;
}

}  // namespace

DaclInWords DescriptorDacl(PSECURITY_DESCRIPTOR descriptor)
{
    DaclInWords dacl;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL list = nullptr;
    if (!GetSecurityDescriptorControl(descriptor, &control, &revision) ||
        !GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted)) {
        dacl.error = "unreadable descriptor, error " + std::to_string(GetLastError());
        return dacl;
    }
    dacl.isProtected = (control & SE_DACL_PROTECTED) != 0;
    // A missing or null list grants everyone access, whereas a list with no entries grants nobody;
    // the latter passes on and returns empty entries without an error.
    if (!present || list == nullptr) {
        dacl.error = "no DACL: everyone has full control";
        return dacl;
    }
    for (DWORD i = 0; i < list->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(list, i, &ace))
            continue;
        const auto* header = static_cast<ACE_HEADER*>(ace);
        std::string kind;
        if (header->AceType == ACCESS_ALLOWED_ACE_TYPE)
            kind = " allow ";
        else if (header->AceType == ACCESS_DENIED_ACE_TYPE)
            kind = " deny ";
        else {
            // Other entry types can have a different layout, so only the type number is read from
            // the common header.
            dacl.entries.push_back("entry of type " + std::to_string(header->AceType));
            continue;
        }
        // Allowed and denied entries share one layout.
        const auto* entry = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        // The SID is stored inside the entry, starting at SidStart, so its address serves as the
        // SID pointer and nothing is freed.
        PSID sid = const_cast<DWORD*>(&entry->SidStart);
        // A line reads, for example, "Users allow read and execute inherited".
        dacl.entries.push_back(Trustee(sid) + kind + Rights(entry->Mask) +
            ((header->AceFlags & INHERITED_ACE) ? " inherited" : ""));
    }
    return dacl;
}

DaclInWords FileDacl(const std::string& path)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD result = GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
        nullptr, nullptr, nullptr, &descriptor);
    if (result != ERROR_SUCCESS) {
        DaclInWords failed;
        // This function returns its error code directly, so GetLastError is not consulted.
        failed.error = "GetNamedSecurityInfo failed with " + std::to_string(result);
        return failed;
    }
    DaclInWords dacl = DescriptorDacl(descriptor);
    // The list lies inside the descriptor, which the caller must free; by now its contents have
    // been copied into strings.
    LocalFree(descriptor);
    return dacl;
}

}  // namespace zsr::test
