// Win32 file-system operations (ANSI functions: paths are in the system code page).
#include "platform/file_system.h"

#include <windows.h>

#include "platform/win32/link_reparse.h"
#include "platform/system_error_text.h"

namespace zsr::platform {

namespace {

// An empty path counts as missing without asking the system. Any failure, a denied access
// included, gives the same value, so the callers below cannot tell "absent" from "not readable".
DWORD Attributes(const std::string& path)
{
    return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(path.c_str());
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

}  // namespace

bool FolderExists(const std::string& path)
{
    const DWORD attributes = Attributes(path);
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit too, so without the first test a
    // missing path would pass for a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExists(const std::string& path)
{
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool EntryExists(const std::string& path)
{
    return Attributes(path) != INVALID_FILE_ATTRIBUTES;
}

bool CreateFolderWithParents(const std::string& path)
{
    if (path.empty())
        return false;
    std::string folder = path;
    // "C:\data\\" becomes "C:\data"; a lone "\" stays.
    while (folder.size() > 1 && IsSeparator(folder.back()))
        folder.pop_back();
    // "C:\" has been cut to "C:", which names the drive's current folder, so the separator is put
    // back before asking. A drive cannot be created: the answer is just whether its root is there.
    if (FolderExists(folder) || (folder.size() == 2 && folder[1] == ':'))
        return FolderExists(folder + "\\");
    // CreateDirectoryA makes the last component only, so the parents come first: "C:\a\b" recurses
    // with "C:\a", then "C:". The recursion's result is not needed, since a missing parent makes
    // the creation below fail.
    const size_t cut = folder.find_last_of("\\/");
    if (cut != std::string::npos && cut > 0)
        CreateFolderWithParents(folder.substr(0, cut));
    // The second test accepts a folder that someone else created in the meantime.
    return CreateDirectoryA(folder.c_str(), nullptr) || FolderExists(folder);
}

bool LinkExists(const std::string& path)
{
    // Wildcards would make the search match other names.
    if (path.empty() || path.find_first_of("*?") != std::string::npos)
        return false;
    // The search describes the entry itself and gives its reparse tag in dwReserved0, which
    // GetFileAttributesA does not report.
    WIN32_FIND_DATAA data {};
    const HANDLE search = FindFirstFileA(path.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return IsLinkReparse(data.dwFileAttributes, data.dwReserved0);
}

bool RemoveFile(const std::string& path)
{
    return DeleteFileA(path.c_str()) != 0;
}

bool CanEnterFolder(const std::string& path, std::string& reason)
{
    // The folder's own name, without a trailing separator (a drive's root keeps it).
    std::string folder = path;
    // "C:\data\" loses its separator, while "C:\" keeps it because a ':' stands before it.
    while (folder.size() > 1 && IsSeparator(folder.back()) && folder[folder.size() - 2] != ':')
        folder.pop_back();
    HANDLE handle = folder.empty() ? INVALID_HANDLE_VALUE
                                   : CreateFileA(folder.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // An empty path never reached CreateFileA, so GetLastError would return a stale code for
        // it.
        reason = SystemErrorText(folder.empty() ? ERROR_PATH_NOT_FOUND : GetLastError());
        return false;
    }
    // A plain file can be opened with these rights too, as FILE_LIST_DIRECTORY is the same bit as
    // FILE_READ_DATA; the attributes decide.
    BY_HANDLE_FILE_INFORMATION information {};
    const bool isFolder = GetFileInformationByHandle(handle, &information)
        && (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(handle);
    if (!isFolder) {
        reason = SystemErrorText(ERROR_DIRECTORY);
        return false;
    }
    return true;
}

}  // namespace zsr::platform
