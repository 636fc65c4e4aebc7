// The few file-system operations the transfer cycles need: existence checks,
// folder creation and removal, on 8-bit paths in the system code page.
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

// A symbolic link (Windows: a symbolic link or a junction) is at `path`; it is
// not followed.
bool LinkExists(const std::string& path);

bool RemoveFile(const std::string& path);

}  // namespace zsr::platform
