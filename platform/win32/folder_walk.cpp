// Win32: the walk of a folder's path with the link rule (see folder_walk.h):
// each junction or symbolic link read from its reparse data and its target
// walked in turn, its owner read from its security descriptor.
#include "platform/win32/folder_walk.h"

#include <aclapi.h>
#include <sddl.h>
#include <winioctl.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/held_folder.h"
#include "platform/win32/link_reparse.h"

namespace zsr::platform {

namespace {

// As many as a POSIX kernel follows in one path: a loop ends here, never hangs.
constexpr int kMostLinks = 40;

// The documented layout of a symbolic link's or junction's reparse data.
struct LinkReparseData {
    ULONG tag;
    USHORT dataLength;
    USHORT reserved;
    // Offsets and lengths are in bytes, counted from where the names begin: right after this
    // struct for a junction, one ULONG of flags later for a symbolic link.
    USHORT substituteOffset;
    USHORT substituteLength;
    USHORT printOffset;
    USHORT printLength;
};
constexpr ULONG kSymlinkRelative = 1;

// Closes its handle on every way out, a thrown Refused included. It cannot be copied, as two
// copies would close the same handle twice.
class Handle {
public:
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    ~Handle()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE Get() const { return m_handle; }
    bool Valid() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

// Backup semantics are needed to open a folder at all. Callers add FILE_FLAG_OPEN_REPARSE_POINT to
// get a link itself instead of what it leads to.
HANDLE OpenEntry(const std::string& path, DWORD access, DWORD flags)
{
    return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

// The first call measures, the second converts. The length is passed explicitly, so `text` needs
// no terminating null and none is counted.
std::string Narrow(const wchar_t* text, size_t units)
{
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(units), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(units), narrow.data(), bytes, nullptr, nullptr);
    return narrow;
}

// The absolute form of `path`, '/' turned into '\' and "." and ".." resolved.
std::string FullPath(const std::string& path)
{
    return PathFromSystem([&](char* buffer, DWORD size) { return GetFullPathNameA(path.c_str(), size, buffer, nullptr); });
}

// The length of the root of the absolute `path`: "C:\" or "\\server\share\"; 0 when it has none.
size_t RootLength(const std::string& path)
{
    if (path.size() >= 3 && path[1] == ':' && path[2] == '\\')
        return 3;
    // "\\srv\share\x" has its separators at 5 and 11, so the root is 12 long; "\\srv\share" is all
    // root. Device forms such as "\\?\" get 0, which makes Resolve return nothing.
    if (path.starts_with("\\\\") && !path.starts_with("\\\\?\\") && !path.starts_with("\\\\.\\")) {
        const size_t server = path.find('\\', 2);
        if (server == std::string::npos)
            return 0;
        const size_t share = path.find('\\', server + 1);
        return share == std::string::npos ? path.size() : share + 1;
    }
    return 0;
}

// The path a link's target names, as the system's functions take it: "\??\"
// dropped, "\??\UNC\" turned into "\\"; a relative symbolic link's target
// joined to the link's folder `folder`. Empty when unreadable.
std::string LinkTarget(HANDLE link, const std::string& folder)
{
    std::vector<BYTE> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    DWORD got = 0;
    if (!DeviceIoControl(link, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(), static_cast<DWORD>(buffer.size()),
            &got, nullptr)
        || got < sizeof(LinkReparseData))
        return {};
    const auto* data = reinterpret_cast<const LinkReparseData*>(buffer.data());
    const bool symlink = data->tag == IO_REPARSE_TAG_SYMLINK;
    // The names start at byte 16 for a junction and at byte 20 for a symbolic link, whose flags
    // come first.
    const size_t names = sizeof(LinkReparseData) + (symlink ? sizeof(ULONG) : 0);
    // Offset and length come from the reparse data, so they are checked against the bytes received
    // before anything is copied from there.
    if (names + data->substituteOffset + data->substituteLength > got)
        return {};
    ULONG flags = 0;
    if (symlink)
        std::memcpy(&flags, buffer.data() + sizeof(LinkReparseData), sizeof flags);
    std::wstring target(data->substituteLength / sizeof(wchar_t), L'\0');
    std::memcpy(target.data(), buffer.data() + names + data->substituteOffset, data->substituteLength);
    if (target.starts_with(L"\\??\\UNC\\"))
        target = L"\\\\" + target.substr(8);
    else if (target.starts_with(L"\\??\\"))
        target = target.substr(4);
    const std::string narrow = Narrow(target.data(), target.size());
    // `folder` ends in '\', so "C:\a\" and "..\b" join to "C:\a\..\b", which FullPath turns into
    // "C:\b".
    return symlink && (flags & kSymlinkRelative) ? FullPath(folder + narrow) : narrow;
}

// The account's name for messages ("BUILTIN\Administrators"), else the SID text.
std::string AccountName(const std::string& sidText)
{
    PSID sid = nullptr;
    if (!ConvertStringSidToSidA(sidText.c_str(), &sid))
        return sidText;
    char name[256], domain[256];
    DWORD nameSize = sizeof name, domainSize = sizeof domain;
    SID_NAME_USE use {};
    std::string text = sidText;
    // When the lookup fails, for instance for a deleted account, the SID text stays. An account
    // without a domain is given by its name alone.
    if (LookupAccountSidA(nullptr, sid, name, &nameSize, domain, &domainSize, &use))
        text = domainSize > 0 ? std::string(domain) + "\\" + name : std::string(name);
    LocalFree(sid);
    return text;
}

// One walk of one configured path. Resolve and Follow call each other for links within links and
// share a single link count. The constructor's arguments are held by reference and must outlive
// the walk.
class FolderWalk {
public:
    FolderWalk(const std::string& configured, const OwnerOf& owners, const std::string& self)
        : m_configured(configured), m_owners(owners), m_self(self)
    {
    }

