// Where the running program lives, and how paths are joined on this platform.
// Every path of the system is built by plain joining of texts, so the
// separator, and how a program's file ends, is all the core needs to know.
#pragma once

#include <string>

namespace zsr::platform {

// "\\" on Windows, "/" on POSIX.
extern const char kPathSeparator;

// How the file of a program ends: ".exe" on Windows, nothing on POSIX.
extern const char kProgramFileEnding[];

// Full path of the running program's file.
std::string RunningProgramPath();

// Folder of the running program, ending in kPathSeparator.
std::string RunningProgramFolder();

// Whether `path` names a file from the root, whatever the current folder:
// "/..." on POSIX; "X:\..." (or "X:/...") or "\\server\..." on Windows.
bool IsFullPath(const std::string& path);

}  // namespace zsr::platform
