// Lists the plain files of one folder that match a file mask, in the order the
// system returns them, never recursing. Used by the upload folder scan and by
// the clean-up of unfinished downloads.
#pragma once

#include <memory>
#include <string>

#include "platform/held_folder.h"

namespace zsr::platform {

// One search over `folder` (ending in a path separator) for entries matching
// `mask`. Windows: FindFirstFileA/FindNextFileA on folder + mask, with the
// system's wildcards. POSIX: readdir with fnmatch(3) shell-style wildcards.
// Folders are passed over, as are hidden entries (Windows: the hidden
// attribute; POSIX: a name beginning with ".") unless `includeHidden`.
// Links are never taken: POSIX takes regular files only (no symbolic links,
// devices, pipes or sockets); Windows passes over symbolic links and junctions
// (told by their reparse tag) and takes other reparse points as files.
class FolderSearch {
public:
    FolderSearch(const std::string& folder, const std::string& mask, bool includeHidden = false);
    // The same search in a held folder, which it reaches through the handle
    // alone (POSIX: the descriptor; Windows: the path the handle was checked
    // against).
    FolderSearch(const HeldFolder& folder, const std::string& mask, bool includeHidden = false);
    ~FolderSearch();  // closes the search
    FolderSearch(const FolderSearch&) = delete;
    FolderSearch& operator=(const FolderSearch&) = delete;

    // The next matching name (without folder); false when there is none.
    bool Next(std::string& name);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace zsr::platform