    // Throughout the loop `resolved` ends in '\' and holds no link still to be judged. Nothing is
    // returned when a component is missing, cannot be opened or is not a folder; a link that
    // breaks the rule throws instead.
    std::optional<std::string> Resolve(const std::string& path)
    {
        const std::string full = FullPath(path);
        const size_t root = RootLength(full);
        if (root == 0)
            return std::nullopt;
        std::string resolved = WithSeparator(full.substr(0, root));
        for (size_t at = root; at < full.size();) {
            // The last component has no separator after it, so npos is cut to the length; `at`
            // then passes the end and the loop stops.
            const size_t end = std::min(full.find('\\', at), full.size());
            const std::string name = full.substr(at, end - at);
            at = end + 1;
            if (name.empty())
                continue;
            const std::string entry = resolved + name;
            // The components before this one are already resolved, so only `name` can be a link
            // here, and the flag keeps the system from following it unseen.
            const Handle handle(OpenEntry(entry, FILE_READ_ATTRIBUTES, FILE_FLAG_OPEN_REPARSE_POINT));
            FILE_ATTRIBUTE_TAG_INFO info {};
            if (!handle.Valid() || !GetFileInformationByHandleEx(handle.Get(), FileAttributeTagInfo, &info, sizeof info))
                return std::nullopt;
            // Tested before the directory bit, since a junction carries that bit too and would be
            // passed as an ordinary folder.
            if (IsLinkReparse(info.FileAttributes, info.ReparseTag)) {
                const std::optional<std::string> reached = Follow(handle.Get(), entry, resolved);
                if (!reached)
                    return std::nullopt;
                // The target replaces everything walked so far, and the remaining components go on
                // from there: with "C:\in" leading to "D:\data", "C:\in\x" continues as "D:\data\"
                // and "x".
                resolved = *reached;
            } else if (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                resolved = entry + "\\";
            } else {
                return std::nullopt;
            }
        }
        return resolved;
    }

private:
    std::optional<std::string> Follow(HANDLE link, const std::string& entry, const std::string& folder)
    {
        // The count is taken before the target is walked, so nested links use it up as well: the
        // 40th link is still followed, the 41st throws.
        if (--m_linksLeft < 0)
            throw HeldFolder::Refused("Too many links on the way to \"" + m_configured + "\": not followed");
        const std::string target = LinkTarget(link, folder);
        // A volume mounted in a folder is that folder; other targets are walked.
        const bool volume = target.starts_with("Volume{");
        const std::optional<std::string> reached = volume ? entry + "\\" : target.empty() ? std::nullopt : Resolve(target);
        if (!reached)
            return std::nullopt;
        const std::string linkOwner = m_owners(entry);
        // A walked target is asked about without its final '\', "D:\data\" as "D:\data". A mounted
        // volume keeps it, which sets this question apart from the one about the link's own entry.
        const std::string targetOwner = volume ? m_owners(*reached) : m_owners(reached->substr(0, reached->size() - 1));
        // Links inside the target were judged during its own Resolve, so in a chain each link must
        // pass by itself, the innermost first.
        if (!MayFollowLink(linkOwner, targetOwner, m_self))
            throw HeldFolder::Refused("Not following the link \"" + entry + "\" of " + AccountName(linkOwner)
                + ": it leads to a folder of " + AccountName(targetOwner));
        return reached;
    }

