// Win32: the sub-folder held by a handle on the entry itself, shared without
// delete; moves by SetFileInformationByHandle relative to it, written through
// and followed by a flush of both folders (see the header).
#include "platform/held_sub_folder.h"

#include <windows.h>

#include <cstddef>
#include <vector>

#include "base/Error.h"
#include "platform/win32/held_folder_native.h"
#include "platform/win32/link_reparse.h"
#include "platform/system_error_text.h"

namespace zsr::platform {

struct HeldSubFolder::Impl {
    std::string folder;
    std::string subPath;  // ends in a separator
    HANDLE sub = INVALID_HANDLE_VALUE;
};

namespace {

[[noreturn]] void Fail(DWORD error)
{
    throw Error(SystemErrorText(error));
}

// Never the target of a junction or link at `path`; others may read and add
// files, but nobody may rename, remove or replace it while we hold it.
HANDLE OpenFolderEntry(const std::string& path)
{
    return CreateFileA(path.c_str(), FILE_LIST_DIRECTORY | FILE_ADD_FILE | FILE_TRAVERSE | FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Asks the file system to put the folder's entries on the disk. A handle
// with write access to the folder's data is what a flush takes; a file system
// that flushes no folders refuses, which changes nothing for the move before.
void FlushFolder(HANDLE folder)
{
    if (folder != INVALID_HANDLE_VALUE)
        FlushFileBuffers(folder);
}

void FlushFolder(const std::string& path)
{
    const HANDLE folder = CreateFileA(path.c_str(), FILE_ADD_FILE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        return;
    FlushFolder(folder);
    CloseHandle(folder);
}

std::wstring Wide(const std::string& text)
{
    const int units = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), units);
    return wide;
}

}  // namespace

HeldSubFolder::HeldSubFolder(const std::string& folder, const std::string& name) : m_impl(std::make_unique<Impl>())
{
    m_impl->folder = folder;
    const std::string path = folder + name;
    m_impl->subPath = path + "\\";
    HANDLE sub = OpenFolderEntry(path);
    if (sub == INVALID_HANDLE_VALUE && (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND)) {
        // CreateDirectory fails on anything planted under the name meanwhile.
        if (!CreateDirectoryA(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            Fail(GetLastError());
        sub = OpenFolderEntry(path);
    }
    if (sub == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        const DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            throw Error(name + " is not a folder");
        Fail(error);
    }
    m_impl->sub = sub;
    FILE_ATTRIBUTE_TAG_INFO info {};
    if (!GetFileInformationByHandleEx(sub, FileAttributeTagInfo, &info, sizeof info))
        Fail(GetLastError());
    if (IsLinkReparse(info.FileAttributes, info.ReparseTag))
        throw Error(name + " is a link, not a folder");
    if (!(info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        throw Error(name + " is not a folder");
}

HeldSubFolder::HeldSubFolder(const HeldFolder& folder, const std::string& name)
    : HeldSubFolder(EntriesPath(folder), name)
{
}

HeldSubFolder::~HeldSubFolder()
{
    if (m_impl->sub != INVALID_HANDLE_VALUE)
        CloseHandle(m_impl->sub);
}

bool HeldSubFolder::Contains(const std::string& entry) const
{
    // The sub-folder cannot be swapped while held, so its path stays its own.
    return GetFileAttributesA((m_impl->subPath + entry).c_str()) != INVALID_FILE_ATTRIBUTES
        || GetLastError() != ERROR_FILE_NOT_FOUND;
}

void HeldSubFolder::MoveIn(const std::string& from, const std::string& to)
{
    // The entry itself: a link swapped in is moved as a link, never followed.
    // Written through, the rename's record reaches the disk before it returns
    // (what MOVEFILE_WRITE_THROUGH asks of a rename by path).
    const HANDLE source = CreateFileA((m_impl->folder + from).c_str(), DELETE | SYNCHRONIZE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_WRITE_THROUGH, nullptr);
    if (source == INVALID_HANDLE_VALUE)
        Fail(GetLastError());
    const std::wstring name = Wide(to);
    std::vector<std::byte> buffer(offsetof(FILE_RENAME_INFO, FileName) + (name.size() + 1) * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = m_impl->sub;  // the new name is relative to the held sub-folder
    rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    name.copy(rename->FileName, name.size());
    BOOL moved = SetFileInformationByHandle(source, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()));
    DWORD error = GetLastError();
    CloseHandle(source);
    // Where the system takes no name relative to a folder handle (Wine turns it
    // into a path of the current folder), the same move by path: the held
    // sub-folder can be neither renamed nor replaced, so its path still leads
    // to it. MoveFileEx without flags renames the entry and never replaces.
    if (!moved && (error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_NAME)) {
        moved = MoveFileExA((m_impl->folder + from).c_str(), (m_impl->subPath + to).c_str(), MOVEFILE_WRITE_THROUGH);
        error = GetLastError();
    }
    if (!moved)
        Fail(error);
    // Where write-through does not reach the folders' entries, their flush
    // does; undone by a power cut, the move would post the file again.
    FlushFolder(m_impl->sub);
    FlushFolder(m_impl->folder);
}

void HeldSubFolder::ForEachFile(const std::function<void(const std::string&)>& visit) const
{
    WIN32_FIND_DATAA found {};
    const HANDLE search = FindFirstFileExA((m_impl->subPath + "*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
        nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        // For a reparse point, dwReserved0 holds its tag.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && !IsLinkReparse(found.dwFileAttributes, found.dwReserved0))
            visit(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

bool HeldSubFolder::RemoveFile(const std::string& entry) const
{
    if (entry.empty())
        return false;
    // The entry itself, never what a link leads to; removed through its own
    // handle, so what is checked is what goes.
    const HANDLE file = CreateFileA((m_impl->subPath + entry).c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    FILE_ATTRIBUTE_TAG_INFO tag {};
    FILE_BASIC_INFO basic {};
    bool removed = false;
    if (GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag)
        && (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && !IsLinkReparse(tag.FileAttributes, tag.ReparseTag)
        && GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) {
        // A posted read-only file is archived read-only; the removal may take it all the same.
        if ((basic.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
            basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
            if (basic.FileAttributes == 0)
                basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
            SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
        }
        FILE_DISPOSITION_INFO disposition {};
        disposition.DeleteFile = TRUE;
        removed = SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
    }
    CloseHandle(file);
    return removed;
}

}  // namespace zsr::platform
