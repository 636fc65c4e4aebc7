// The few file-system operations the transfer cycles need: existence checks,
// folder creation, moves and removal, on 8-bit paths in the system code page.
#pragma once

#include <string>

namespace zsr::platform {

// A folder exists at `path` (a trailing separator is allowed).
bool FolderExists(const std::string& path);
// A file (anything but a folder) exists at `path`.
bool FileExists(const std::string& path);
// Anything exists at `path`.
bool EntryExists(const std::string& path);

// Creates the folder and any missing folders above it; true when it exists afterwards.
bool CreateFolderWithParents(const std::string& path);

// Moves (renames) a file; fails rather than replace an existing `to`. Across
// volumes the file is copied, then the original removed.
// Windows: MoveFileA. POSIX: renameat2 with RENAME_NOREPLACE where the file
// system supports it, else rename.
bool MoveFileTo(const std::string& from, const std::string& to);

bool RemoveFile(const std::string& path);

}  // namespace zsr::platform