    const std::string& m_configured;
    const OwnerOf& m_owners;
    const std::string& m_self;
    int m_linksLeft = kMostLinks;
};

}  // namespace

// Reads the owner of a link itself, not of its target, which the link rule depends on. Any failure
// gives an empty text.
std::string SystemOwnerOf(const std::string& path)
{
    const Handle entry(OpenEntry(path, READ_CONTROL, FILE_FLAG_OPEN_REPARSE_POINT));
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!entry.Valid()
        || GetSecurityInfo(entry.Get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
               &descriptor)
            != ERROR_SUCCESS)
        return {};
    std::string text;
    char* sidText = nullptr;
    // `owner` points into `descriptor`, so its text must be made before the descriptor is freed.
    if (owner && ConvertSidToStringSidA(owner, &sidText)) {
        text = sidText;
        LocalFree(sidText);
    }
    LocalFree(descriptor);
    return text;
}

bool MayFollowLink(const std::string& linkOwner, const std::string& targetOwner, const std::string& self)
{
    static const char* const kSystemAccounts[] = {
        "S-1-5-32-544",  // Administrators
        "S-1-5-18",      // LocalSystem
        "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464",  // TrustedInstaller
    };
    // This must come before the comparisons: an unreadable link owner would otherwise equal an
    // unreadable target owner or an empty `self`, and the link would be allowed.
    if (linkOwner.empty())
        return false;  // unreadable: nobody vouches for it
    for (const char* account : kSystemAccounts) {
        if (linkOwner == account)
            return true;
    }
    return linkOwner == self || linkOwner == targetOwner;
}

// Empty on failure; MayFollowLink then finds no match for `self`, and the other grounds for
// following a link still hold.
std::string ProcessAccount()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    // Receives the TOKEN_USER and, behind it, the SID it points to. A SID takes at most 68 bytes,
    // so both fit, and the SID is valid only as long as the buffer.
    std::vector<BYTE> buffer(256);
    DWORD size = 0;
    std::string text;
    if (GetTokenInformation(token, TokenUser, buffer.data(), static_cast<DWORD>(buffer.size()), &size)) {
        char* sidText = nullptr;
        if (ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sidText)) {
            text = sidText;
            LocalFree(sidText);
        }
    }
    CloseHandle(token);
    return text;
}

std::optional<std::string> ResolveFolderPath(const std::string& path, const OwnerOf& owners, const std::string& self)
{
    // A new walk for each call, so each configured path starts with the full count of links.
    FolderWalk walk(path, owners, self);
    return walk.Resolve(path);
}

}  // namespace zsr::platform
