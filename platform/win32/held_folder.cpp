// Win32: the folder's path walked with the link rule (folder_walk.h), then
// the folder opened and held, and its final path compared with the one the
// rule allowed.
#include "platform/held_folder.h"

#include <windows.h>

#include "platform/win32/folder_walk.h"
#include "platform/win32/held_folder_native.h"
#include "platform/win32/link_reparse.h"

namespace zsr::platform {

namespace {

std::wstring Wide(const std::string& text)
{
    const int units = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), units);
    return wide;
}

bool SamePath(const std::string& a, const std::string& b)
{
    const std::wstring wa = Wide(a), wb = Wide(b);
    return CompareStringOrdinal(wa.data(), static_cast<int>(wa.size()), wb.data(), static_cast<int>(wb.size()), TRUE)
        == CSTR_EQUAL;
}

// The path the system gives for the open folder: "\\?\" dropped, "\\?\UNC\" as "\\".
std::string FinalPath(HANDLE folder)
{
    const std::string path = PathFromSystem([&](char* buffer, DWORD size) {
        return GetFinalPathNameByHandleA(folder, buffer, size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    });
    if (path.starts_with("\\\\?\\UNC\\"))
        return "\\\\" + path.substr(8);
    return path.starts_with("\\\\?\\") ? path.substr(4) : path;
}

// The long form of each component ("PROGRA~1" as "Program Files").
std::string LongPath(const std::string& path)
{
    const std::string longPath
        = PathFromSystem([&](char* buffer, DWORD size) { return GetLongPathNameA(path.c_str(), buffer, size); });
    return longPath.empty() ? path : longPath;
}

}  // namespace

HeldFolder::HeldFolder(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

HeldFolder::~HeldFolder()
{
    if (m_impl->handle != INVALID_HANDLE_VALUE)
        CloseHandle(m_impl->handle);
}

std::unique_ptr<HeldFolder> HeldFolder::Open(const std::string& path)
{
    static const std::string self = ProcessAccount();
    if (path.empty())
        return nullptr;
    const std::optional<std::string> allowed = ResolveFolderPath(path, SystemOwnerOf, self);
    if (!allowed)
        return nullptr;
    const std::string checked = WithSeparator(LongPath(*allowed));
    // Shared without delete: the folder can be neither renamed nor replaced while held.
    const HANDLE handle = CreateFileA(checked.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->handle = handle;
    impl->path = path.ends_with('\\') || path.ends_with('/') ? path : path + "\\";
    impl->checkedPath = checked;
    std::unique_ptr<HeldFolder> held(new HeldFolder(std::move(impl)));
    // A link put on the way after the walk leads the opening elsewhere.
    if (!SamePath(WithSeparator(FinalPath(handle)), checked))
        throw Refused("The folder \"" + path + "\" was not where its path led when opened: not followed");
    return held;
}

const std::string& HeldFolder::Path() const
{
    return m_impl->path;
}

HeldFolder::EntryType HeldFolder::TypeOf(const std::string& name) const
{
    if (name.empty() || name.find_first_of("*?") != std::string::npos)
        return EntryType::Missing;
    WIN32_FIND_DATAA data {};
    const HANDLE search = FindFirstFileA((m_impl->checkedPath + name).c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return EntryType::Missing;
    FindClose(search);
    if (IsLinkReparse(data.dwFileAttributes, data.dwReserved0))
        return EntryType::Link;
    return data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? EntryType::Folder : EntryType::File;
}

bool HeldFolder::Remove(const std::string& name) const
{
    return !name.empty() && DeleteFileA((m_impl->checkedPath + name).c_str()) != 0;
}

}  // namespace zsr::platform
