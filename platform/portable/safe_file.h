// What both sides of safe_file share: the names of the temporaries that
// ReplaceWholeFile writes beside a file, "<name>.~zsr<process>-<count>.tmp",
// and how a leftover one is known again. Each side supplies only how two file
// names compare on its system.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zsr::platform {

// A temporary's path beside `path` for the process numbered `processId`;
// each call in a process gives another.
std::string TemporaryPathFor(const std::string& path, uint64_t processId);

// What the names of the temporaries beside a file begin and end with, for a
// side that asks its system for candidates by pattern.
inline constexpr std::string_view kTemporaryTag = ".~zsr";
inline constexpr std::string_view kTemporaryEnd = ".tmp";

// Whether `candidate`, a name in a folder, is a temporary of the file `name`
// of that folder.
bool IsTemporaryOf(std::string_view candidate, std::string_view name);

// Per side: whether two names name the same file of a folder (POSIX: the
// same bytes; Windows: the same but for letter case).
bool SameFileName(std::string_view first, std::string_view second);

}  // namespace zsr::platform
