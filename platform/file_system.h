// The few file-system operations the transfer cycles need: existence and
// access checks, folder creation and removal, on 8-bit paths in the system
// code page.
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

// Whether this process may list the folder at `path` and reach what is in it
// (POSIX: read and search rights, as the effective user). When not, `reason`
// gets the system's text for why (no such folder, access denied...).
bool CanEnterFolder(const std::string& path, std::string& reason);

}  // namespace zsr::platform
