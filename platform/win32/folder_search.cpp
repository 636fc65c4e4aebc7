// Win32 folder search: FindFirstFileA/FindNextFileA on folder + mask.
#include "platform/folder_search.h"

#include <windows.h>

#include "platform/win32/held_folder_native.h"
#include "platform/win32/link_reparse.h"

namespace zsr::platform {

struct FolderSearch::Impl {
    HANDLE handle = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAA data {};
    bool pending = false;  // `data` holds an entry not yet looked at
    bool includeHidden = false;
};

FolderSearch::FolderSearch(const std::string& folder, const std::string& mask, bool includeHidden)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->includeHidden = includeHidden;
    if (folder.empty() || mask.empty())
        return;
    // Nothing is put between the two, so `folder` must end in a separator: "C:\in\" and "*.txt"
    // give "C:\in\*.txt".
    const std::string pattern = folder + mask;
    m_impl->handle = FindFirstFileA(pattern.c_str(), &m_impl->data);
    // FindFirstFileA has already delivered the first entry; the flag makes Next look at it before
    // asking for another.
    m_impl->pending = m_impl->handle != INVALID_HANDLE_VALUE;
}

// Searches the checked path with its links resolved, which ends in '\' as the pattern needs,
// rather than the path as configured.
FolderSearch::FolderSearch(const HeldFolder& folder, const std::string& mask, bool includeHidden)
    : FolderSearch(EntriesPath(folder), mask, includeHidden)
{
}

FolderSearch::~FolderSearch()
{
    if (m_impl->handle != INVALID_HANDLE_VALUE)
        FindClose(m_impl->handle);
}

// Gives the bare name, without the folder. When nothing is left it returns false and leaves `name`
// as it was.
bool FolderSearch::Next(std::string& name)
{
    if (m_impl->handle == INVALID_HANDLE_VALUE)
        return false;
    for (;;) {
        if (!m_impl->pending && !FindNextFileA(m_impl->handle, &m_impl->data))
            return false;
        // Cleared before the filters: if a skipped first entry stayed pending, the loop would look
        // at it forever.
        m_impl->pending = false;
        // Folders are passed over whatever the options; hidden files only when they were not asked
        // for.
        DWORD skipped = FILE_ATTRIBUTE_DIRECTORY;
        if (!m_impl->includeHidden)
            skipped |= FILE_ATTRIBUTE_HIDDEN;
        if (m_impl->data.dwFileAttributes & skipped)
            continue;
        // Symbolic links and junctions are never followed; other reparse
        // points (deduplicated or cloud files) are ordinary files.
        if (IsLinkReparse(m_impl->data.dwFileAttributes, m_impl->data.dwReserved0))
            continue;
        name = m_impl->data.cFileName;
        return true;
    }
}

}  // namespace zsr::platform
