// The file system's limits on one name and on a whole path, counted in its own
// units, and where the last whole character of a name begins, so a name can be
// shortened without cutting a multi-byte character in two.
#pragma once

#include <cstddef>
#include <string>

namespace zsr::platform {

// One name: 255 units. Linux counts bytes; NTFS counts UTF-16 units of the
// name (given here in the ANSI code page).
bool NameFits(const std::string& name);
// A whole path: Linux PATH_MAX bytes; Windows MAX_PATH UTF-16 units, the limit
// of the ANSI file functions.
bool PathFits(const std::string& path);
// Where the last character of `text` (not empty) begins: Linux reads names as
// UTF-8 (a byte that is not valid UTF-8 is a character of its own); Windows
// uses the ANSI code page's lead bytes.
size_t LastCharacterStart(const std::string& text);

}  // namespace zsr::platform
