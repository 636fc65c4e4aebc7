// The walk of a configured folder's path on Windows, component by component,
// with the link rule of HeldFolder; its owner lookup is a seam, since only an
// administrator can make a link that another account owns.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

namespace zsr::platform {

inline std::string WithSeparator(std::string path)
{
    if (!path.empty() && path.back() != '\\')
        path += '\\';
    return path;
}

// The text a path function of the system writes into a buffer: `call`
// (buffer, size) returns the length written, or the size needed when the
// buffer was too small (with or without the terminating null), or 0.
template <typename Call>
std::string PathFromSystem(Call call)
{
    std::string buffer(MAX_PATH, '\0');
    for (;;) {
        const DWORD got = call(buffer.data(), static_cast<DWORD>(buffer.size()));
        if (got == 0)
            return {};
        if (got < buffer.size()) {
            buffer.resize(got);
            return buffer;
        }
        buffer.resize(got + 1);
    }
}

// The owner of the entry at a path (never followed), as a SID text such as
// "S-1-5-32-544"; empty when it cannot be read.
using OwnerOf = std::function<std::string(const std::string& path)>;

// The system's answer: the entry's security descriptor.
std::string SystemOwnerOf(const std::string& path);

// Resolves the absolute folder path `path` ("C:\..." or "\\server\share\...")
// one component at a time. A symbolic link or junction is read and its target
// resolved the same way; it is followed only when its owner is the
// Administrators group, the system, the service's own account (`self`) or the
// owner of the folder it leads to. Returns the folder reached with every link
// resolved, ending in '\'; nothing when there is no such folder. Throws
// HeldFolder::Refused.
std::optional<std::string> ResolveFolderPath(const std::string& path, const OwnerOf& owners, const std::string& self);

// The rule for one link: its owner is the Administrators group, the system
// (LocalSystem, TrustedInstaller), the service's own account `self`, or the
// owner of the folder it leads to.
bool MayFollowLink(const std::string& linkOwner, const std::string& targetOwner, const std::string& self);

// The SID text of the account this process runs as.
std::string ProcessAccount();

}  // namespace zsr::platform
